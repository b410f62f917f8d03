// A popup's accessible name reaches the item that stands for it in the accessibility tree, and follows
// the text it is bound to.
#include "utils/popup_accessibility.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

class TestPopupAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesThePopupItem()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Pelomar\n"
                          "Window {\n"
                          "  width: 200; height: 200; visible: true\n"
                          "  property string text: \"saved\"\n"
                          "  property Popup popup: Popup {\n"
                          "    id: popup\n"
                          "    visible: true\n"
                          "    PopupAccessibility { popup: popup; name: text }\n"
                          "    contentItem: Label { text: \"shown\"; Accessible.ignored: true }\n"
                          "  }\n"
                          "}\n",
                          QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *popup = root->property("popup").value<QObject *>();
        QQuickItem *item = PopupAccessibility::popupItem(popup);
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible());

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("saved"));
        root->setProperty("text", QStringLiteral("File name needs: pelomar_xxx"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("File name needs: pelomar_xxx"));
        // The ignored label leaves the named popup as the only object carrying the text.
        for (int i = 0; i < iface->childCount(); ++i)
            QVERIFY(iface->child(i)->text(QAccessible::Name).isEmpty());
    }
};

QTEST_MAIN(TestPopupAccessibility)
#include "tst_popup_accessibility.moc"

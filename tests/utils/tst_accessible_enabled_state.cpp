// Disabled Qt Quick items read as disabled through their accessible interfaces (their own, and those inside a
// disabled parent), following the item; everything else still comes from the item's own interface: role,
// name, children, parent and its press action.
#include "utils/accessible_enabled_state.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// All tests share one window, built once, and run in the order they are declared. The one that
// deletes the label has to stay last, because states() still looks that label up. A test that
// changes an enabled flag puts it back for those that follow.
class TestAccessibleEnabledState : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed first even if cleanupTestCase() did not run.
    std::unique_ptr<QObject> m_root;

    // Looks the item up by objectName on each call, so it gives null once the item is deleted
    // rather than a stale pointer.
    QQuickItem *item(const char *name) const { return m_root->findChild<QQuickItem *>(QLatin1String(name)); }
    // The interface belongs to Qt's accessibility cache; the tests must not delete it.
    QAccessibleInterface *iface(const char *name) const { return QAccessible::queryAccessibleInterface(item(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before any interface is requested, since Qt caches one per object and an interface
        // made earlier would stay in use.
        AccessibleEnabledState::install();
        QQmlComponent component(&m_engine);
        // The 'inner' button sets no enabled flag of its own, so it can be disabled only through
        // 'group'. The presses counter on the root makes a press action visible to C++.
        component.setData("import QtQuick\nimport QtQuick.Controls\n"
                          "Window {\n"
                          "  id: root; width: 300; height: 300; visible: true\n"
                          "  property int presses: 0\n"
                          "  Column {\n"
                          "    Button { objectName: 'off'; text: 'Off'; enabled: false; Accessible.name: text }\n"
                          "    Button { objectName: 'on'; text: 'On'; Accessible.name: text\n"
                          "             Accessible.onPressAction: root.presses++ }\n"
                          "    Item {\n"
                          "      objectName: 'group'; enabled: false; width: 100; height: 40\n"
                          "      Accessible.role: Accessible.Grouping; Accessible.name: 'Group'\n"
                          "      Button { objectName: 'inner'; text: 'Inner'; Accessible.name: text }\n"
                          "    }\n"
                          "    Label { objectName: 'caption'; text: 'Label'; Accessible.name: text }\n"
                          "  }\n"
                          "}\n",
                          QUrl(QStringLiteral("inline.qml")));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanupTestCase()
    {
        m_root.reset();
    }

    void states_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("accessibleName");
        QTest::newRow("disabled button") << "off" << true << int(QAccessible::Button) << "Off";
        QTest::newRow("enabled button") << "on" << false << int(QAccessible::Button) << "On";
        QTest::newRow("disabled parent") << "group" << true << int(QAccessible::Grouping) << "Group";
        QTest::newRow("button in a disabled parent") << "inner" << true << int(QAccessible::Button) << "Inner";
        QTest::newRow("label") << "caption" << false << int(QAccessible::StaticText) << "Label";
    }
    void states()
    {
        QFETCH(QString, name);
        QAccessibleInterface *i = iface(qPrintable(name));
        QVERIFY(i);
        QVERIFY(i->isValid());
        QCOMPARE(i->object(), item(qPrintable(name)));
        // QTEST compares with the data column of that name in the current row.
        QTEST(bool(i->state().disabled), "disabled");
        // A disabled item must not offer itself for keyboard focus either.
        if (i->state().disabled)
            QVERIFY(!i->state().focusable);
        QTEST(int(i->role()), "role");
        QTEST(i->text(QAccessible::Name), "accessibleName");
        // One interface per item: asked again, the same one.
        QCOMPARE(QAccessible::queryAccessibleInterface(item(qPrintable(name))), i);
    }

    void treeAndActions()
    {
        QAccessibleInterface *group = iface("group");
        QAccessibleInterface *inner = iface("inner");
        // Walking the tree up and down must give the very pointers that a direct query gives, so a
        // client never meets a second interface for the same item.
        QCOMPARE(inner->parent(), group);
        QCOMPARE(group->childCount(), 1);
        QCOMPARE(group->child(0), inner);
        QCOMPARE(group->indexOfChild(inner), 0);

        QAccessibleInterface *on = iface("on");
        QAccessibleActionInterface *actions = on->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Runs the QML press handler, which raises the counter from 0 to 1; a result of 2 would
        // mean the action was delivered twice.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_root->property("presses").toInt(), 1);
    }

    // The state follows the item (the change itself is announced only on an active bus, which an
    // offscreen test has not).
    void stateFollowsEnabled()
    {
        QQuickItem *off = item("off");
        QAccessibleInterface *i = iface("off");
        // The interface fetched above is kept across both switches, which shows that the state is
        // read from the item when asked and not stored at creation.
        off->setEnabled(true);
        QVERIFY(!i->state().disabled);
        off->setEnabled(false);
        QVERIFY(i->state().disabled);

        // Enabling the parent enables the button inside it.
        item("group")->setEnabled(true);
        QVERIFY(!iface("inner")->state().disabled);
        // Only the parent's flag is switched, yet the button inside must follow. This also
        // restores the scene.
        item("group")->setEnabled(false);
        QVERIFY(iface("inner")->state().disabled);
    }

    void itemGoneWithItsInterface()
    {
        QQuickItem *label = item("caption");
        QVERIFY(iface("caption"));
        // Deleting a child directly is allowed: it leaves its parent's child list, so the window
        // will not delete it again.
        delete label;
        // The old pointer is dangling by now, so the check goes through a fresh lookup by name.
        QVERIFY(!item("caption"));
        // The others still answer.
        QVERIFY(iface("on")->isValid());
        QCOMPARE(iface("on")->text(QAccessible::Name), QStringLiteral("On"));
    }
};

// A GUI application is needed here, as the scene opens a real window.
QTEST_MAIN(TestAccessibleEnabledState)
#include "tst_accessible_enabled_state.moc"

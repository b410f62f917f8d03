// QML must use the same service objects as C++: a singleton that QML made on its own would show a theme,
// toasts or a screen factor that C++ never changes.
#include "common/langs/langs.h"
#include "common/styles/app_theme.h"
#include "common/styles/remix_icon.h"
#include "common/styles/screen_adapt.h"
#include "utils/file_pick_dialog.h"
#include "utils/yd_hud.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

class TestQmlSingletons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void qmlTakesTheCppInstances()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Pelomar\nQtObject {\n"
                          "  property QtObject theme: AppTheme\n  property QtObject hud: YdHud\n"
                          "  property QtObject adapt: ScreenAdapt\n  property QtObject lang: Lang\n"
                          "  property QtObject icons: RemixIcon\n  property QtObject filePick: FilePickDialog\n}\n",
                          QUrl::fromLocalFile(QStringLiteral("/singletons.qml")));
        std::unique_ptr<QObject> o(component.create());
        QVERIFY2(o, qPrintable(component.errorString()));
        QCOMPARE(o->property("theme").value<QObject *>(), AppTheme::instance());
        QCOMPARE(o->property("hud").value<QObject *>(), HudModel::current());
        QCOMPARE(o->property("adapt").value<QObject *>(), ScreenAdapt::instance());
        QCOMPARE(o->property("lang").value<QObject *>(), Lang::instance());
        QCOMPARE(o->property("icons").value<QObject *>(), RemixIcon::instance());
        // The file dialog's answers go to the instance its requests wait on.
        QCOMPARE(o->property("filePick").value<QObject *>(), FilePickDialog::instance());
    }

    // Views name the icon font "remix"; the file calls it otherwise.
    void iconFontAnswersToRemix()
    {
        QVERIFY(RemixIcon::instance()->load());
        QCOMPARE(QFontInfo(QFont(QStringLiteral("remix"))).family(), RemixIcon::instance()->family());
        QCOMPARE(RemixIcon::glyph(0xEEAB), QString(QChar(0xEEAB)));
    }
};

QTEST_MAIN(TestQmlSingletons)
#include "tst_qml_singletons.moc"

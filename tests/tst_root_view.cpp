// The root view follows the theme and the window size live, and hosts the routes and the overlay.
#include "common/langs/langs.h"
#include "common/styles/app_theme.h"
#include "common/styles/screen_adapt.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

class TestRootView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsThemeAndSize()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        Langs::attach(&engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/Main.qml")));
        // A failed load leaves this list empty instead of throwing, so the check also protects
        // constFirst() below.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Pelomar"));
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("routesHost")));
        QVERIFY(window->findChild<QObject *>(QStringLiteral("hudToast")));

        // Both modes are set on the open window, so whichever was in force before, at least one
        // switch has to reach its colour.
        AppTheme *theme = AppTheme::instance();
        theme->setMode(AppTheme::Mode::Light);
        QCOMPARE(window->color(), AppTheme::light().surface);
        theme->setMode(AppTheme::Mode::Dark);
        QCOMPARE(window->color(), AppTheme::dark().surface);

        window->resize(1280, 720);
        // The new size arrives through window events, so the factor is polled. The expected value
        // comes from the same formula, whereas 375 by 812 below is pinned to exactly 1.0.
        QTRY_COMPARE(ScreenAdapt::instance()->factor(), ScreenAdapt::textFactor(1280, 720));
        window->resize(375, 812);
        QTRY_COMPARE(ScreenAdapt::instance()->factor(), 1.0);
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"

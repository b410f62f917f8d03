// The application inside its engine: the root view comes only after the settings, the cache and the
// data source are ready; every route opens a page; shut-down empties the registry.
#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/stockdetail/controllers/stockdetail_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "common/database/database_manager.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/styles/app_theme.h"
#include "main.h"
#include "support/temp_home.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

QStringList *g_warnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && g_warnings)
        *g_warnings << message;
}

} // namespace

class TestAppLifecycle : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<AppLifecycle> m_app;

private Q_SLOTS:
    void init()
    {
        YdCache::resetForTests();
        m_home = std::make_unique<TempHome>();
    }
    void cleanup()
    {
        m_app.reset();
        YdCache::resetForTests();
        m_home.reset();
    }

    // The first frame already shows the stored theme and language: the root view is made after them.
    void rootViewComesAfterTheServices()
    {
        KeyValueFile *prefs = SharedPreferences::getInstance();
        prefs->setValue(QString(GlobalService::themeCodeKey), QStringLiteral("light"));
        prefs->setValue(QString(GlobalService::languageCodeKey), QStringLiteral("en"));
        YdCache::resetForTests(); // as a new start

        AppTheme::instance()->setMode(AppTheme::Mode::Dark);
        Langs::setCurrent(AppLang::Zh);
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        bool settings = false;
        bool database = false;
        AppTheme::Mode mode = AppTheme::Mode::Dark;
        AppLang lang = AppLang::Zh;
        connect(m_app->qmlEngine(), &QQmlApplicationEngine::objectCreated, this, [&](QObject *root) {
            QVERIFY(root);
            settings = Registry::global().isRegistered<GlobalService>();
            database = Registry::global().isRegistered<DatabaseManager>();
            mode = AppTheme::instance()->mode();
            lang = Langs::current();
        });
        QQuickWindow *window = m_app->start();
        QVERIFY(window);
        QVERIFY(settings);
        QVERIFY(database);
        QCOMPARE(mode, AppTheme::Mode::Light);
        QCOMPARE(lang, AppLang::En);
        QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));

        m_app->shutDown();
        QVERIFY(Registry::global().isEmpty());
        m_app->shutDown(); // once only
        Langs::setCurrent(AppLang::Zh);
    }

    // A store that cannot be read is said once, when the root view runs, and left where it is.
    void unreadableStoreIsToldAtStart()
    {
        const QString box = AppPaths::current().documents() + QStringLiteral("/yd_cache.cbor");
        QVERIFY(QDir().mkpath(box)); // a folder where the file should be
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("yd_cache.cbor cannot be read"));
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        QVERIFY(HudModel::current()->toastVisible());
        QCOMPARE(HudModel::current()->toastText(), Langs::text(u"errorcunchuwufaduqu"));
        m_app->shutDown();
        QVERIFY(QFileInfo(box).isDir());
    }

    // The notes list's controller is made at the first tap on its tab, also in a tab shell opened anew.
    void notesControllerAtTheFirstTap()
    {
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        AppNavigator *nav = AppNavigator::instance();
        for (int shell = 0; shell < 2; ++shell) {
            auto *tabs = qobject_cast<TabsController *>(nav->currentController());
            QVERIFY(tabs);
            QTest::qWait(50); // the shell's ready hook and first frame
            QVERIFY(Registry::global().isMade<HomestockController>());
            QVERIFY(Registry::global().isRegistered<HomenoteController>());
            QVERIFY(!Registry::global().isMade<HomenoteController>());
            tabs->clickTab(1);
            QVERIFY(Registry::global().isMade<HomenoteController>());
            nav->offAllNamed(QStringLiteral("/tabs"), QVariantMap{{QStringLiteral("op"), QStringLiteral("x")}});
        }
    }

    // Each of the 18 routes opens a page of its own in the routes host, without a warning.
    void everyRouteOpensAPage()
    {
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QQuickWindow *window = m_app->start();
        QVERIFY(window);
        auto *host = window->findChild<QQuickItem *>(QStringLiteral("routesHost"));
        QVERIFY(host);
        QCOMPARE(AppPages::routes().size(), 18);

        QStringList warnings;
        g_warnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        AppNavigator *nav = AppNavigator::instance();
        QStringList failed;
        for (const AppRoute &route : AppPages::routes()) {
            nav->offAllNamed(route.name);
            auto *page = host->property("currentItem").value<QQuickItem *>();
            if (!page || page->property("route").toString() != route.name)
                failed << route.name;
        }
        qInstallMessageHandler(previous);
        g_warnings = nullptr;
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u' ')));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));

        // The placeholder stock detail page is bound to a controller of its own and says so.
        nav->offAllNamed(QStringLiteral("/stockdetail"));
        auto *detail = host->property("currentItem").value<QQuickItem *>();
        QVERIFY(detail);
        QVERIFY(qobject_cast<StockdetailController *>(detail->property("controller").value<QObject *>()));
        auto *text = detail->findChild<QObject *>(QStringLiteral("stockdetailText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("StockdetailView is working"));
    }
};

QTEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"

#include "main.h"

#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app_startup.h"
#include "common/database/database_manager.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/services/lof_service.h"
#include "common/services/stock_name_service.h"
#include "common/styles/app_theme.h"
#include "common/styles/remix_icon.h"
#include "utils/app_link_stream.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <memory>

namespace {

AppTheme::Mode themeModeOf(GlobalService::ThemeMode mode)
{
    switch (mode) {
    case GlobalService::ThemeMode::Light:
        return AppTheme::Mode::Light;
    case GlobalService::ThemeMode::Dark:
        return AppTheme::Mode::Dark;
    case GlobalService::ThemeMode::System:
        break;
    }
    return AppTheme::Mode::System;
}

// Runs `work` now and answers with a finished future that holds its failure, if any.
template<class Work>
QFuture<void> done(Work work)
{
    try {
        work();
        return QtFuture::makeReadyFuture();
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
}

// The start-up steps with the app's real services. The cache, the settings and the database manager
// open synchronously on this desktop, so start-up reaches the root view before the first frame.
class AppStartupSteps : public QObject, public StartupSteps
{
public:
    AppStartupSteps(QQuickWindow *window, QObject *parent)
        : QObject(parent)
        , m_window(window)
    {
    }

    // A desktop window has no orientation to ask for.
    void requestPortraitOrientation() override {}

    QFuture<void> openCache() override
    {
        return done([] { YdCache::preInit(); });
    }

    QFuture<void> loadSettings() override
    {
        return done([] {
            auto *settings = new GlobalService(nullptr);
            settings->init();
            Registry::global().put(settings);
            // The root view takes the theme mode and locale as loaded, then follows their changes.
            AppTheme *theme = AppTheme::instance();
            theme->setMode(themeModeOf(settings->themeMode()));
            QObject::connect(settings, &GlobalService::themeModeChanged, theme,
                             [settings, theme] { theme->setMode(themeModeOf(settings->themeMode())); });
            Langs::setLocale(settings->locale());
        });
    }

    QFuture<void> openDatabase() override
    {
        return done([] {
            auto manager = std::make_unique<DatabaseManager>();
            manager->init();
            Registry::global().put(manager.release());
        });
    }

    void registerLofService() override
    {
        LofService::registerService(Registry::global(), GlobalService::to());
    }

    // The sayings arrive with their own service; until then there is nothing to load.
    void startSayingsLoad() override {}

    void runRootView() override
    {
        AppNavigator::instance()->offAllNamed(QStringLiteral("/tabs"));
    }

    // Each handed-over link goes to the deep-link handler, which waits for the navigator itself.
    void attachLinkListener() override
    {
        AppLinkStream::instance()->listen(this, [](const QString &link) { AppPages::handleDeepLink(link); });
    }

    void afterFirstFrame(std::function<void()> callback) override
    {
        if (m_window && m_window->isExposed()) {
            connect(m_window, &QQuickWindow::frameSwapped, this, [callback] { callback(); },
                    Qt::SingleShotConnection);
        } else {
            // A window that is not shown draws nothing: its loaded scene stands for the first frame.
            QTimer::singleShot(0, this, [callback] { callback(); });
        }
    }

    NameListState nameListState() override
    {
        return {StockNameService::cachedStockMap().isEmpty(), StockNameService::lastUpdateTime()};
    }

    QFuture<void> refreshNameList() override
    {
        return StockNameService::refreshStockMap().then([](const StockNameMap &) {});
    }

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace

QQuickWindow *appMain(QQmlApplicationEngine &engine, const AppStartOptions &options)
{
    Langs::attach(&engine);
    RemixIcon::instance()->load(options.assetsPath);
    if (!options.assetsPath.isEmpty()) {
        AppPaths paths = AppPaths::current();
        paths.setAssets(options.assetsPath);
        AppPaths::setCurrent(paths);
    }
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/Main.qml")));
    const auto roots = engine.rootObjects();
    if (roots.isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(roots.constFirst());
    if (!window)
        return nullptr;
    auto *steps = new AppStartupSteps(window, &engine);
    auto *startup = new AppStartup(*steps, steps);
    startup->start();
    return window;
}

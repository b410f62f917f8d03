#include "main.h"

#include "app/modules/datesource/controllers/datesource_controller.h"
#include "app/modules/homestock/controllers/homestock_first_load.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/single_instance.h"
#include "app/startup/source_choice.h"
#include "app_startup.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "common/famous_data_help.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/richtext/rich_text_link_router.h"
#include "common/services/lof_service.h"
#include "common/services/stock_name_service.h"
#include "common/styles/app_theme.h"
#include "common/styles/remix_icon.h"
#include "utils/accessible_enabled_state.h"
#include "utils/app_exit.h"
#include "utils/app_link_stream.h"
#include "utils/app_paths.h"
#include "utils/exit_signals.h"
#include "utils/key_value_file.h"
#include "utils/pending_work.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcLifecycle, "pelomar.lifecycle")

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
    AppStartupSteps(QQmlApplicationEngine &engine, std::function<void(QQuickWindow *)> rootLoaded)
        : m_engine(engine)
        , m_rootLoaded(std::move(rootLoaded))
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
            // The stock list's first read starts now, while the root view is built.
            if (!manager->needsChoice())
                HomestockFirstLoad::start(Registry::global(), manager->db());
            Registry::global().put(manager.release());
        });
    }

    void registerLofService() override
    {
        LofService::registerService(Registry::global(), GlobalService::to());
    }

    void startSayingsLoad() override
    {
        FamousDataHelp::to()->loadFamous();
    }

    // The root view is loaded only now, so that its first frame has the stored theme, language and data
    // source.
    void runRootView() override
    {
        // Stock links of rich texts open their stock in the stock editor.
        Registry::global().put(new RichTextStockPage{[](const StockItem &stock) {
            AppNavigator::instance()->toNamed(QStringLiteral("/stockedit"), QVariant::fromValue(stock));
        }});
        m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/Main.qml")));
        const auto roots = m_engine.rootObjects();
        m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
        m_rootLoaded(m_window);
        if (!m_window)
            return;
        auto *manager = Registry::global().find<DatabaseManager>();
        if (manager && manager->needsChoice()) {
            askForDataSource(*manager);
            return;
        }
        AppNavigator::instance()->offAllNamed(QStringLiteral("/tabs"));
        // A journey's trial page, when the run was started with one (the route exists only then).
        const QString trial = qEnvironmentVariable("PELOMAR_TRIAL_ROUTE");
        if (!trial.isEmpty() && AppPages::route(trial))
            AppNavigator::instance()->toNamed(trial);
        // Once per run: a store that could not be read is left alone, and this run's changes are not kept.
        if (YdCache::hasUnreadableStore())
            YdHud::showToast(Langs::text(u"errorcunchuwufaduqu"));
    }

    // Each handed-over link goes to the deep-link handler, which waits for the navigator itself. While the
    // user still picks the data source, links wait in the stream: their pages need the database.
    void attachLinkListener() override
    {
        if (m_choice) {
            m_listenAfterChoice = true;
            return;
        }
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
    // The selection is not known (its box could not be read), or its file was not opened: the user picks
    // the file to open, or quits.
    void askForDataSource(DatabaseManager &manager)
    {
        QString message;
        QStringList files;
        QStringList labels;
        // The selection that goes with each pick; none is stored while the box cannot be read.
        QList<std::optional<QString>> selections;
        const QString refused = manager.refusedPath();
        if (refused.isEmpty()) {
            const KeyValueFile *box = YdCache::box();
            const QString unreadable = box ? QDir::toNativeSeparators(box->filePath()) : QString();
            files = DatabaseManager::dataSourceFiles(AppPaths::current().documents());
            selections.resize(files.size());
            message = Langs::text(u"errorxuanzeshujuyuan").arg(unreadable);
            qCWarning(lcLifecycle) << "the chosen data source is unknown:" << unreadable << "cannot be read;"
                                   << files.size() << "data-source files to choose from";
        } else {
            // The selection follows the pick, as the data-source page's would: an entry is selected, the
            // default file is what opens with none selected. The refused file stays as it is, in the list.
            for (const DataSourceEntry &entry : DataSources::choicesInsteadOf(refused)) {
                files << entry.path;
                labels << entry.name;
                selections << entry.name;
            }
            const QString reason = Langs::text(DatesourceController::refusalKey(manager.refusedCheck(),
                                                                                 DatesourceController::Refused::Reason));
            message = Langs::text(u"errorshujuyuanweidakai").arg(QDir::toNativeSeparators(refused), reason);
            qCWarning(lcLifecycle) << "the chosen data source was not opened:" << refused << ";" << files.size()
                                   << "data sources to choose from";
        }
        const bool boxUnreadable = refused.isEmpty();
        QPointer<DatabaseManager> guard(&manager);
        m_choice = new SourceChoice(
            message, files, labels,
            [this, guard, selections, boxUnreadable](int index, const QString &path) {
                if (!guard || !guard->openChosen(path))
                    return;
                qCInfo(lcLifecycle) << "opening the data source chosen at start-up:" << path;
                if (const std::optional<QString> &selection = selections.value(index); selection)
                    DataSources::storeSelectedName(*selection);
                HomestockFirstLoad::start(Registry::global(), guard->db());
                AppNavigator::instance()->offAllNamed(QStringLiteral("/tabs"));
                m_choice->deleteLater();
                m_choice = nullptr;
                // What changes in the box this run stays in memory.
                if (boxUnreadable)
                    YdHud::showToast(Langs::text(u"errorcunchuwufaduqu"));
                if (std::exchange(m_listenAfterChoice, false))
                    attachLinkListener();
            },
            [] { AppExit::request(); }, this);
        // The refused file is there: with nothing else to open, the user is told what to do with it.
        if (!boxUnreadable)
            m_choice->setEmptyText(Langs::text(u"meiyouqitashujuyuan"));
        m_choice->show();
    }

    QQmlApplicationEngine &m_engine;
    std::function<void(QQuickWindow *)> m_rootLoaded;
    QPointer<QQuickWindow> m_window;
    SourceChoice *m_choice = nullptr;
    bool m_listenAfterChoice = false;
};

} // namespace

void AppLifecycle::setViewDefaults()
{
    // The style cannot change after the first engine loaded the controls.
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    // Text as the desktop draws it: glyphs rasterized at their size by the font engine, hinted and sharp at
    // the lists' small sizes. Distance-field glyphs would be made one by one for every new CJK character,
    // the first frame's largest cost after the driver.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
}

AppLifecycle::AppLifecycle(AppStartOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_qml(std::make_unique<QQmlApplicationEngine>())
{
    m_qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Before the first item is exposed: disabled controls read as disabled on the accessibility bus.
    AccessibleEnabledState::install();
    Langs::attach(m_qml.get());
    RemixIcon::instance()->load(m_options.assetsPath);
    if (!m_options.assetsPath.isEmpty()) {
        AppPaths paths = AppPaths::current();
        paths.setAssets(m_options.assetsPath);
        AppPaths::setCurrent(paths);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The event loop has ended: nothing runs after this, so shut down now.
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLifecycle::shutDown);
        connect(app, &QGuiApplication::lastWindowClosed, this, &AppLifecycle::lastWindowClosed);
        // A logout or Ctrl+C leaves as the window's close button does.
        m_signals = std::make_unique<ExitSignals>([this](int) {
            m_exitBySignal = true;
            if (!m_shutDown)
                AppExit::request();
        });
    }
}

AppLifecycle::~AppLifecycle()
{
    shutDown();
}

QQuickWindow *AppLifecycle::start()
{
    if (m_startup || m_shutDown)
        return m_window;
    m_steps = std::make_unique<AppStartupSteps>(*m_qml, [this](QQuickWindow *window) { rootWindowLoaded(window); });
    m_startup = std::make_unique<AppStartup>(*m_steps);
    m_startup->start();
    return m_window;
}

void AppLifecycle::rootWindowLoaded(QQuickWindow *window)
{
    m_window = window;
    if (window)
        window->installEventFilter(this);
    // The stores are open now. A write that fails is said once a run; the values stay in memory and
    // the next change writes them again.
    YdCache::setWriteFailureHandler([this](const QString &path) {
        // On a writer's thread; removing the handler waits for this call.
        QMetaObject::invokeMethod(this, [this, path] { storeWriteFailed(path); }, Qt::QueuedConnection);
    });
}

void AppLifecycle::storeWriteFailed(const QString &path)
{
    if (m_shutDown || std::exchange(m_writeFailureShown, true))
        return;
    qCWarning(lcLifecycle) << "a store could not be written:" << path;
    YdHud::showToast(Langs::text(u"fails"));
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window && (askBeforeClosing() || holdClose())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool AppLifecycle::askBeforeClosing()
{
    // A close that waits for saves, or one already let go, asks nothing; nor does a logout or Ctrl+C.
    if (m_shutDown || m_closeReleased || m_closeHeld || m_exitBySignal)
        return false;
    if (m_leaveAsked)
        return true; // another close while the question shows
    AppNavigator *navigator = AppNavigator::instance();
    if (!navigator || navigator->confirmLeaveAll())
        return false;
    m_leaveAsked = true;
    qCInfo(lcLifecycle) << "the window stays until a page's unsaved changes are answered";
    // Looked at once what an answer does has run: a dialog closes before its button's action.
    const auto later = [this] { QTimer::singleShot(0, this, &AppLifecycle::afterLeaveAnswer); };
    m_leaveConnections << connect(navigator, &AppNavigator::currentRouteChanged, this, later);
    if (HudModel *hud = HudModel::current())
        m_leaveConnections << connect(hud, &HudModel::dialogCountChanged, this, later);
    m_leaveConnections << connect(PendingWork::of(Registry::global()), &PendingWork::idle, this, later);
    return true;
}

void AppLifecycle::afterLeaveAnswer()
{
    if (!m_leaveAsked)
        return;
    AppNavigator *navigator = AppNavigator::instance();
    const HudModel *hud = HudModel::current();
    const PendingWork *pending = Registry::global().find<PendingWork>();
    const bool unsaved = navigator && navigator->hasUnsavedPages();
    // Still answering, or the save the answer chose still runs.
    if (unsaved && ((hud && hud->dialogCount() > 0) || (pending && pending->isBusy())))
        return;
    m_leaveAsked = false;
    for (const QMetaObject::Connection &c : std::as_const(m_leaveConnections))
        disconnect(c);
    m_leaveConnections.clear();
    if (unsaved || m_shutDown)
        return; // the page stays, and with it the window
    // The close goes on as asked: another page with unsaved changes asks in its turn.
    AppExit::request();
}

bool AppLifecycle::holdClose()
{
    if (m_shutDown || m_closeReleased)
        return false;
    if (m_closeHeld)
        return true; // another close while the saves finish
    PendingWork *pending = Registry::global().find<PendingWork>();
    if (!pending || !pending->isBusy())
        return false;
    m_closeHeld = true;
    m_saveFailed = false;
    m_saveWait.start();
    qCInfo(lcLifecycle) << "the window closes once" << pending->count() << "saves under way are written";
    m_savingIndicator = YdHud::showLoading(kSaveWaitMs / 1000 + 1, this, Langs::text(u"baocunzhong"));
    // No page opens meanwhile (a link could close the page whose save runs): later starts wait for this
    // one to end, and links wait.
    holdLinks(true);
    m_holdConnections << connect(pending, &PendingWork::failed, this, [this] { m_saveFailed = true; });
    m_holdConnections << connect(pending, &PendingWork::idle, this, &AppLifecycle::releaseClose);
    QTimer::singleShot(kSaveWaitMs, this, [this, generation = ++m_holdGeneration] {
        if (generation == m_holdGeneration)
            releaseClose();
    });
    return true;
}

void AppLifecycle::releaseClose()
{
    if (!m_closeHeld || m_closeReleased || m_shutDown)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_holdConnections))
        disconnect(c);
    m_holdConnections.clear();
    ++m_holdGeneration;
    YdHud::dismissLoading(m_savingIndicator);
    PendingWork *pending = Registry::global().find<PendingWork>();
    const bool unfinished = pending && pending->isBusy();
    if ((m_saveFailed || unfinished) && !m_exitBySignal) {
        // A save that could not be written (the file held past the busy time) keeps the window and the
        // page with what was typed: the user sees it and decides.
        qCWarning(lcLifecycle) << "a save was not written: the window stays open";
        m_closeHeld = false;
        holdLinks(false);
        YdHud::showToast(Langs::text(u"fails"));
        return;
    }
    if (unfinished)
        qCWarning(lcLifecycle) << pending->count() << "saves were not written within" << kSaveWaitMs << "ms";
    else if (m_saveFailed)
        qCWarning(lcLifecycle) << "a save was not written before the app ended";
    m_closeReleased = true;
    if (m_window)
        QTimer::singleShot(0, m_window, [w = m_window] {
            if (w)
                w->close();
        });
}

void AppLifecycle::holdLinks(bool hold)
{
    if (auto *instance = Registry::global().find<SingleInstance>()) {
        if (hold)
            instance->stopListening();
        else
            instance->resumeListening();
    }
    AppLinkStream::instance()->setPaused(hold);
}

void AppLifecycle::waitForPendingWork()
{
    PendingWork *pending = Registry::global().find<PendingWork>();
    if (!pending || !pending->isBusy() || !QCoreApplication::instance())
        return;
    if (!m_saveWait.isValid())
        m_saveWait.start();
    const int left = std::max(0, kSaveWaitMs - int(m_saveWait.elapsed()));
    qCInfo(lcLifecycle) << "waiting up to" << left << "ms for" << pending->count() << "saves under way";
    if (!pending->waitIdle(left))
        qCWarning(lcLifecycle) << pending->count() << "saves were not written within" << kSaveWaitMs << "ms";
}

QQuickWindow *AppLifecycle::rootWindow() const
{
    return m_window;
}

void AppLifecycle::stopNewWork()
{
    // Start-up's timers and link listener, later starts handing over links.
    m_startup.reset();
    m_steps.reset();
    // Later starts wait for this one to end: the single-instance lock stays until the registry goes.
    if (auto *instance = Registry::global().find<SingleInstance>())
        instance->stopListening();
}

void AppLifecycle::closeStores()
{
    if (m_storesClosed)
        return;
    m_storesClosed = true;
    // Everything issued so far reaches the file before anything it uses goes.
    if (auto *manager = Registry::global().find<DatabaseManager>())
        manager->closeForShutDown();
    YdCache::flush();
}

void AppLifecycle::lastWindowClosed()
{
    // Another window closing while the root view is still up is not the end.
    if (m_shutDown || (m_window && m_window->isVisible()))
        return;
    // The window is not deleted here, inside its own close: the rest follows with the engine's destroy
    // call or the end of the event loop.
    waitForPendingWork();
    stopNewWork();
    closeStores();
}

void AppLifecycle::shutDown()
{
    if (m_shutDown)
        return;
    // The pages still run the saves under way (the event loop ended, a signal with no window).
    waitForPendingWork();
    m_shutDown = true;
    stopNewWork();
    // The views go with the controllers of their routes, which may still issue writes.
    m_qml.reset();
    closeStores();
    YdCache::setWriteFailureHandler({});
    m_signals.reset();
    Registry::global().clear();
}

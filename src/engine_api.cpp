// The engine interface of data/app.so: the program creates the engine and its view through these functions.
#include "pelomar/engine.h"

#include "main.h"

#include "app/routes/single_instance.h"
#include "utils/app_exit.h"
#include "utils/gl_share_context.h"

#include <QDir>
#include <QLoggingCategory>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_IMPORT_QML_PLUGIN(PelomarPlugin)

Q_LOGGING_CATEGORY(lcEngine, "pelomar.engine")

struct PelomarPluginRegistrar
{
    std::string name;
    const char *(*handler)(void *, const char *) = nullptr;
    void *userData = nullptr;
};

struct PelomarEngine
{
    AppStartOptions options;
    std::unique_ptr<AppLifecycle> app;
    std::map<std::string, std::unique_ptr<PelomarPluginRegistrar>> registrars;
    PelomarView *view = nullptr;
    GlShareContext glShare;
};

struct PelomarView
{
    PelomarEngine *engine = nullptr;
    QPointer<QQuickWindow> window;
    // The host's native window as a foreign window, the view's parent; none for a top-level view.
    std::unique_ptr<QWindow> host;
    // Asks the host to close its window when the app is to end; owned by the application object.
    QPointer<AppExit::HostClose> hostClose;
};

namespace {

// The arguments of an application object the engine makes: they must outlive it.
struct ApplicationArguments
{
    ApplicationArguments(int count, const char *const *values)
    {
        texts.emplace_back("pelomar");
        for (int i = 0; i < count; ++i)
            texts.emplace_back(values && values[i] ? values[i] : "");
        for (std::string &t : texts)
            pointers.push_back(t.data());
        pointers.push_back(nullptr);
        argc = static_cast<int>(texts.size());
    }
    std::vector<std::string> texts;
    std::vector<char *> pointers;
    int argc = 0;
};

// The application object of a host that made none; its type tells that the engine owns it.
class EngineApplication : private ApplicationArguments, public QGuiApplication
{
public:
    EngineApplication(int count, const char *const *values)
        : ApplicationArguments(count, values)
        , QGuiApplication(argc, pointers.data())
    {
    }
};

bool engineMadeApplication()
{
    return dynamic_cast<EngineApplication *>(QCoreApplication::instance()) != nullptr;
}

void ensureApplication(int count, const char *const *values)
{
    if (!QCoreApplication::instance()) {
        new EngineApplication(count, values);
        qCInfo(lcEngine) << "the engine made the application object";
    }
}

void deleteEngineApplication()
{
    if (engineMadeApplication())
        delete QCoreApplication::instance();
}

void processInit()
{
#ifdef __GLIBC__
    // Before the first thread: glibc gives each thread that allocates a heap of its own (up to eight per
    // core), each keeping its freed memory; the database worker, the scene graph's and Mesa's threads share two.
    mallopt(M_ARENA_MAX, 2);
#endif
}

PelomarEngine *engineCreate(const PelomarEngineSettings *settings)
{
    // Made before the engine's first Qt object; a QCoreApplication of the host's would have no windowing.
    ensureApplication(settings ? settings->argc : 0, settings ? settings->argv : nullptr);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        std::fputs("pelomar: the program's application object has no windowing\n", stderr);
        return nullptr;
    }
    auto *engine = new PelomarEngine;
    if (settings) {
        if (settings->assets_path)
            engine->options.assetsPath = QString::fromUtf8(settings->assets_path);
        for (int i = 0; i < settings->argc; ++i)
            engine->options.arguments << QString::fromUtf8(settings->argv[i] ? settings->argv[i] : "");
    }
    AppLifecycle::setViewDefaults();
    // The web view's module is loaded only when a web page first opens; it needs the shared OpenGL context,
    // made while the root view is built.
    engine->glShare.start();
    engine->app = std::make_unique<AppLifecycle>(engine->options);
    return engine;
}

PelomarView *viewCreate(PelomarEngine *engine, void *parent, int width, int height)
{
    if (!engine || engine->view)
        return nullptr;
    if (!parent && engineMadeApplication()) {
        // Its QWindow* means nothing to a host that is not a Qt program, and a top-level window of ours
        // re-parented behind Qt's back keeps its caption, its units and its own lifetime.
        std::fputs("pelomar: the view needs the host's window as its parent\n", stderr);
        return nullptr;
    }
    std::unique_ptr<QWindow> host;
    if (parent) {
        host.reset(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
        if (!host) {
            std::fputs("pelomar: the host's window cannot be used as the view's parent\n", stderr);
            return nullptr;
        }
    }
    QQuickWindow *window = engine->app->start();
    // Before the view is shown: its scene's context shares with the global one only if that exists then.
    engine->glShare.install();
    if (!window) {
        std::fputs("pelomar: the root view could not be loaded\n", stderr);
        return nullptr;
    }
    auto *view = new PelomarView;
    view->engine = engine;
    view->window = window;
    engine->view = view;
    if (!host) {
        window->resize(width, height);
        return view;
    }
    // A child at the host's client origin: the host's physical size in the view's units, on the host's screen.
    window->setParent(host.get());
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    window->setGeometry(0, 0, int(std::lround(width / ratio)), int(std::lround(height / ratio)));
    view->host = std::move(host);
    window->show();
    qCInfo(lcEngine) << "view shown in the host's window" << Qt::hex << reinterpret_cast<quintptr>(parent)
                     << Qt::dec << window->geometry() << "at" << ratio;
    return view;
}

void *viewNativeWindow(PelomarView *view)
{
    if (!view || !view->window)
        return nullptr;
    if (view->host)
        return reinterpret_cast<void *>(view->window->winId());
    return static_cast<QWindow *>(view->window.data());
}

void viewOnNextFrame(PelomarView *view, PelomarCallback callback, void *userData)
{
    if (!view || !view->window || !callback)
        return;
    QQuickWindow *window = view->window;
    auto pending = std::make_shared<bool>(true);
    auto run = [pending, callback, userData] {
        if (!*pending)
            return;
        *pending = false;
        callback(userData);
    };
    if (!window->isVisible() && !view->host) {
        // A hidden top-level view draws nothing: its loaded scene stands for the first frame.
        QTimer::singleShot(0, window, run);
        return;
    }
    // A shown view: on the first frame swapped from now on; should none come (a window that is never
    // exposed), after kNoFrameMs, so that the callback cannot be lost.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, run, Qt::SingleShotConnection);
    constexpr int kNoFrameMs = 5000;
    QTimer::singleShot(kNoFrameMs, window, [pending, run] {
        if (*pending)
            qCWarning(lcEngine) << "no frame drawn within" << kNoFrameMs << "ms";
        run();
    });
}

void viewForceRedraw(PelomarView *view)
{
    if (view && view->window)
        view->window->update();
}

PelomarPluginRegistrar *pluginRegistrar(PelomarEngine *engine, const char *name)
{
    if (!engine || !engine->view || !name) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return nullptr;
    }
    auto &slot = engine->registrars[name];
    if (!slot) {
        slot = std::make_unique<PelomarPluginRegistrar>();
        slot->name = name;
    }
    return slot.get();
}

void registrarSetHandler(PelomarPluginRegistrar *registrar, const char *(*handler)(void *, const char *),
                         void *userData)
{
    if (!registrar)
        return;
    registrar->handler = handler;
    registrar->userData = userData;
}

void viewDestroy(PelomarView *view)
{
    if (!view)
        return;
    if (view->engine)
        view->engine->view = nullptr;
    delete view->hostClose.data(); // no call back into a host whose view is gone
    if (view->host) {
        // Out of the host's window before it goes: the native window is released here, and the view (owned
        // by the application) no longer hangs below the foreign window object, whose deletion would take it.
        if (QQuickWindow *window = view->window) {
            window->hide();
            window->destroy();
            window->setParent(nullptr);
        }
        view->host.reset();
    }
    delete view;
}

void engineDestroy(PelomarEngine *engine)
{
    if (!engine)
        return;
    if (engine->view)
        viewDestroy(engine->view);
    // The application's one shut-down path, while the application object and every static still exist.
    engine->app->shutDown();
    engine->app.reset();
    delete engine;
    deleteEngineApplication();
}

int claimInstance(const QStringList &arguments)
{
    switch (SingleInstance::claim(arguments, QDir::currentPath())) {
    case SingleInstance::Start::HandedOver:
        return 1;
    case SingleInstance::Start::Failed:
        std::fputs("pelomar: the running instance did not answer\n", stderr);
        return 2;
    case SingleInstance::Start::TooLong:
        return 2; // already said why

    case SingleInstance::Start::First:
        break;
    }
    return 0;
}

int takeLinks(int argc, const char *const *argv)
{
    // The socket's folder comes from the application object: a host that made none gets the engine's.
    ensureApplication(argc, argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv && argv[i] ? argv[i] : "");
    const int result = claimInstance(arguments);
    if (result != 0)
        deleteEngineApplication(); // this start ends here
    return result;
}

// Qt handles its windows' messages and the system's font and DPI changes by itself. The one taken here is
// the host window's close request: it waits while a page asks about its unsaved changes (the app closes the
// host's window itself once they are answered).
int viewOfferWindowMessage(PelomarView *view, void *, unsigned message, uintptr_t, intptr_t, intptr_t *result)
{
    constexpr unsigned closeRequestMessage = 0x0010;
    if (message != closeRequestMessage || !view || !view->engine || !view->engine->app
        || !view->engine->app->askBeforeClosing())
        return 0;
    if (result)
        *result = 0;
    return 1;
}

void engineReloadSystemFonts(PelomarEngine *) {}

unsigned monitorDpi(void *)
{
    return 0;
}

void resyncOutputStreams() {}

void viewSetCloseRequest(PelomarView *view, PelomarCallback callback, void *userData)
{
    if (!view || !view->host)
        return;
    delete view->hostClose.data();
    if (callback)
        view->hostClose = new AppExit::HostClose([callback, userData] { callback(userData); },
                                                 QCoreApplication::instance());
}

const PelomarEngineApi kApi = {
    PELOMAR_ENGINE_API_VERSION,
    processInit,
    engineCreate,
    viewCreate,
    viewNativeWindow,
    viewOnNextFrame,
    viewForceRedraw,
    pluginRegistrar,
    registrarSetHandler,
    viewDestroy,
    engineDestroy,
    takeLinks,
    viewOfferWindowMessage,
    engineReloadSystemFonts,
    monitorDpi,
    resyncOutputStreams,
    viewSetCloseRequest,
};

} // namespace

extern "C" PELOMAR_ENGINE_EXPORT const PelomarEngineApi *pelomar_engine_api(void)
{
    return &kApi;
}

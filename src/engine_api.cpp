// The engine interface of data/app.so: the program creates the engine and its view through these functions.
#include "pelomar/engine.h"

#include "main.h"

#include "app/routes/single_instance.h"
#include "utils/gl_share_context.h"

#include <QDir>
#include <QLoggingCategory>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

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
};

namespace {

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
    if (!QGuiApplication::instance()) {
        std::fputs("pelomar: the engine needs the program's application object\n", stderr);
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

PelomarView *viewCreate(PelomarEngine *engine, int width, int height)
{
    if (!engine || engine->view)
        return nullptr;
    QQuickWindow *window = engine->app->start();
    // Before the view is shown: its scene's context shares with the global one only if that exists then.
    engine->glShare.install();
    if (!window) {
        std::fputs("pelomar: the root view could not be loaded\n", stderr);
        return nullptr;
    }
    window->resize(width, height);
    auto *view = new PelomarView;
    view->engine = engine;
    view->window = window;
    engine->view = view;
    return view;
}

void *viewNativeWindow(PelomarView *view)
{
    if (!view || !view->window)
        return nullptr;
#if defined(_WIN32)
    // The Win32 program parents the view's own window handle.
    return reinterpret_cast<void *>(view->window->winId());
#else
    return static_cast<QWindow *>(view->window.data());
#endif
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
    if (!window->isVisible()) {
        // A hidden view draws nothing: its loaded scene stands for the first frame.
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
}

int takeLinks(int argc, const char *const *argv)
{
    if (!QCoreApplication::instance())
        return 0;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i] ? argv[i] : "");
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

// Qt handles its windows' messages and the system's font and DPI changes by itself.
int viewOfferWindowMessage(PelomarView *, void *, unsigned, uintptr_t, intptr_t, intptr_t *)
{
    return 0;
}

void engineReloadSystemFonts(PelomarEngine *) {}

unsigned monitorDpi(void *)
{
    return 0;
}

void resyncOutputStreams() {}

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
};

} // namespace

extern "C" PELOMAR_ENGINE_EXPORT const PelomarEngineApi *pelomar_engine_api(void)
{
    return &kApi;
}

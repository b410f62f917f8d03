#include "host_window.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The native half of a plugin on this desktop: the plugin's work is done inside the application, so its
// channel answers nothing.
const char *unansweredMessage(void *, const char *)
{
    return nullptr;
}

} // namespace

WindowRect scaledWindowRect(WindowPoint origin, WindowSize size, double dpi)
{
    const double scale = (dpi > 0 ? dpi : 96.0) / 96.0;
    return {static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
            static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}

EngineSettings engineSettingsFor(const std::string &programDir, std::vector<std::string> arguments, char separator)
{
    const std::string data = programDir + separator + "data" + separator;
    EngineSettings s;
    s.assetsPath = data + "assets";
    s.icuDataPath = data + "icudtl.dat";
    s.appLibraryPath = data + "app.so";
    s.arguments = std::move(arguments);
    return s;
}

HostWindow::HostWindow(WindowPlatform &platform, const PelomarEngineApi &api, EngineSettings settings)
    : m_platform(platform)
    , m_api(api)
    , m_settings(std::move(settings))
{
}

HostWindow::~HostWindow()
{
    teardown();
    if (m_window) {
        // The window goes with its own object; nothing of this one is called back any more.
        m_window->onDestroyed = nullptr;
        m_window->onNativeMessage = nullptr;
        m_window->onFontsChanged = nullptr;
        m_window.reset();
    }
}

bool HostWindow::open(const std::string &title, WindowPoint origin, WindowSize size)
{
    teardown();
    const WindowRect rect = scaledWindowRect(origin, size, m_platform.dpiAt(origin));
    m_window = m_platform.newWindow();
    if (!m_window || !m_window->create(title, rect)) {
#if !defined(_WIN32) // the Windows program writes only the engine's lines
        std::fputs("pelomar: the window could not be created\n", stderr);
#endif
        m_window.reset();
        return false;
    }
    m_window->onDestroyed = [this] {
        teardown();
        if (m_quitWhenClosed)
            m_platform.quit(0);
    };
    m_window->onNativeMessage = [this](const NativeMessage &m) -> std::optional<intptr_t> {
        intptr_t result = 0;
        if (m_view && m_api.view_offer_window_message
            && m_api.view_offer_window_message(m_view, m.window, m.message, m.wParam, m.lParam, &result))
            return result;
        return std::nullopt;
    };
    m_window->onFontsChanged = [this] {
        if (m_engine && m_api.engine_reload_system_fonts)
            m_api.engine_reload_system_fonts(m_engine);
    };
    return onCreate();
}

bool HostWindow::onCreate()
{
    const WindowSize client = m_window->clientSize();
    std::vector<const char *> argv;
    for (const auto &a : m_settings.arguments)
        argv.push_back(a.c_str());
    const PelomarEngineSettings settings{m_settings.assetsPath.c_str(), m_settings.icuDataPath.c_str(),
                                         m_settings.appLibraryPath.c_str(), static_cast<int>(argv.size()),
                                         argv.data()};
    m_engine = m_api.engine_create(&settings);
    if (m_engine)
        m_view = m_api.view_create(m_engine, m_window->viewParent(), client.width, client.height);
    if (!m_engine || !m_view) {
        std::fputs("Failed to create view controller.\n", stderr);
        return false;
    }
    registerNativePlugins();
    // The app's own ways out (its leave rule, a page that ends it) close this window as its close button does.
    if (m_api.view_set_close_request && m_window->viewParent())
        m_api.view_set_close_request(m_view, &HostWindow::closeRequestThunk, this);
    m_window->attachContent(m_api.view_native_window(m_view));
    // The frame that reveals the window can be drawn only in a shown one.
    m_window->showUnseen();
    m_api.view_on_next_frame(m_view, &HostWindow::revealThunk, this);
    m_api.view_force_redraw(m_view);
    return true;
}

void HostWindow::revealThunk(void *self)
{
    auto *host = static_cast<HostWindow *>(self);
    if (!host->m_window)
        return;
    host->m_window->reveal();
    if (host->onRevealed)
        host->onRevealed();
}

void HostWindow::closeRequestThunk(void *self)
{
    // Deferred by the window: the engine goes from the loop, not from inside its own call.
    if (auto *host = static_cast<HostWindow *>(self); host->m_window)
        host->m_window->close();
}

void HostWindow::registerNativePlugins()
{
    // A registrar that does not come (the engine is not running) is not handed on: that plugin stays out.
    for (const char *name : kNativePlugins) {
        PelomarPluginRegistrar *registrar = m_api.plugin_registrar(m_engine, name);
        if (registrar && m_api.registrar_set_handler)
            m_api.registrar_set_handler(registrar, &unansweredMessage, nullptr);
    }
}

// The view and the engine go while the window they live in is still there.
void HostWindow::teardown()
{
    if (m_view) {
        m_api.view_destroy(m_view);
        m_view = nullptr;
    }
    if (m_engine) {
        m_api.engine_destroy(m_engine);
        m_engine = nullptr;
    }
}

int runHost(WindowPlatform &platform, const PelomarEngineApi &api, EngineSettings settings)
{
    HostWindow window(platform, api, std::move(settings));
    if (!window.open("pelomar", {10, 10}, {1280, 720}))
        return 1;
    window.setQuitWhenClosed(true);
    if (std::getenv("PELOMAR_CLOSE_AFTER_FIRST_FRAME")) {
        // Used by the smoke test: report the window once it is shown, then close it as a user would.
        window.onRevealed = [&window] {
            if (auto *w = window.window()) {
                std::printf("pelomar: shown %s\n", w->describe().c_str());
                std::fflush(stdout);
                w->close();
            }
        };
    }
    return platform.runLoop();
}

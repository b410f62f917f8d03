#include "host_window.h"

#include <cstdio>
#include <cstdlib>

WindowRect scaledWindowRect(WindowPoint origin, WindowSize size, double dpi)
{
    const double scale = dpi / 96.0;
    return {static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
            static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}

EngineSettings engineSettingsFor(const std::string &programDir, std::vector<std::string> arguments)
{
    const std::string data = programDir + "/data";
    EngineSettings s;
    s.assetsPath = data + "/assets";
    s.icuDataPath = data + "/icudtl.dat";
    s.appLibraryPath = data + "/app.so";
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
}

bool HostWindow::open(const std::string &title, WindowPoint origin, WindowSize size)
{
    teardown();
    const WindowRect rect = scaledWindowRect(origin, size, m_platform.dpiAt(origin));
    m_window = m_platform.newWindow();
    if (!m_window || !m_window->create(title, rect)) {
        std::fputs("pelomar: the window could not be created\n", stderr);
        m_window.reset();
        return false;
    }
    m_window->onDestroyed = [this] {
        teardown();
        if (m_quitWhenClosed)
            m_platform.quit(0);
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
        m_view = m_api.view_create(m_engine, client.width, client.height);
    if (!m_engine || !m_view) {
        std::fputs("Failed to create view controller.\n", stderr);
        return false;
    }
    registerNativePlugins();
    m_window->attachContent(m_api.view_native_window(m_view));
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

void HostWindow::registerNativePlugins()
{
    // The native halves of the platform plugins, in their registration order. On this desktop their work is
    // done inside the application, so registering gives each its channel and nothing more.
    static const char *const kPlugins[] = {"deep_links", "connectivity", "file_selector", "gallery_saver",
                                           "permissions", "share", "url_launcher", "webview"};
    for (const char *name : kPlugins)
        m_api.plugin_registrar(m_engine, name);
}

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

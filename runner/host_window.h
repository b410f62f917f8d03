#pragma once

#include "engine_library.h"
#include "window_platform.h"

#include <memory>
#include <string>
#include <vector>

struct EngineSettings
{
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::vector<std::string> arguments;
};

// Engine settings for the folder "data" inside the program's folder, joined with the platform's separator.
EngineSettings engineSettingsFor(const std::string &programDir, std::vector<std::string> arguments,
                                 char separator = '/');

// The native halves of the platform plugins, in their registration order.
inline constexpr const char *kNativePlugins[] = {"deep_links",  "connectivity", "file_selector", "gallery_saver",
                                                 "permissions", "share",        "url_launcher",  "webview"};

// The program's top-level window with the engine's view in it.
class HostWindow
{
public:
    HostWindow(WindowPlatform &platform, const PelomarEngineApi &api, EngineSettings settings);
    ~HostWindow();
    HostWindow(const HostWindow &) = delete;
    HostWindow &operator=(const HostWindow &) = delete;

    // Creates the window, the engine and its view; false when any of them cannot be made.
    bool open(const std::string &title, WindowPoint origin, WindowSize size);
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }
    PlatformWindow *window() const { return m_window.get(); }
    // Called once the window is shown after the engine's first frame.
    std::function<void()> onRevealed;

private:
    bool onCreate();
    void teardown();
    void registerNativePlugins();
    static void revealThunk(void *self);
    static void closeRequestThunk(void *self);

    WindowPlatform &m_platform;
    const PelomarEngineApi &m_api;
    EngineSettings m_settings;
    std::unique_ptr<PlatformWindow> m_window;
    PelomarEngine *m_engine = nullptr;
    PelomarView *m_view = nullptr;
    bool m_quitWhenClosed = false;
};

// Opens the window "pelomar" and runs the event loop: 0 when the window was closed, 1 when it could not open.
int runHost(WindowPlatform &platform, const PelomarEngineApi &api, EngineSettings settings);

#pragma once

#include "../window_platform.h"
#include "pelomar/engine.h"

#include <windows.h>

// The program's top-level window on Win32. Its window class is registered by the first window that opens
// and unregistered when the last window object is gone. The window is created hidden; the engine's view
// window becomes its child content.
class Win32Window : public PlatformWindow
{
public:
    Win32Window();
    ~Win32Window() override;
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the hidden window at a rectangle in physical pixels; false when no window results.
    bool Open(const std::string &title, const WindowRect &rect);
    // Shows the window cloaked: drawn and composed, not seen, not activated.
    void ShowUnseen();
    // Shows the window as it is (activated) and lifts the cloak.
    void Reveal();
    // Destroys the window when there is one; unregisters the class once no window object is alive.
    void Teardown();
    void AttachContent(HWND child);

    // PlatformWindow
    bool create(const std::string &title, const WindowRect &rect) override { return Open(title, rect); }
    WindowSize clientSize() const override;
    void *viewParent() const override { return m_window; }
    void attachContent(void *nativeChild) override { AttachContent(static_cast<HWND>(nativeChild)); }
    void showUnseen() override { ShowUnseen(); }
    void reveal() override { Reveal(); }
    void close() override;
    std::string describe() const override;

    HWND handle() const { return m_window; }
    HWND content() const { return m_content; }

    // The window procedure of the class.
    static LRESULT CALLBACK RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static const wchar_t *className();
    static bool classRegistered();

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void fillClientWithContent(HWND window);

    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

// Dark title bar when the current user's "AppsUseLightTheme" is 0; left as it is when it cannot be read.
void ApplyTitleBarTheme(HWND window);

// The Win32 message loop and monitors; the DPI of a monitor comes from the engine.
class Win32Platform : public WindowPlatform
{
public:
    explicit Win32Platform(const PelomarEngineApi &api)
        : m_api(api)
    {
    }
    double dpiAt(WindowPoint point) const override;
    std::unique_ptr<PlatformWindow> newWindow() override;
    // Ends with the quit message's code, or 1 when the message pump fails.
    int runLoop() override;
    void quit(int exitCode) override;

private:
    const PelomarEngineApi &m_api;
};

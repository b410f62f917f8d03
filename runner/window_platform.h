#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct WindowPoint
{
    int x = 0;
    int y = 0;
};

struct WindowSize
{
    int width = 0;
    int height = 0;
};

struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A message of the platform's own window (Win32: HWND, message, WPARAM, LPARAM).
struct NativeMessage
{
    void *window = nullptr;
    unsigned message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Origin and size in logical units scaled by dpi / 96, each truncated toward zero; a DPI of 0 (unknown) is 96.
WindowRect scaledWindowRect(WindowPoint origin, WindowSize size, double dpi);

// A top-level window of the platform.
class PlatformWindow
{
public:
    virtual ~PlatformWindow() = default;
    // Creates the window hidden; false when it cannot be made.
    virtual bool create(const std::string &title, const WindowRect &rect) = 0;
    // The client area in the units the engine's view is made in: physical pixels when the view is made in
    // viewParent(), the view's own units when it is a top-level window.
    virtual WindowSize clientSize() const = 0;
    // The native window the engine makes its view in; none: the view is a top-level window of its own.
    virtual void *viewParent() const { return nullptr; }
    // Puts the engine's view window over the whole client area and gives it the focus.
    virtual void attachContent(void *nativeChild) = 0;
    // Shows the window without it being seen: the view draws only in a shown window, and the window is seen
    // once its first frame is there (reveal).
    virtual void showUnseen() {}
    virtual void reveal() = 0;
    virtual void close() = 0;
    // Title, position and size as the platform sees them, for diagnostics.
    virtual std::string describe() const = 0;
    // Called once when the window has been closed and destroyed.
    std::function<void()> onDestroyed;
    // Platforms that pass their window's messages on: each message first, before the window's own handling;
    // a result ends the handling with it.
    std::function<std::optional<intptr_t>(const NativeMessage &)> onNativeMessage;
    // The system's set of fonts changed.
    std::function<void()> onFontsChanged;
};

// The windowing system the program runs on.
class WindowPlatform
{
public:
    virtual ~WindowPlatform() = default;
    // The DPI of the monitor nearest to a point given in unscaled logical units.
    virtual double dpiAt(WindowPoint point) const = 0;
    virtual std::unique_ptr<PlatformWindow> newWindow() = 0;
    virtual int runLoop() = 0;
    virtual void quit(int exitCode) = 0;
};

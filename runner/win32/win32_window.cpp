#include "win32_window.h"

#include "win32_text.h"

#include <dwmapi.h>

#include <cstdio>
#include <utility>

namespace {

constexpr wchar_t kClassName[] = L"PELOMAR_HOST_WINDOW";
constexpr int kIconResource = 101;
constexpr DWORD kCloakAttribute = 13;
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Process-wide: the window class is registered once and goes with the last window object.
int g_liveWindows = 0;
bool g_classRegistered = false;

template <typename Function>
Function procAddress(HMODULE module, const char *name)
{
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Scales the non-client area with the monitor's DPI on systems that have the call.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableFunction = BOOL(WINAPI *)(HWND);
    if (auto enable = procAddress<EnableFunction>(user32, "EnableNonClientDpiScaling"))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    --g_liveWindows;
    // Messages of the destruction get default processing: this object is going.
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    Teardown();
}

const wchar_t *Win32Window::className()
{
    return kClassName;
}

bool Win32Window::classRegistered()
{
    return g_classRegistered;
}

bool Win32Window::Open(const std::string &title, const WindowRect &rect)
{
    // An earlier window is replaced, not closed: its destruction calls nobody back.
    if (m_window)
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    Teardown();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!g_classRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &Win32Window::RouteMessage;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassW(&windowClass))
            return false;
        g_classRegistered = true;
    }
    const std::wstring wideTitle = Utf8ToWide(title);
    HWND window = CreateWindowExW(0, kClassName, wideTitle.c_str(), WS_OVERLAPPEDWINDOW, rect.x, rect.y, rect.width,
                                  rect.height, nullptr, nullptr, instance, this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return true;
}

void Win32Window::ShowUnseen()
{
    if (!m_window)
        return;
    const BOOL cloak = TRUE;
    DwmSetWindowAttribute(m_window, kCloakAttribute, &cloak, sizeof cloak);
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

void Win32Window::Reveal()
{
    if (!m_window)
        return;
    ShowWindow(m_window, SW_SHOWNORMAL);
    const BOOL cloak = FALSE;
    DwmSetWindowAttribute(m_window, kCloakAttribute, &cloak, sizeof cloak);
}

void Win32Window::Teardown()
{
    m_content = nullptr;
    if (m_window) {
        HWND window = std::exchange(m_window, nullptr);
        DestroyWindow(window);
    }
    if (g_liveWindows == 0 && g_classRegistered) {
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        g_classRegistered = false;
    }
}

void Win32Window::AttachContent(HWND child)
{
    if (!child || !m_window)
        return;
    m_content = child;
    SetParent(child, m_window);
    fillClientWithContent(m_window);
    SetFocus(child);
}

void Win32Window::fillClientWithContent(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MoveWindow(m_content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

WindowSize Win32Window::clientSize() const
{
    RECT client{};
    if (m_window)
        GetClientRect(m_window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

void Win32Window::close()
{
    if (m_window)
        PostMessageW(m_window, WM_CLOSE, 0, 0);
}

std::string Win32Window::describe() const
{
    if (!m_window)
        return "no window";
    wchar_t title[256] = {};
    GetWindowTextW(m_window, title, 256);
    RECT r{};
    GetWindowRect(m_window, &r);
    char place[96];
    std::snprintf(place, sizeof place, "\" %ldx%ld+%ld+%ld", r.right - r.left, r.bottom - r.top, r.left, r.top);
    std::string text = "\"";
    text.append(WideToUtf8(title)).append(place);
    return text;
}

LRESULT CALLBACK Win32Window::RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        if (self)
            self->m_window = window;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0); // the window's last message
    if (self)
        return self->HandleMessage(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The engine sees every message first.
    if (onNativeMessage) {
        if (const auto result = onNativeMessage({window, message, wParam, lParam}))
            return static_cast<LRESULT>(*result);
    }
    if (message == WM_FONTCHANGE && onFontsChanged)
        onFontsChanged();

    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        if (onDestroyed)
            std::exchange(onDestroyed, nullptr)();
        Teardown();
        return 0;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content)
            fillClientWithContent(window);
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        // The procedure's own handle: the object's is gone once the window is destroyed.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void ApplyTitleBarTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                     &lightTheme, &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof dark);
}

double Win32Platform::dpiAt(WindowPoint point) const
{
    HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    unsigned dpi = m_api.monitor_dpi ? m_api.monitor_dpi(monitor) : 0;
    if (dpi == 0) {
        // An engine that does not know the monitor's DPI: ask the system (Windows 8.1 and later).
        if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
            using DpiFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
            if (auto forMonitor = procAddress<DpiFunction>(shcore, "GetDpiForMonitor")) {
                UINT x = 0;
                UINT y = 0;
                if (SUCCEEDED(forMonitor(monitor, 0 /* effective DPI */, &x, &y)))
                    dpi = x;
            }
            FreeLibrary(shcore);
        }
    }
    return dpi; // 0 counts as 96
}

std::unique_ptr<PlatformWindow> Win32Platform::newWindow()
{
    return std::make_unique<Win32Window>();
}

// Qt's own events come through this queue too: Qt on Windows posts them to a window of its own.
int Win32Platform::runLoop()
{
    MSG message{};
    BOOL got = 0;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}

void Win32Platform::quit(int exitCode)
{
    PostQuitMessage(exitCode);
}

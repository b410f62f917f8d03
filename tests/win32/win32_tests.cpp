// Tests of the Win32 backend, run under Wine (scripts/test-windows) beside the recording dwmapi.dll.
#include "win32_text.h"
#include "win32_window.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// CHECK only counts here and goes on; main turns a total above zero into exit code 1.
int g_failures = 0;
// CHECK prints this label, so it has to be set before the first check of a case; otherwise a
// failure is reported under the previous case. It holds only string literals, so it stays valid
// after a test's table is gone.
const char *g_case = "";

// A failed check does not leave the test. Where later lines depend on the condition, the test has
// to return by itself, as titleBarTheme does. The do/while wrapper makes the macro one statement,
// so it can stand in an unbraced if.
#define CHECK(cond)                                                                                            \
    do {                                                                                                       \
        if (!(cond)) {                                                                                         \
            std::fprintf(stderr, "FAIL %s (%s:%d): %s\n", g_case, __FILE__, __LINE__, #cond);                  \
            ++g_failures;                                                                                      \
        }                                                                                                      \
    } while (0)

// The tests that write AppsUseLightTheme under this key delete it again when done, so the state
// they leave for the next test is "absent".
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Text with an unpaired surrogate has to give an empty string as a whole: "a", 0xD83D, "b" gives
// "", neither "a" nor a replacement character. A null pointer gives "" as well.
void wideToUtf8()
{
    struct Case
    {
        const char *name;
        const wchar_t *text;
        std::string expected;
    };
    const wchar_t highAlone[] = {L'a', 0xD83D, L'b', 0};
    const wchar_t lowAlone[] = {0xDE00, 0};
    const wchar_t reversed[] = {0xDE00, 0xD83D, 0};
    const wchar_t highAtEnd[] = {L'x', 0xD83D, 0};
    // In the pair case wchar_t has 16 bits, so U+1F600 is stored as 0xD83D 0xDE00. Two units must
    // become one four-byte sequence, not two of three bytes.
    const Case cases[] = {
        {"no text", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"a b", "a b"},
        {"chinese", L"\u4EF7\u683C", "\xE4\xBB\xB7\xE6\xA0\xBC"},
        {"surrogate pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", highAlone, ""},
        {"lone low surrogate", lowAlone, ""},
        {"reversed pair", reversed, ""},
        {"high surrogate at the end", highAtEnd, ""},
    };
    for (const Case &c : cases) {
        g_case = c.name;
        CHECK(WideToUtf8(c.text) == c.expected);
    }
}

// The program path is never part of the expected list. Comparing whole vectors checks the count
// and the order along with the text.
void arguments()
{
    struct Case
    {
        const char *name;
        const wchar_t *commandLine;
        std::vector<std::string> expected;
    };
    // In the last case the space after \xD83D ends the escape; a "b" directly behind it would be
    // read as one more hex digit. The bad argument becomes "" rather than being dropped, so "b"
    // keeps index 2.
    const Case cases[] = {
        {"none", L"C:\\p\\pelomar.exe", {}},
        {"a and b", L"C:\\p\\pelomar.exe a b", {"a", "b"}},
        {"quoted program path", L"\"C:\\Program Files\\pelomar.exe\" a", {"a"}},
        {"quoted argument", L"pelomar.exe \"a b\" c", {"a b", "c"}},
        {"link", L"pelomar.exe pelomar://x#/tabs?op=saying", {"pelomar://x#/tabs?op=saying"}},
        {"chinese", L"pelomar.exe \u4EF7\u683C", {"\xE4\xBB\xB7\xE6\xA0\xBC"}},
        {"unconvertible stays in its place", L"pelomar.exe a \xD83D b", {"a", "", "b"}},
    };
    for (const Case &c : cases) {
        g_case = c.name;
        CHECK(ArgumentsFromCommandLine(c.commandLine) == c.expected);
    }
}

using DwmRecord = int (*)(DWORD *, int *);

// GetModuleHandleW finds only a module that is already loaded and takes no reference to it. The
// result is null if no dwmapi.dll is loaded or if the loaded one lacks the export, which is the
// case with the system's own. The cast through void (*)() avoids compiler warnings about
// mismatched function types.
DwmRecord dwmRecord()
{
    HMODULE dwm = GetModuleHandleW(L"dwmapi.dll");
    return dwm ? reinterpret_cast<DwmRecord>(reinterpret_cast<void (*)()>(GetProcAddress(dwm, "pelomar_dwm_record")))
               : nullptr;
}

// Writes the registry value in several forms and counts the attribute calls that
// ApplyTitleBarTheme makes for each. Only a REG_DWORD may lead to a call: 0 asks for dark, any
// other number for light.
void titleBarTheme()
{
    g_case = "recording dwmapi loaded";
    const DwmRecord record = dwmRecord();
    CHECK(record);
    if (!record)
        return;
    HWND window = CreateWindowExW(0, L"STATIC", L"theme", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    struct Case
    {
        const char *name;
        DWORD type; // REG_NONE: the value is absent
        DWORD value;
        int expectedDark; // -1: no attribute set
    };
    const Case cases[] = {
        {"0 is dark", REG_DWORD, 0, TRUE},
        {"1 is light", REG_DWORD, 1, FALSE},
        {"any other number is light", REG_DWORD, 2, FALSE},
        {"absent keeps the title bar", REG_NONE, 0, -1},
        {"text keeps the title bar", REG_SZ, 0, -1},
        {"64-bit number keeps the title bar", REG_QWORD, 0, -1},
    };
    for (const Case &c : cases) {
        g_case = c.name;
        // Each case starts from an absent value. Without this the REG_NONE case would still find
        // the 2 written by the case before it. The result is ignored because there may be nothing
        // to delete.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
        if (c.type == REG_DWORD) {
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &c.value,
                            sizeof c.value);
        } else if (c.type == REG_SZ) {
            // With its terminator this text takes four bytes, the size of a DWORD, so a reader
            // that checked only the size would take it for a number.
            const wchar_t text[] = L"0";
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_SZ, text, sizeof text);
        } else if (c.type == REG_QWORD) {
            // The low half of this value is 0, so reading it as a DWORD would wrongly give dark.
            const unsigned long long zero = 0;
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_QWORD, &zero, sizeof zero);
        }
        DWORD attribute = 0;
        int value = 0;
        // The record keeps only a running count and the last call, so the difference between two
        // readings shows what this one call did.
        const int before = record(&attribute, &value);
        ApplyTitleBarTheme(window);
        const int after = record(&attribute, &value);
        if (c.expectedDark < 0) {
            CHECK(after == before);
        } else {
            CHECK(after == before + 1);
            CHECK(attribute == 20);
            // The recording library stores -1 when the size passed is not that of a BOOL, so this
            // also checks the size.
            CHECK(value == c.expectedDark);
        }
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    DestroyWindow(window);
}

// A WS_CHILD window cannot be created without a parent, so the message-only parent holds it until
// AttachContent moves it. WS_VISIBLE lets it appear as soon as its new parent is shown.
HWND makeContent()
{
    return CreateWindowExW(0, L"STATIC", L"content", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                           nullptr, nullptr);
}

// Client rectangles start at 0,0, so right and bottom are the width and the height.
RECT clientOf(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// Screen coordinates including the frame, the same terms in which WM_DPICHANGED suggests a
// rectangle.
RECT placeOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Removes the quit message it finds, so that it cannot end a later message loop on this thread.
bool quitPosted()
{
    MSG m;
    return PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

void windowMessages()
{
    // The messages of the window, each on a fresh window with the engine's hook recording what it sees.
    struct Case
    {
        const char *name;
        UINT message;
        bool engineTakes;
    };
    // Where engineTakes is set, the hook answers 7 and the window must leave out its own work. The
    // other cases expect that work to be done.
    const Case cases[] = {
        {"size: the content fills the client area", WM_SIZE, false},
        {"size taken by the engine: nothing else", WM_SIZE, true},
        {"activate: the content has the focus", WM_ACTIVATE, false},
        {"DPI change: the suggested rectangle", WM_DPICHANGED, false},
        {"DPI change taken by the engine: nothing else", WM_DPICHANGED, true},
        {"font change: the engine reloads, then default processing", WM_FONTCHANGE, false},
        {"font change taken by the engine: no reload", WM_FONTCHANGE, true},
        {"colours changed: the title bar follows the setting", WM_DWMCOLORIZATIONCOLORCHANGED, false},
        {"destroy: torn down once", WM_DESTROY, false},
    };
    const DwmRecord record = dwmRecord();
    for (const Case &c : cases) {
        g_case = c.name;
        Win32Window window;
        CHECK(window.Open("pelomar", {10, 10, 640, 480}));
        CHECK(!IsWindowVisible(window.handle()));
        HWND content = makeContent();
        window.AttachContent(content);
        CHECK(GetParent(content) == window.handle());
        window.Reveal();
        CHECK(IsWindowVisible(window.handle()));
        std::vector<UINT> offered;
        int fontReloads = 0;
        int destroyed = 0;
        // Set only after Reveal, so the messages of opening and showing are not recorded. An empty
        // optional lets the window go on with its own handling; a value becomes the result of the
        // message.
        window.onNativeMessage = [&](const NativeMessage &m) -> std::optional<intptr_t> {
            // Messages for the old window can still arrive during destruction, after handle() has
            // become null.
            CHECK(m.window == window.handle() || destroyed);
            offered.push_back(m.message);
            if (c.engineTakes && m.message == c.message)
                return 7;
            return std::nullopt;
        };
        window.onFontsChanged = [&] { ++fontReloads; };
        window.onDestroyed = [&] { ++destroyed; };
        // Kept apart because handle() is null once the window is destroyed, and IsWindow still
        // needs the old value.
        HWND handle = window.handle();

        switch (c.message) {
        case WM_SIZE: {
            // A real resize, so the system itself sends WM_SIZE with the new client size already
            // in force. If the engine takes it, the content must be left at a size that no longer
            // matches.
            SetWindowPos(handle, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
            const RECT client = clientOf(handle);
            const RECT inside = clientOf(content);
            CHECK((client.right == inside.right && client.bottom == inside.bottom) == !c.engineTakes);
            break;
        }
        case WM_ACTIVATE:
            // Reveal has already given the content the focus. It is taken away first, so that only
            // the WM_ACTIVATE handling can bring it back.
            SetFocus(nullptr);
            CHECK(SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0) == 0);
            CHECK(GetFocus() == content);
            break;
        case WM_DPICHANGED: {
            // Differs from the opening rectangle in both position and size, so a window that
            // ignored the suggestion cannot pass.
            RECT suggested{30, 40, 30 + 900, 40 + 700};
            const LRESULT result =
                SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
            const RECT now = placeOf(handle);
            CHECK(result == (c.engineTakes ? 7 : 0));
            CHECK(EqualRect(&now, &suggested) == !c.engineTakes);
            break;
        }
        case WM_FONTCHANGE:
            SendMessageW(handle, WM_FONTCHANGE, 0, 0);
            CHECK(fontReloads == (c.engineTakes ? 0 : 1));
            break;
        case WM_DWMCOLORIZATIONCOLORCHANGED: {
            const DWORD dark = 0;
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &dark, sizeof dark);
            DWORD attribute = 0;
            int value = 0;
            const int before = record ? record(&attribute, &value) : 0;
            CHECK(SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0) == 0);
            // The && order matters: record fills in value before it is compared. A missing record
            // counts as a failure.
            CHECK(record && record(&attribute, &value) == before + 1 && value == TRUE);
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
            break;
        }
        case WM_DESTROY:
            // DestroyWindow returns only after the window has handled its destruction messages, so
            // the callback count can be checked at once.
            DestroyWindow(handle);
            CHECK(destroyed == 1);
            CHECK(!window.handle());
            CHECK(!IsWindow(handle));
            CHECK(!quitPosted()); // the host decides about quitting
            break;
        default:
            break;
        }
        // The hook must have seen the message in every case, including those that the window goes
        // on to handle itself.
        CHECK(!offered.empty() && std::find(offered.begin(), offered.end(), c.message) != offered.end());
    }
}

// Also answers false when the library or its export is missing or the call fails. A "not cloaked"
// check therefore proves something only beside one that expects true, as in unseenUntilRevealed.
bool cloakedOf(HWND window)
{
    using GetAttribute = HRESULT(WINAPI *)(HWND, DWORD, PVOID, DWORD);
    HMODULE dwm = GetModuleHandleW(L"dwmapi.dll");
    const auto get = dwm ? reinterpret_cast<GetAttribute>(
                               reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
                         : nullptr;
    DWORD cloaked = 0;
    return get && SUCCEEDED(get(window, 14 /* cloaked */, &cloaked, sizeof cloaked)) && cloaked != 0;
}

void unseenUntilRevealed()
{
    // The view draws only in a shown window: the window is shown cloaked, then revealed.
    g_case = "shown unseen";
    Win32Window window;
    CHECK(window.Open("pelomar", {10, 10, 640, 480}));
    HWND content = makeContent();
    window.AttachContent(content);
    CHECK(!IsWindowVisible(window.handle()));
    CHECK(!cloakedOf(window.handle()));
    window.ShowUnseen();
    CHECK(IsWindowVisible(window.handle()));
    CHECK(IsWindowVisible(content));
    // Cloaking leaves the visible style alone, so the window counts as visible and cloaked at the
    // same time.
    CHECK(cloakedOf(window.handle()));
    g_case = "revealed";
    window.Reveal();
    CHECK(IsWindowVisible(window.handle()));
    CHECK(!cloakedOf(window.handle()));
    CHECK(GetActiveWindow() == window.handle());
    CHECK(GetFocus() == content);
    g_case = "revealed without having been shown unseen";
    // This window has neither content nor an earlier ShowUnseen, and Reveal has to manage without
    // both.
    Win32Window plain;
    CHECK(plain.Open("pelomar", {10, 10, 640, 480}));
    plain.Reveal();
    CHECK(IsWindowVisible(plain.handle()));
    CHECK(!cloakedOf(plain.handle()));
}

void classRegistration()
{
    g_case = "the class is registered once and goes with the last window object";
    WNDCLASSW info{};
    // Holds only while no Win32Window is alive, so the tests that run earlier must not leave one
    // behind.
    CHECK(!Win32Window::classRegistered());
    {
        Win32Window first;
        Win32Window second;
        CHECK(first.Open("one", {0, 0, 100, 100}));
        CHECK(second.Open("two", {0, 0, 100, 100}));
        CHECK(Win32Window::classRegistered());
        CHECK(GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className(), &info));
        CHECK(info.style == (CS_HREDRAW | CS_VREDRAW));
        // Destroying the native window does not release the class; the end of the last Win32Window
        // object does.
        DestroyWindow(first.handle());
        CHECK(!first.handle());
        CHECK(Win32Window::classRegistered()); // a window object is still alive
    }
    CHECK(!Win32Window::classRegistered());
    CHECK(!GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className(), &info));

    g_case = "opening again replaces the window without reporting it closed";
    Win32Window window;
    int destroyed = 0;
    window.onDestroyed = [&] { ++destroyed; };
    CHECK(window.Open("one", {0, 0, 100, 100}));
    HWND first = window.handle();
    // Opening again destroys the first native window, yet onDestroyed must stay silent. It reports
    // only the later DestroyWindow, which brings the count to 1.
    CHECK(window.Open("two", {0, 0, 100, 100}));
    CHECK(!IsWindow(first));
    CHECK(IsWindow(window.handle()));
    CHECK(destroyed == 0);
    DestroyWindow(window.handle());
    CHECK(destroyed == 1);
}

unsigned g_engineDpi = 0;
// Stands in for the engine's monitor_dpi. It ignores its argument and returns the global, so a
// test can change the answer after the platform was built; 0 means "not known".
unsigned engineDpi(void *)
{
    return g_engineDpi;
}

void platform()
{
    PelomarEngineApi api{};
    api.version = PELOMAR_ENGINE_API_VERSION;
    api.monitor_dpi = engineDpi;
    Win32Platform platform(api);

    g_case = "the engine's DPI of the monitor";
    g_engineDpi = 168;
    CHECK(platform.dpiAt({10, 10}) == 168);
    g_case = "an engine that does not know asks the system";
    g_engineDpi = 0;
    CHECK(platform.dpiAt({10, 10}) == GetDpiForSystem());

    g_case = "the loop dispatches until the quit message and ends with its code";
    // Static because a lambda converts to a window procedure only if it captures nothing, and a
    // static local needs no capture.
    static int dispatched = 0;
    WNDCLASSW loopClass{};
    loopClass.lpszClassName = L"PELOMAR_TEST_LOOP";
    loopClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_APP)
            ++dispatched;
        return DefWindowProcW(w, m, wp, lp);
    };
    RegisterClassW(&loopClass);
    HWND target = CreateWindowExW(0, L"PELOMAR_TEST_LOOP", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
    PostMessageW(target, WM_APP, 0, 0);
    platform.quit(5);
    PostMessageW(target, WM_APP, 0, 0); // after the quit message: still dispatched, as the quit comes last
    // The quit was asked for before the loop began, so it has to wait in the queue. Both WM_APP
    // messages are handled first, then 5 comes back as the result.
    CHECK(platform.runLoop() == 5);
    CHECK(dispatched == 2);
    DestroyWindow(target);
}

} // namespace

int main()
{
    // A new test has to be added here to run. The tests share one thread, its message queue and
    // the registry value, so each must clean up before the next starts.
    for (auto [name, test] : {std::pair{"UTF-16 to UTF-8", &wideToUtf8}, std::pair{"arguments", &arguments},
                              std::pair{"title bar", &titleBarTheme}, std::pair{"window messages", &windowMessages},
                              std::pair{"unseen until revealed", &unseenUntilRevealed},
                              std::pair{"window class", &classRegistration}, std::pair{"platform", &platform}}) {
        const ULONGLONG started = GetTickCount64();
        test();
        std::printf("win32 tests: %s %llu ms\n", name, GetTickCount64() - started);
    }
    std::printf("win32 tests: %s\n", g_failures ? "FAILED" : "passed");
    return g_failures ? 1 : 0;
}

// A stand-in engine for the Windows program under Wine, keeping the rules of the real one (the Qt engine of
// data/app.so in a host that is not a Qt program):
// - its work runs from the thread's message queue, through a message-only window of its own made with the
//   engine (as Qt's event dispatcher on Windows): only a host loop that dispatches every message drives it;
// - the view is made only as a child of the window the host hands in, never as a window of its own; a host
//   that hands none is refused;
// - the view draws a frame only when it is exposed (a paint of its window, which a child gets only while its
//   parent is shown), and the next-frame callback runs after such a frame, or after 5 s with a warning;
// - the view's window is the engine's: the host keeps its window until the view is destroyed.
// With PELOMAR_FAKE_ENGINE_SCENARIO=drive it then drives the top-level window through the messages the
// program handles, writing what it sees to standard output ("fake-engine: ..." lines).
// PELOMAR_FAKE_ENGINE_FAIL=engine|view makes that step fail; PELOMAR_FAKE_ENGINE_HOLD_MS holds the shown
// window before driving it (for a screenshot); PELOMAR_FAKE_ENGINE_LINKS=1|2 is take_links' answer.
#include "pelomar/engine.h"

#include <windows.h>

#include <dwmapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Handed out as a raw pointer by pluginRegistrar, but owned by the engine, which deletes it in
// engineDestroy.
struct PelomarPluginRegistrar
{
    std::string name;
};

struct PelomarEngine
{
    std::vector<PelomarPluginRegistrar *> registrars;
    // At most one view at a time: viewCreate refuses a second one and viewDestroy sets this back
    // to null. Messages still in the dispatcher's queue check it before they touch the view.
    PelomarView *view = nullptr;
    HWND dispatcher = nullptr; // the engine's message-only window: its work comes through the host's loop
    int fontReloads = 0;
};

// Created in viewCreate and attached to its window through the window's user data, so viewProc can
// find it. It must live until that window has been destroyed.
struct PelomarView
{
    PelomarEngine *engine = nullptr;
    HWND window = nullptr;
    HWND parent = nullptr;
    // Null when no one waits for a frame. It is used once: runFrameCallback clears it before
    // making the call.
    PelomarCallback frameCallback = nullptr;
    void *frameUser = nullptr;
    int frames = 0;
    // Counts the calls of viewOfferWindowMessage, whether or not the message was taken.
    int offered = 0;
    // Tells viewProc that the WM_DESTROY it receives comes from viewDestroy and not from the host.
    bool destroying = false;
    PelomarCallback closeRequest = nullptr;
    void *closeUser = nullptr;
};

namespace {

// Each private message has its own target: the frame report goes to the dispatcher window, the
// steps to the view's window, and the consumed message to the host's top-level window.
constexpr UINT kFrameSwappedMessage = WM_APP + 1;
constexpr UINT kStepMessage = WM_APP + 2;
constexpr UINT kConsumedMessage = WM_APP + 7;
constexpr LRESULT kConsumedResult = 4242;
// The hold timer belongs to the view's window and the no-frame timer to the dispatcher, so each is
// handled and killed in a different window procedure.
constexpr UINT_PTR kHoldTimer = 1;
constexpr UINT_PTR kNoFrameTimer = 2;
constexpr UINT kNoFrameMs = 5000;
constexpr DWORD kCloakedAttribute = 14;
constexpr wchar_t kViewClass[] = L"PELOMAR_FAKE_ENGINE_VIEW";
constexpr wchar_t kDispatcherClass[] = L"PELOMAR_FAKE_ENGINE_DISPATCHER";
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Takes a printf format and adds the prefix and the line end. The flush after every line keeps
// earlier output even if the process ends abruptly.
void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("fake-engine: ", stdout);
    std::vprintf(format, args);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    va_end(args);
}

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string utf8(const wchar_t *text)
{
    // With a length of -1 the count includes the terminator, so "ab" gives 3 and a string of 2. A
    // count of 0 is a failure and 1 is an empty text; both return an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(size_t(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const char *text)
{
    // Same counting as in utf8(), in UTF-16 units: the terminator is counted by the call but not
    // by the string's size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::wstring out(size_t(n - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    return out;
}

bool fileExists(const char *path)
{
    // A null path counts as missing. A directory counts as existing, because its attributes can be
    // read too.
    return path && GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string thisModulePath()
{
    HMODULE self = nullptr;
    // Looks up the module by an address inside it, which gives this library and not the program
    // that loaded it. The reference count is left alone, so there is no handle to release.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModulePath), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    return utf8(path);
}

HWND rootOf(HWND view)
{
    return GetAncestor(view, GA_ROOT);
}

bool cloaked(HWND window)
{
    DWORD value = 0;
    // A failed query counts as not cloaked, so visibility alone then decides in shown().
    return SUCCEEDED(DwmGetWindowAttribute(window, kCloakedAttribute, &value, sizeof value)) && value != 0;
}

// Seen by the user: the host's window shown and not cloaked.
bool shown(HWND view)
{
    // A window without a parent is its own root, so the comparison rules out a view that is not
    // inside a host window.
    HWND root = rootOf(view);
    return root && root != view && IsWindowVisible(root) && !cloaked(root);
}

HINSTANCE thisInstance();
void runFrameCallback(PelomarView *view, bool drawn);

void sayRect(const char *what, HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    // Prints left, top, width and height, not the right and bottom edges.
    say("%s rect %ld %ld %ld %ld", what, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void sayVersion()
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    std::vector<char> data(size);
    // A size of 0 means the program has no version resource; the buffer is then empty and must not
    // be queried.
    if (!size || !GetFileVersionInfoW(exe, 0, size, data.data())) {
        say("version none");
        return;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed)
        say("version fixed %lu.%lu.%lu.%lu", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
            HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    for (const wchar_t *name : {L"FileVersion", L"ProductVersion", L"ProductName", L"FileDescription",
                                L"InternalName", L"OriginalFilename", L"CompanyName"}) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        wchar_t *value = nullptr;
        // A name that is absent from this string block prints no line, so a missing line in the
        // output means a missing entry.
        if (VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void **>(&value), &length) && value)
            say("version %s %s", utf8(name).c_str(), utf8(value).c_str());
    }
}

// The program's manifest (Wine treats every program as DPI aware, so its awareness does not show the manifest).
void sayManifest()
{
    // The null module stands for the running program, not this library. If any lookup fails, the
    // text stays empty and each check below prints 0.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const char *data = loaded ? static_cast<const char *>(LockResource(loaded)) : nullptr;
    // Resource data has no terminator to rely on, so its length comes from SizeofResource.
    const std::string manifest = data ? std::string(data, SizeofResource(nullptr, found)) : std::string();
    const auto has = [&manifest](const char *text) { return manifest.find(text) != std::string::npos ? 1 : 0; };
    say("manifest per-monitor v2 %d", has(">PerMonitorV2</dpiAwareness>"));
    say("manifest as invoker without UI access %d", has("level=\"asInvoker\" uiAccess=\"false\""));
    say("manifest Windows 10 %d", has("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));
}

void step(PelomarView *view, int n);

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE has stored the pointer, and some messages can arrive before that,
    // which is why the cases below test it.
    auto *view = reinterpret_cast<PelomarView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        // The last argument of CreateWindowExW arrives here. The message still goes on to
        // DefWindowProcW, whose answer lets the creation continue.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
        break;
    case WM_DESTROY:
        if (view && !view->destroying)
            say("view window destroyed behind the engine's back");
        break;
    case kStepMessage:
        step(view, static_cast<int>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kHoldTimer) {
            // A window timer repeats until it is killed; without this the scenario would be
            // started again at every interval.
            KillTimer(window, kHoldTimer);
            PostMessageW(window, kStepMessage, 2, 0);
        }
        return 0;
    case WM_PAINT: {
        // Exposed: a frame is drawn and swapped; its report reaches the GUI thread through the queue.
        PAINTSTRUCT paint;
        // BeginPaint also marks the window as painted. Without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        if (view) {
            ++view->frames;
            say("frame %d drawn, window visible %d, seen %d", view->frames,
                IsWindowVisible(rootOf(window)) ? 1 : 0, shown(window) ? 1 : 0);
            // Posted and not called directly, so the host's callback runs from its message loop
            // after this paint has ended.
            if (view->engine)
                PostMessageW(view->engine->dispatcher, kFrameSwappedMessage, 0, 0);
        }
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH background = CreateSolidBrush(RGB(0x1e, 0x6a, 0x80));
        FillRect(dc, &client, background);
        DeleteObject(background);
        // The darker band takes the top eighth of the view: 75 pixels at a height of 600.
        RECT band{client.left, client.top, client.right, client.top + (client.bottom - client.top) / 8};
        HBRUSH bar = CreateSolidBrush(RGB(0x12, 0x40, 0x4d));
        FillRect(dc, &band, bar);
        DeleteObject(bar);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        const std::wstring text = L"pelomar fake engine: view " + std::to_wstring(client.right) + L" x "
                                  + std::to_wstring(client.bottom) + L", frame " +
                                  std::to_wstring(view ? view->frames : 0);
        DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The engine's own window: what it does between the host's messages.
LRESULT CALLBACK dispatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *engine = reinterpret_cast<PelomarEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
        break;
    case kFrameSwappedMessage:
        // The view may have been destroyed while the report was waiting in the queue, so it is
        // looked up again here.
        if (engine && engine->view)
            runFrameCallback(engine->view, true);
        return 0;
    case WM_TIMER:
        if (wParam == kNoFrameTimer) {
            KillTimer(window, kNoFrameTimer);
            // Reached when no drawn frame stopped the timer in time. The callback still runs, so a
            // host that waits for the first frame before showing its window is not stuck.
            if (engine && engine->view && engine->view->frameCallback) {
                say("no frame drawn within %u ms", kNoFrameMs);
                runFrameCallback(engine->view, false);
            }
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void runFrameCallback(PelomarView *view, bool drawn)
{
    PelomarCallback callback = view->frameCallback;
    if (!callback)
        return;
    // The request is cleared and its timer stopped before the call. The callback may thus ask for
    // another frame through viewOnNextFrame without losing the new request or its timer.
    view->frameCallback = nullptr;
    KillTimer(view->engine->dispatcher, kNoFrameTimer);
    say("frame callback after %s", drawn ? "a drawn frame" : "no frame");
    callback(view->frameUser);
    say("after the frame callback, window seen %d", shown(view->window) ? 1 : 0);
    // The scenario starts from here, through the queue, once the callback has returned.
    if (env("PELOMAR_FAKE_ENGINE_SCENARIO") == "drive")
        PostMessageW(view->window, kStepMessage, 1, 0);
}

// The scenario run inside the program once its window shows.
void step(PelomarView *view, int n)
{
    if (!view)
        return;
    HWND child = view->window;
    HWND root = rootOf(child);
    // Each step does its work and posts the next number, so the chain runs from 1 to 5 and ends in
    // the default case, which posts no further step.
    switch (n) {
    case 1: {
        wchar_t title[64] = {};
        GetWindowTextW(root, title, 64);
        say("window title %s", utf8(title).c_str());
        sayRect("window", root);
        RECT client{};
        GetClientRect(root, &client);
        RECT viewRect{};
        GetWindowRect(child, &viewRect);
        // Treats the rectangle as two points and moves them from screen to client coordinates. A
        // client rectangle starts at 0, 0, so the two can then be compared directly.
        MapWindowPoints(nullptr, root, reinterpret_cast<POINT *>(&viewRect), 2);
        say("view fills client %d", EqualRect(&client, &viewRect) ? 1 : 0);
        say("view parent is window %d", GetParent(child) == root ? 1 : 0);
        say("focus on view %d", GetFocus() == child ? 1 : 0);
        const LONG_PTR style = GetWindowLongPtrW(root, GWL_STYLE);
        // The style is a set of several bits, so the test asks for all of them, not just one.
        say("window style overlapped %d", (style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW ? 1 : 0);
        const ULONG_PTR classStyle = GetClassLongPtrW(root, GCL_STYLE);
        say("class style %d", classStyle == (CS_HREDRAW | CS_VREDRAW) ? 1 : 0);
        say("class icon %d", GetClassLongPtrW(root, GCLP_HICON) != 0 ? 1 : 0);
        sayManifest();
        sayVersion();
        const std::string hold = env("PELOMAR_FAKE_ENGINE_HOLD_MS");
        if (!hold.empty()) {
            say("holding");
            SetTimer(child, kHoldTimer, static_cast<UINT>(std::atoi(hold.c_str())), nullptr);
            // Returns without posting a step; the WM_TIMER case in viewProc goes on with step 2
            // when the time is up.
            return;
        }
        break;
    }
    case 2: {
        // The user switches between light and dark apps while the program runs.
        DWORD light = 0;
        DWORD size = sizeof light;
        if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                         &size)
            == ERROR_SUCCESS) {
            // A value of 0 becomes 1 and anything else becomes 0. It is written before the message
            // is sent, so a handler that reads the setting finds the new value.
            const DWORD flipped = light ? 0 : 1;
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &flipped,
                            sizeof flipped);
            say("theme switched to light %lu", flipped);
        } else {
            say("theme setting absent");
        }
        // Sent even when the setting is absent, so the host's handler is exercised in that case
        // too.
        SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        break;
    }
    case 3: {
        // Moved to a monitor of 144 DPI: the system suggests a rectangle.
        RECT suggested{40, 30, 40 + 1000, 30 + 600};
        // SendMessageW returns after the message is handled, so the pointer to the local rectangle
        // stays valid and the sizes read below are the new ones. The suggestion is 1000 by 600 at
        // 40, 30.
        SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        sayRect("after the DPI change, window", root);
        RECT client{};
        GetClientRect(root, &client);
        RECT viewClient{};
        GetClientRect(child, &viewClient);
        say("after the DPI change, view fills client %d", EqualRect(&client, &viewClient) ? 1 : 0);
        break;
    }
    case 4:
        SendMessageW(root, WM_FONTCHANGE, 0, 0);
        // The count goes up in engineReloadSystemFonts, so it shows whether the host passed the
        // font change on to the engine.
        say("fonts reloaded %d", view->engine ? view->engine->fontReloads : -1);
        break;
    case 5: {
        // The answer is 4242 only if the host offers the message to viewOfferWindowMessage and
        // returns the result it gets there.
        const LRESULT result = SendMessageW(root, kConsumedMessage, 0, 0);
        say("message taken by the engine answers %lld", static_cast<long long>(result));
        // Reduced to 0 or 1, because the number of messages a window receives varies between runs.
        say("messages offered %d", view->offered > 0 ? 1 : 0);
        break;
    }
    default:
        // The app's own way out: the host is asked to close its window.
        say("closing, the host asked %d", view->closeRequest ? 1 : 0);
        // Without a registered close request, the window is asked to close as if the user had done
        // it.
        if (view->closeRequest)
            view->closeRequest(view->closeUser);
        else
            PostMessageW(root, WM_CLOSE, 0, 0);
        return;
    }
    // Posted to the view's window, so the host's loop gets control between two steps and must
    // dispatch the message for the scenario to advance.
    PostMessageW(child, kStepMessage, WPARAM(n + 1), 0);
}

extern "C" __declspec(dllimport) int pelomar_engine_dependency(void);

void processInit()
{
    // The call makes this library import the dependency at load time. If the loader can't find it,
    // this library doesn't load and the line isn't printed.
    say("process init, dependency found %d", pelomar_engine_dependency());
}

HINSTANCE thisInstance()
{
    HINSTANCE instance = nullptr;
    // The address of viewProc identifies this library, so the window classes and windows belong to
    // it and not to the program.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&viewProc), &instance);
    return instance;
}

void registerClasses()
{
    // A class name can be registered once per module, so later engines reuse the classes. If a
    // registration fails the flag stays false, and creating a window of that class fails in turn.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProc;
    viewClass.hInstance = thisInstance();
    viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClass;
    WNDCLASSW dispatcherClass{};
    dispatcherClass.lpfnWndProc = dispatcherProc;
    dispatcherClass.hInstance = thisInstance();
    dispatcherClass.lpszClassName = kDispatcherClass;
    registered = RegisterClassW(&viewClass) != 0 && RegisterClassW(&dispatcherClass) != 0;
}

PelomarEngine *engineCreate(const PelomarEngineSettings *settings)
{
    if (env("PELOMAR_FAKE_ENGINE_FAIL") == "engine" || !settings)
        return nullptr;
    // The classes must exist before the dispatcher window is created below.
    registerClasses();
    say("assets %s exists %d", settings->assets_path, fileExists(settings->assets_path) ? 1 : 0);
    say("icu data %s exists %d", settings->icu_data_path, fileExists(settings->icu_data_path) ? 1 : 0);
    // The comparison ignores case, since Windows paths that differ only in case normally name the
    // same file.
    say("app library is this library %d",
        CompareStringOrdinal(wide(settings->app_library_path).c_str(), -1, wide(thisModulePath().c_str()).c_str(),
                             -1, TRUE)
                == CSTR_EQUAL
            ? 1
            : 0);
    say("arguments %d", settings->argc);
    for (int i = 0; i < settings->argc; ++i)
        say("argument %d [%s]", i, settings->argv[i]);
    auto *engine = new PelomarEngine;
    // A message-only window isn't shown and receives no broadcasts. The engine passed as the last
    // argument reaches dispatcherProc in WM_NCCREATE.
    engine->dispatcher = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         thisInstance(), engine);
    if (!engine->dispatcher) {
        delete engine;
        return nullptr;
    }
    return engine;
}

PelomarView *viewCreate(PelomarEngine *engine, void *parent, int width, int height)
{
    // One view per engine. The host has to call viewDestroy before it can create another.
    if (!engine || engine->view || env("PELOMAR_FAKE_ENGINE_FAIL") == "view")
        return nullptr;
    // As the real engine in a host that made no application object: no window of its own.
    HWND host = static_cast<HWND>(parent);
    if (!host || !IsWindow(host)) {
        std::fputs("pelomar: the view needs the host's window as its parent\n", stderr);
        return nullptr;
    }
    auto *view = new PelomarView;
    view->engine = engine;
    view->parent = host;
    // A child at the host's client origin, shown inside it; it draws once the host shows it.
    view->window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                                   host, nullptr, thisInstance(), view);
    if (!view->window) {
        delete view;
        return nullptr;
    }
    // Set only after the window exists, so a failed attempt leaves the engine without a view and
    // the call can be repeated.
    engine->view = view;
    say("view %d x %d", width, height);
    say("view in the host's window %d, host shown %d", GetParent(view->window) == host ? 1 : 0,
        IsWindowVisible(host) ? 1 : 0);
    return view;
}

void *viewNativeWindow(PelomarView *view)
{
    return view ? view->window : nullptr;
}

void viewOnNextFrame(PelomarView *view, PelomarCallback callback, void *userData)
{
    if (!view || !callback)
        return;
    view->frameCallback = callback;
    view->frameUser = userData;
    // A new request replaces the one that was waiting, and reusing the timer id starts the 5 s
    // again.
    SetTimer(view->engine->dispatcher, kNoFrameTimer, kNoFrameMs, nullptr);
}

// The background isn't erased because the paint code fills the whole client area. While the host
// is hidden, the request waits until the window is shown.
void viewForceRedraw(PelomarView *view)
{
    // A redraw asked for: drawn when the window is next exposed, as Qt's update().
    if (view)
        InvalidateRect(view->window, nullptr, FALSE);
}

PelomarPluginRegistrar *pluginRegistrar(PelomarEngine *engine, const char *name)
{
    // The engine counts as running once it has a view, so plugins can be registered only after
    // viewCreate has succeeded.
    if (!engine || !engine->view || !name) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return nullptr;
    }
    say("registrar %s", name);
    engine->registrars.push_back(new PelomarPluginRegistrar{name});
    // The vector holds pointers, so a registrar handed out earlier stays valid when the vector
    // grows.
    return engine->registrars.back();
}

// The handler is neither stored nor called; the output only shows that the registration took
// place.
void registrarSetHandler(PelomarPluginRegistrar *registrar, const char *(*)(void *, const char *), void *)
{
    if (registrar)
        say("plugin %s registered", registrar->name.c_str());
}

void viewDestroy(PelomarView *view)
{
    if (!view)
        return;
    // The engine lets go of the view first, so a frame report still in the queue finds null and
    // not a deleted view.
    if (view->engine)
        view->engine->view = nullptr;
    // The view's window is still there, in the host's window, which is still there too.
    say("view destroyed, its window there %d, in the host's window %d", IsWindow(view->window) ? 1 : 0,
        IsWindow(view->parent) && GetParent(view->window) == view->parent ? 1 : 0);
    view->destroying = true;
    // DestroyWindow delivers WM_DESTROY to viewProc before it returns, and that reads the view. So
    // the flag is set before this call and the view is deleted after it.
    if (IsWindow(view->window))
        DestroyWindow(view->window);
    delete view;
}

void engineDestroy(PelomarEngine *engine)
{
    if (!engine)
        return;
    // The view goes first because it refers to the engine; a null view is accepted. The engine
    // itself is deleted only after its dispatcher window, whose procedure reads it.
    viewDestroy(engine->view);
    for (auto *r : engine->registrars)
        delete r;
    DestroyWindow(engine->dispatcher);
    delete engine;
    say("engine destroyed");
}

int takeLinks(int, const char *const *)
{
    const std::string answer = env("PELOMAR_FAKE_ENGINE_LINKS");
    say("take links");
    // An unset or empty variable answers 0, and so does text that doesn't start with a number.
    return answer.empty() ? 0 : std::atoi(answer.c_str());
}

int viewOfferWindowMessage(PelomarView *view, void *, unsigned message, uintptr_t, intptr_t, intptr_t *result)
{
    if (!view)
        return 0;
    ++view->offered;
    // Returning 0 leaves the message to the host and does not touch the result. Only the consumed
    // message returns 1 and sets it.
    if (message != kConsumedMessage)
        return 0;
    *result = kConsumedResult;
    return 1;
}

void engineReloadSystemFonts(PelomarEngine *engine)
{
    if (engine)
        ++engine->fontReloads;
}

// Returns 0 when the library, the function or the query fails, so 0 means an unknown DPI. The
// function is looked up at run time, so this library loads even where shcore.dll is absent.
unsigned monitorDpi(void *monitor)
{
    unsigned dpi = 0;
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using DpiFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
        auto forMonitor =
            reinterpret_cast<DpiFunction>(reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        if (forMonitor && SUCCEEDED(forMonitor(static_cast<HMONITOR>(monitor), 0, &x, &y)))
            dpi = x;
        // Released only after the last call through the function pointer, which is invalid once
        // the library is unloaded.
        FreeLibrary(shcore);
    }
    say("monitor dpi %u", dpi);
    return dpi;
}

void resyncOutputStreams() {}

void viewSetCloseRequest(PelomarView *view, PelomarCallback callback, void *userData)
{
    if (!view || !view->parent)
        return;
    // A null callback removes the request, and the last step then posts WM_CLOSE instead.
    view->closeRequest = callback;
    view->closeUser = userData;
}

// The entries are matched by position, so their order must follow the fields of PelomarEngineApi.
// Two functions of the same type could be swapped without a compile error.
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
    // The table is a constant of this library, so the caller must not free it and can use it only
    // while the library stays loaded.
    return &kApi;
}

// Stands in for the system's dwmapi.dll in the Wine run (loaded from the program's folder with
// WINEDLLOVERRIDES=dwmapi=n): records the window attributes that are set and prints them as
// "dwmapi: attribute <n> value <v>" lines. A window cloaked by its program (attribute 13) reads back as
// cloaked (attribute 14), as the system answers; Wine itself shows it all the same.
#include <windows.h>

#include <cstdio>

namespace {
constexpr DWORD kCloak = 13;
constexpr DWORD kCloaked = 14;
constexpr DWORD kCloakedByApp = 1;
int g_calls = 0;
DWORD g_lastAttribute = 0;
int g_lastValue = -1;
HWND g_cloaked[64] = {};

bool isCloaked(HWND window)
{
    for (HWND w : g_cloaked)
        if (w && w == window)
            return true;
    return false;
}

void setCloaked(HWND window, bool cloak)
{
    for (HWND &w : g_cloaked) {
        if (!cloak && w == window)
            w = nullptr;
    }
    if (!cloak || isCloaked(window))
        return;
    for (HWND &w : g_cloaked) {
        if (!w) {
            w = window;
            return;
        }
    }
}
} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                                                                       DWORD size)
{
    ++g_calls;
    g_lastAttribute = attribute;
    g_lastValue = value && size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1;
    if (attribute == kCloak && g_lastValue >= 0)
        setCloaked(window, g_lastValue != 0);
    std::printf("dwmapi: attribute %lu value %d\n", attribute, g_lastValue);
    std::fflush(stdout);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value,
                                                                       DWORD size)
{
    if (attribute != kCloaked || !value || size != sizeof(DWORD))
        return E_INVALIDARG;
    *static_cast<DWORD *>(value) = isCloaked(window) ? kCloakedByApp : 0;
    return S_OK;
}

// For tests in the same process: how many attributes were set, and the last one.
extern "C" __declspec(dllexport) int pelomar_dwm_record(DWORD *attribute, int *value)
{
    *attribute = g_lastAttribute;
    *value = g_lastValue;
    return g_calls;
}

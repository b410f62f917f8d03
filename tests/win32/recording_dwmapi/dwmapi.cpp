// Stands in for the system's dwmapi.dll in the Wine run (loaded from the program's folder with
// WINEDLLOVERRIDES=dwmapi=n): records the window attributes that are set and prints them as
// "dwmapi: attribute <n> value <v>" lines.
#include <windows.h>

#include <cstdio>

namespace {
int g_calls = 0;
DWORD g_lastAttribute = 0;
int g_lastValue = -1;
} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value,
                                                                       DWORD size)
{
    ++g_calls;
    g_lastAttribute = attribute;
    g_lastValue = value && size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1;
    std::printf("dwmapi: attribute %lu value %d\n", attribute, g_lastValue);
    std::fflush(stdout);
    return S_OK;
}

// For tests in the same process: how many attributes were set, and the last one.
extern "C" __declspec(dllexport) int pelomar_dwm_record(DWORD *attribute, int *value)
{
    *attribute = g_lastAttribute;
    *value = g_lastValue;
    return g_calls;
}

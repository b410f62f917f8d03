// The Windows program: loads data\app.so beside itself, opens the window "pelomar" with the engine's view
// and runs the message loop.
#include "../engine_library.h"
#include "../host_window.h"
#include "win32_text.h"
#include "win32_window.h"

#include <windows.h>

#include <objbase.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// A console of its own when started under a debugger without one; true when the standard streams were reopened.
bool OpenDebugConsole()
{
    if (!AllocConsole())
        return false;
    FILE *stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    return true;
}

// COM for the main thread, a single-threaded apartment, released on every way out of the program.
class ComApartment
{
public:
    ComApartment()
        : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    {
    }
    ~ComApartment()
    {
        if (m_initialised)
            CoUninitialize();
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialised;
};

// The folder of the program's own file, in UTF-8; empty when it cannot be told.
std::string programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    path.resize(separator);
    return WideToUtf8(path.c_str());
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // A console started us: our output goes there. Under a debugger without one: a new console.
    bool reopenedStreams = false;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        reopenedStreams = OpenDebugConsole();

    const ComApartment com;

    // The engine's files resolve against the program's folder, wherever the program was started from.
    const std::string folder = programFolder();
    if (folder.empty())
        return 1;
    EngineSettings settings = engineSettingsFor(folder, CollectArguments(), '\\');

    EngineLibrary library;
    if (!library.load(settings.appLibraryPath)) {
        std::fprintf(stderr, "pelomar: %s\n", library.error().c_str());
        return 1;
    }
    const PelomarEngineApi &api = *library.api();
    if (reopenedStreams && api.resync_output_streams)
        api.resync_output_streams();
    api.process_init();

    // A second start hands its links to the running instance and ends.
    std::vector<const char *> argv;
    for (const auto &a : settings.arguments)
        argv.push_back(a.c_str());
    switch (api.take_links(static_cast<int>(argv.size()), argv.data())) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        break;
    }

    Win32Platform platform(api);
    return runHost(platform, api, std::move(settings));
}

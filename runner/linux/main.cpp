// The program: loads data/app.so beside itself, opens the window "pelomar" with the engine's view and runs
// the event loop.
#include "../engine_library.h"
#include "../host_window.h"
#include "qt_window_platform.h"

#include <QGuiApplication>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string programDir(const char *argv0)
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, size_t(n)) : std::string(argv0 ? argv0 : "");
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    EngineSettings settings = engineSettingsFor(programDir(argc > 0 ? argv[0] : nullptr), std::move(arguments));

    EngineLibrary library;
    if (!library.load(settings.appLibraryPath)) {
        std::fprintf(stderr, "pelomar: %s\n", library.error().c_str());
        return 1;
    }
    library.api()->process_init();

    QGuiApplication app(argc, argv);
    // A second start hands its links to the running instance and ends.
    switch (library.api()->take_links(argc - 1, argv + 1)) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        break;
    }
    QtWindowPlatform platform;
    return runHost(platform, *library.api(), std::move(settings));
}

// Loads the application library given as the argument and asks it for a plugin registrar without a running
// engine. A process of its own: the tests link the application's code statically, the library has its own copy.
#include "engine_library.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    EngineLibrary library;
    if (!library.load(argv[1])) {
        std::fprintf(stderr, "%s\n", library.error().c_str());
        return 2;
    }
    return library.api()->plugin_registrar(nullptr, "webview") ? 1 : 0;
}

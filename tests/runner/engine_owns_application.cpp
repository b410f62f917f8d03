// The real data/app.so in a host that makes no application object and links no Qt: the engine makes the
// application object and owns it (take_links keeps it for engine_create, deletes it when the start ends
// there; engine_destroy deletes it), and refuses a top-level view, which such a host could not show.
// Qt's own pointer to the application object is read through the Qt library that app.so loaded; the
// host's loop is the GLib main loop, Qt's event dispatcher on Linux.
#include "engine_library.h"
#include "host_window.h"

#include <dlfcn.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

#define CHECK(cond)                                                                                            \
    do {                                                                                                       \
        if (!(cond)) {                                                                                         \
            std::fprintf(stderr, "FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond);                               \
            ++g_failures;                                                                                      \
        }                                                                                                      \
    } while (0)

// QCoreApplication::self, the application object Qt knows of.
void *applicationObject()
{
    void *core = dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!core)
        return nullptr;
    auto **self = static_cast<void **>(dlsym(core, "_ZN16QCoreApplication4selfE"));
    dlclose(core);
    return self ? *self : nullptr;
}

bool qtLoaded()
{
    void *core = dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (core)
        dlclose(core);
    return core != nullptr;
}

int run(const char *self, const std::vector<const char *> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv{const_cast<char *>(self)};
        for (const char *a : args)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    // The running instance answers from the host's loop meanwhile.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // A home and runtime folder of the test's own (the instance's socket and the data go there); a later
    // start inherits them.
    std::string home;
    if (!std::getenv("PELOMAR_TEST_HOME")) {
        char pattern[] = "/tmp/pelomar-engine-app-XXXXXX";
        if (!mkdtemp(pattern))
            return 1;
        home = pattern;
        const std::string runtime = home + "/run";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("PELOMAR_TEST_HOME", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    EngineLibrary library;
    if (!library.load(PELOMAR_APP_LIBRARY)) {
        std::fprintf(stderr, "%s\n", library.error().c_str());
        return 1;
    }
    const PelomarEngineApi &api = *library.api();
    CHECK(qtLoaded());
    api.process_init();

    if (argc > 1 && std::string(argv[1]) == "--second") {
        // A later start: its links go to the running instance, and the application object made for that
        // goes again before the start ends.
        const char *links[] = {"pelomar://open#/tabs"};
        CHECK(api.take_links(1, links) == 1);
        CHECK(!applicationObject());
        return g_failures ? 1 : 0;
    }

    CHECK(!applicationObject());
    const char *none[] = {nullptr};
    CHECK(api.take_links(0, none) == 0);
    void *made = applicationObject();
    CHECK(made);

    const EngineSettings s = engineSettingsFor(PELOMAR_PROGRAM_DIR, {});
    const char *arguments[] = {"a"};
    const PelomarEngineSettings settings{s.assetsPath.c_str(), s.icuDataPath.c_str(), s.appLibraryPath.c_str(), 1,
                                         arguments};
    PelomarEngine *engine = api.engine_create(&settings);
    CHECK(engine);
    CHECK(applicationObject() == made); // the one take_links made, kept

    // A top-level view means nothing to this host.
    CHECK(!api.view_create(engine, nullptr, 640, 480));

    // This one is the running instance: a later start hands its link over.
    CHECK(run(argv[0], {"--second"}) == 0);

    api.engine_destroy(engine);
    CHECK(!applicationObject());

    // Made again by the next engine, with nothing of the last one left.
    engine = api.engine_create(&settings);
    CHECK(engine);
    CHECK(applicationObject());
    api.engine_destroy(engine);
    CHECK(!applicationObject());

    std::filesystem::remove_all(home);
    std::printf("engine owns application: %s\n", g_failures ? "FAILED" : "passed");
    return g_failures ? 1 : 0;
}

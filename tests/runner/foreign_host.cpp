// A host of data/app.so that is not a Qt program, as the Windows program is one: it links no Qt, makes a
// plain X11 window titled "pelomar", hands its id to the engine and runs the GLib main loop, which is the
// event dispatcher of Qt on Linux (as the thread's message queue is on Windows). It follows the Windows
// program's steps: links handed over first, the window created unseen (unmapped), the engine and its view
// in the window, the window shown, the first frame awaited, the view fitted to the window on every resize,
// the view and the engine torn down before the window goes when the window is closed.
// What it sees goes to standard output as "host: ..." lines; the e2e journey foreign_host reads them.
#include "engine_library.h"
#include "host_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The window's own ground, which nothing of the application draws: where it shows, the view does not.
constexpr unsigned long kHostGround = 0xff00ff;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Host
{
    const PelomarEngineApi *api = nullptr;
    Display *display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    PelomarEngine *engine = nullptr;
    PelomarView *view = nullptr;
    GMainLoop *loop = nullptr;
    int width = kWidth;
    int height = kHeight;
};

void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("host: ", stdout);
    std::vprintf(format, args);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    va_end(args);
}

Window viewWindow(const Host &host)
{
    return host.view ? Window(reinterpret_cast<uintptr_t>(host.api->view_native_window(host.view))) : 0;
}

// The pixels of the window (with what its children drew) that are still the window's own ground.
double groundShare(const Host &host)
{
    XImage *image = XGetImage(host.display, host.window, 0, 0, unsigned(host.width), unsigned(host.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long ground = 0;
    for (int y = 0; y < host.height; ++y)
        for (int x = 0; x < host.width; ++x)
            ground += (XGetPixel(image, x, y) & 0xffffff) == kHostGround;
    XDestroyImage(image);
    return double(ground) / (double(host.width) * host.height);
}

void reportTree(const Host &host)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(host.display, host.window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        XGetWindowAttributes(host.display, children[i], &a);
        say("child 0x%lx %dx%d+%d+%d viewable %d view %d", children[i], a.width, a.height, a.x, a.y,
            a.map_state == IsViewable ? 1 : 0, children[i] == viewWindow(host) ? 1 : 0);
    }
    if (children)
        XFree(children);
}

void firstFrame(void *user)
{
    auto *host = static_cast<Host *>(user);
    XSync(host->display, False);
    say("first frame, ground showing %.4f", groundShare(*host));
    reportTree(*host);
    // The keyboard to the view, as the Windows program gives its child the focus (now mapped, it can take it).
    if (const Window view = viewWindow(*host))
        XSetInputFocus(host->display, view, RevertToParent, CurrentTime);
    XFlush(host->display);
}

void closeWindow(Host &host)
{
    // The view goes while the window it lives in is still there; the window after it.
    if (host.view) {
        host.api->view_destroy(host.view);
        host.view = nullptr;
    }
    if (host.engine) {
        host.api->engine_destroy(host.engine);
        host.engine = nullptr;
    }
    XSync(host.display, False);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    XQueryTree(host.display, host.window, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    say("engine destroyed, children left %u", count);
    XDestroyWindow(host.display, host.window);
    XSync(host.display, False);
    host.window = 0;
    g_main_loop_quit(host.loop);
}

void handleEvents(Host &host)
{
    while (host.window && XPending(host.display)) {
        XEvent event;
        XNextEvent(host.display, &event);
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == host.deleteWindow) {
            say("close asked");
            closeWindow(host);
        } else if (event.type == ConfigureNotify && event.xconfigure.window == host.window) {
            if (event.xconfigure.width != host.width || event.xconfigure.height != host.height) {
                host.width = event.xconfigure.width;
                host.height = event.xconfigure.height;
                // As the Windows program moves its child over the client area on WM_SIZE.
                if (const Window view = viewWindow(host))
                    XResizeWindow(host.display, view, unsigned(host.width), unsigned(host.height));
                say("resized to %dx%d", host.width, host.height);
            }
        }
    }
    if (host.display)
        XFlush(host.display);
}

// The app asks to end: the window closes from the loop, as on a close from the window manager.
gboolean closeFromLoop(gpointer user)
{
    auto &host = *static_cast<Host *>(user);
    if (host.window)
        closeWindow(host);
    return G_SOURCE_REMOVE;
}

void closeRequested(void *user)
{
    say("close requested by the app");
    g_idle_add(&closeFromLoop, user);
}

gboolean onDisplay(GIOChannel *, GIOCondition, gpointer user)
{
    handleEvents(*static_cast<Host *>(user));
    return G_SOURCE_CONTINUE;
}

// Events read into Xlib's queue by a call that waited for a reply leave nothing on the socket to wake us.
gboolean onTick(gpointer user)
{
    handleEvents(*static_cast<Host *>(user));
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    EngineSettings settings = engineSettingsFor(PELOMAR_PROGRAM_DIR, arguments);
    EngineLibrary library;
    if (!library.load(settings.appLibraryPath)) {
        std::fprintf(stderr, "host: %s\n", library.error().c_str());
        return 1;
    }
    Host host;
    host.api = library.api();
    host.api->process_init();

    // A second start hands its links over before it opens anything.
    std::vector<const char *> argvUtf8;
    for (const auto &a : settings.arguments)
        argvUtf8.push_back(a.c_str());
    switch (host.api->take_links(int(argvUtf8.size()), argvUtf8.data())) {
    case 1:
        say("links handed over");
        return 0;
    case 2:
        return 1;
    default:
        break;
    }

    host.display = XOpenDisplay(nullptr);
    if (!host.display) {
        std::fputs("host: no display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(host.display);
    host.window = XCreateSimpleWindow(host.display, RootWindow(host.display, screen), 10, 10, kWidth, kHeight, 0, 0,
                                      kHostGround);
    XStoreName(host.display, host.window, "pelomar");
    host.deleteWindow = XInternAtom(host.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(host.display, host.window, &host.deleteWindow, 1);
    XSelectInput(host.display, host.window, StructureNotifyMask);
    XSync(host.display, False);

    std::vector<const char *> argvEngine = argvUtf8;
    const PelomarEngineSettings engineSettings{settings.assetsPath.c_str(), settings.icuDataPath.c_str(),
                                               settings.appLibraryPath.c_str(), int(argvEngine.size()),
                                               argvEngine.data()};
    host.engine = host.api->engine_create(&engineSettings);
    if (host.engine)
        host.view = host.api->view_create(host.engine, reinterpret_cast<void *>(uintptr_t(host.window)), kWidth,
                                          kHeight);
    if (!host.engine || !host.view) {
        std::fputs("Failed to create view controller.\n", stderr);
        if (host.engine)
            host.api->engine_destroy(host.engine);
        XDestroyWindow(host.display, host.window);
        XCloseDisplay(host.display);
        return 1;
    }
    say("view 0x%lx in window 0x%lx", viewWindow(host), host.window);
    host.api->view_set_close_request(host.view, &closeRequested, &host);

    host.loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel *channel = g_io_channel_unix_new(ConnectionNumber(host.display));
    const guint watch = g_io_add_watch(channel, G_IO_IN, &onDisplay, &host);
    const guint tick = g_timeout_add(50, &onTick, &host);

    // Shown before the frame is awaited: a child draws only while its parent is mapped.
    XMapWindow(host.display, host.window);
    XFlush(host.display);
    host.api->view_on_next_frame(host.view, &firstFrame, &host);
    host.api->view_force_redraw(host.view);

    g_main_loop_run(host.loop);

    g_source_remove(tick);
    g_source_remove(watch);
    g_io_channel_unref(channel);
    g_main_loop_unref(host.loop);
    XCloseDisplay(host.display);
    say("closed");
    return 0;
}

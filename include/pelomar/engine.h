/* The engine interface between the program and the application library (data/app.so).
 * The library exports one symbol, pelomar_engine_api, returning a table of plain functions. Nothing here throws.
 *
 * Two kinds of host use it:
 * - a Qt program (the Linux program) makes the application object itself and shows the view as its own
 *   top-level window (no parent window);
 * - a program that is not a Qt program (the Windows program, which links no Qt) makes no application object:
 *   the engine makes it and owns it, and the view is made as a child of the native window the host hands in.
 *   Qt's events then run from the host's loop: on Windows from the thread's message queue, on Linux from the
 *   thread's default GLib main context. */
#ifndef PELOMAR_ENGINE_H
#define PELOMAR_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  if defined(PELOMAR_ENGINE_BUILD)
#    define PELOMAR_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define PELOMAR_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define PELOMAR_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#define PELOMAR_ENGINE_API_VERSION 5
#define PELOMAR_ENGINE_API_SYMBOL "pelomar_engine_api"

typedef struct PelomarEngine PelomarEngine;
typedef struct PelomarView PelomarView;
typedef struct PelomarPluginRegistrar PelomarPluginRegistrar;
typedef void (*PelomarCallback)(void *user_data);

typedef struct PelomarEngineSettings {
    const char *assets_path;       /* the engine's asset folder */
    const char *icu_data_path;     /* ICU data file; may be absent when the system's ICU serves */
    const char *app_library_path;  /* the application library itself */
    int argc;                      /* entry-point arguments, UTF-8 */
    const char *const *argv;
} PelomarEngineSettings;

typedef struct PelomarEngineApi {
    int version; /* PELOMAR_ENGINE_API_VERSION */
    /* Process set-up that must happen before the program creates its application object. */
    void (*process_init)(void);
    /* Creates a running engine; NULL (with a line on standard error) on failure. When the program has made no
     * application object, the engine makes one with the entry-point arguments and owns it until
     * engine_destroy. */
    PelomarEngine *(*engine_create)(const PelomarEngineSettings *settings);
    /* Creates the engine's view; NULL (with a line on standard error) on failure. One view per engine.
     * parent NULL: the view is a top-level window of the program's own Qt windowing, width and height in the
     * view's own units; refused when the engine made the application object (such a host cannot show it).
     * parent a native window of the host (Win32: HWND, X11: window id): the view is made a child of it at its
     * client origin, width and height being the host's physical pixels (the engine takes them into the
     * view's units), and shown inside it; it draws once the host's window is shown. The host keeps its
     * window until view_destroy (or engine_destroy) has returned. */
    PelomarView *(*view_create)(PelomarEngine *engine, void *parent, int width, int height);
    /* The view's native window: its QWindow* for a top-level view, its own native window (Win32: HWND,
     * X11: window id) for a view made in a parent. */
    void *(*view_native_window)(PelomarView *view);
    /* Runs callback once after the view's next frame has been swapped to the screen (at the latest after 5 s,
     * with a warning). Qt draws only a window that is shown, and a child only while its parent is: the
     * program shows its window (unseen, when it must not be seen yet) before it waits for the frame. A
     * top-level view that is not shown: once its scene is loaded. */
    void (*view_on_next_frame)(PelomarView *view, PelomarCallback callback, void *user_data);
    void (*view_force_redraw)(PelomarView *view);
    /* The registrar of a plugin's native half; NULL when the engine is not running. */
    PelomarPluginRegistrar *(*plugin_registrar)(PelomarEngine *engine, const char *plugin_name);
    /* Lets a plugin's native half answer messages on a channel named after the plugin. */
    void (*registrar_set_handler)(PelomarPluginRegistrar *registrar,
                                  const char *(*handler)(void *user_data, const char *message),
                                  void *user_data);
    /* Takes the view out of its parent and releases its native window; the host's window may go after it. */
    void (*view_destroy)(PelomarView *view);
    /* Destroys the view (when still there), shuts the application down and, when the engine made it, deletes
     * the application object. */
    void (*engine_destroy)(PelomarEngine *engine);
    /* Called before any window (and, by a Qt program, once its application object exists): hands the
     * program's links (its arguments, UTF-8) to an instance that runs already, or makes this one the running
     * instance. 0: go on; 1: a running instance took them, exit with 0; 2: an instance runs but did not
     * answer. When the program has made no application object, the engine makes it here (as engine_create
     * would, with these arguments) and keeps it for engine_create; on 1 and 2 it is deleted again. */
    int (*take_links)(int argc, const char *const *argv);
    /* Offers a message of the program's top-level window (Win32: HWND, message, WPARAM, LPARAM) to the engine:
     * 1 with *result set when the engine consumed it, 0 when it declines. */
    int (*view_offer_window_message)(PelomarView *view, void *window, unsigned message, uintptr_t wparam,
                                     intptr_t lparam, intptr_t *result);
    /* The system's set of fonts changed: the engine reloads it. */
    void (*engine_reload_system_fonts)(PelomarEngine *engine);
    /* The DPI of a monitor (Win32: HMONITOR); 0 when unknown. */
    unsigned (*monitor_dpi)(void *monitor);
    /* The program attached a console: the engine's output streams follow the process's standard streams. */
    void (*resync_output_streams)(void);
    /* Since version 5. A view made in a host's window: callback runs when the app asks to end (its leave
     * rule, a page that ends it), from the host's loop; the host then closes its window as its close button
     * would (and destroys the view and the engine from its loop, never inside the callback). NULL callback:
     * none. Ignored for a top-level view, whose program's own windowing closes it. */
    void (*view_set_close_request)(PelomarView *view, PelomarCallback callback, void *user_data);
} PelomarEngineApi;

typedef const PelomarEngineApi *(*PelomarEngineApiFunction)(void);

PELOMAR_ENGINE_EXPORT const PelomarEngineApi *pelomar_engine_api(void);

#ifdef __cplusplus
}
#endif

#endif

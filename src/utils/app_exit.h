#pragma once

// Leaving the app. Every way out (the double-back rule, a page that closes the app) asks for it here:
// the top-level windows are closed as a user would close them, so that the program's close path and with
// it the application's one shut-down path run. Without a window the event loop is asked to end, which
// runs the same shut-down path.
namespace AppExit {
// Returns at once; the windows close from the event loop.
void request();
} // namespace AppExit

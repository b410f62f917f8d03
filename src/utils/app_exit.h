#pragma once

#include <QObject>

#include <functional>

// Leaving the app. Every way out (the double-back rule, a page that closes the app) asks for it here:
// the top-level windows are closed as a user would close them, so that the program's close path and with
// it the application's one shut-down path run. Without a window the event loop is asked to end, which
// runs the same shut-down path.
namespace AppExit {
// Returns at once; the windows close from the event loop.
void request();

// The app's view lives in a window of a host that is not a Qt program: that host closes its window (and
// with it the app) when asked, as no event loop of Qt's runs to be ended. A child of the application
// object, which owns it; while one is there, request() asks it instead of closing windows.
class HostClose : public QObject
{
    Q_OBJECT
public:
    HostClose(std::function<void()> close, QObject *application);
    void close() const { m_close(); }

private:
    std::function<void()> m_close;
};
} // namespace AppExit

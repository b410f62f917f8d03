#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The termination signals of a desktop session (SIGTERM at logout, SIGINT from Ctrl+C in a terminal, SIGHUP
// when the terminal goes) turned into a call of `onSignal` on this object's thread, from the event loop, so
// that the app leaves through its usual way out. While one instance exists the signals no longer end the
// process at once; the default handling comes back when it goes. Does nothing where there are no such
// signals.
class ExitSignals : public QObject
{
    Q_OBJECT

public:
    explicit ExitSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~ExitSignals() override;

    // Whether the handlers are installed (only one instance installs them).
    bool isActive() const { return m_active; }

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};

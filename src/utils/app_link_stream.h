#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// The links that the operating system hands over to the app (app links and files to import), in the
// order they arrive. Links that arrive before anyone listens are kept and handed to the first listener.
// The listener gets them one per turn of the event loop, so that a flood of links never holds the window;
// at most kMaxQueued wait at a time, and the rest are dropped (with one line in the log).
class QTimer;

class AppLinkStream : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxQueued = 100;

    explicit AppLinkStream(QObject *parent);

    // The stream of the whole run.
    static AppLinkStream *instance();

    // From the platform: one handed-over link. Empty links are dropped.
    void deliver(const QString &link);
    // Every link from now on, and those kept so far, go to `handler`; the listener ends with `context`.
    void listen(QObject *context, std::function<void(const QString &)> handler);

    int queued() const { return int(m_pending.size()); }
    // While paused, links wait (within the bound) and none is passed on.
    void setPaused(bool paused);

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void scheduleNext();
    void passNext();

    QStringList m_pending;
    bool m_listening = false;
    bool m_paused = false;
    QTimer *m_next = nullptr; // a zero timer fires once per turn of the event loop
    int m_dropped = 0;
};

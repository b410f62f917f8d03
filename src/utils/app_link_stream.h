#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// The links that the operating system hands over to the app (app links and files to import), in the
// order they arrive. Links that arrive before anyone listens are kept and handed to the first listener.
class AppLinkStream : public QObject
{
    Q_OBJECT

public:
    explicit AppLinkStream(QObject *parent);

    // The stream of the whole run.
    static AppLinkStream *instance();

    // From the platform: one handed-over link. Empty links are dropped.
    void deliver(const QString &link);
    // Every link from now on, and those kept so far, go to `handler`; the listener ends with `context`.
    void listen(QObject *context, std::function<void(const QString &)> handler);

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    QStringList m_pending;
    bool m_listening = false;
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running app per user and data folder. A later start hands its links to the running instance over a
// local socket in a folder that only the user can enter (and, where the platform tells, only from a process
// of the same user) and ends; the running instance passes them on as handed-over links.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        First,     // no instance runs: this one listens for later starts
        HandedOver, // a running instance took the links: end this start (exit code 0)
        Failed,    // an instance runs but did not answer: end this start (exit code 1)
        TooLong,   // an instance runs, but the links are too long to hand over (said on standard error): exit 1
    };

    static constexpr qsizetype kMaxMessage = 64 * 1024;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket for the current user and documents folder; empty when no private folder can be had.
    static QString socketPath();
    // The folder for the socket: the user's runtime folder, else a folder of the user's own in the temporary
    // folder. Empty unless it is a real folder (not a link) owned by the user that no one else may enter.
    static QString privateFolder();

    // The links among a program's arguments: URIs as they stand, paths of files as file links (a relative
    // path against workingDir). Options and texts with line breaks are left out.
    static QStringList linksFromArguments(const QStringList &arguments, const QString &workingDir);

    // Sends links (possibly none: the running instance comes to the front) to the instance at path.
    // Returns HandedOver when it confirmed them, First when none listens there, Failed when one is there
    // but did not answer within timeoutMs, TooLong (nothing sent) when the message would pass kMaxMessage.
    static Start handOver(const QString &path, const QStringList &links, int timeoutMs = 3000);

    // Becomes the running instance: takes the lock beside path (path + ".lock"), which it holds until it is
    // deleted (the system lets go of it when the process ends, however it ends), then listens at path,
    // replacing a socket left behind. False when another process holds the lock (lockBusy()) or
    // listening fails.
    bool listen(const QString &path);
    bool lockBusy() const { return m_lockBusy; }
    // No more hand-overs are taken (the app is closing, or waits for its saves to close); the lock stays
    // held, so later starts wait for this one to end. resumeListening() takes them again.
    void stopListening();
    void resumeListening();

    // The start-up of a program: hands over to a running instance or becomes it. Of any number of starts
    // at once exactly one becomes it (the lock decides); the others hand over to it once it listens, also
    // while the one before is still closing. For the first instance its own links and those of later
    // starts go to the app's link stream.
    // The wait covers a running instance that closes after its saves (at most 15 s) and its shut-down.
    static Start claim(const QStringList &arguments, const QString &workingDir, int waitMs = 30000);

Q_SIGNALS:
    void linksReceived(const QStringList &links);
    // A later start without links.
    void activationRequested();

private:
    void accept();
    void read(QLocalSocket *socket);

    bool takeLock(const QString &lockPath);

    QLocalServer *m_server = nullptr;
    QString m_path;
    bool m_lockBusy = false;
#ifdef Q_OS_UNIX
    int m_lockFd = -1;
#else
    std::unique_ptr<QLockFile> m_lockFile;
#endif
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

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

    // Becomes the running instance: listens at path (replacing a dead socket). False when that fails.
    bool listen(const QString &path);

    // The start-up of a program: hands over to a running instance or becomes it. For the first instance
    // its own links and those of later starts go to the app's link stream.
    static Start claim(const QStringList &arguments, const QString &workingDir);

Q_SIGNALS:
    void linksReceived(const QStringList &links);
    // A later start without links.
    void activationRequested();

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};

#include "app/routes/single_instance.h"

#include "utils/app_link_stream.h"
#include "utils/app_paths.h"
#include "utils/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kGreeting = QByteArrayLiteral("pelomar-links 1\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr int kReadTimeoutMs = 5000;

#ifdef Q_OS_UNIX
// A folder of our own: a real folder, owned by this user, closed to everyone else.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st;
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Whether the process at the other end of a connection runs as this user.
bool peerIsThisUser(qintptr fd)
{
#ifdef SO_PEERCRED
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(fd), &uid, &gid) != 0)
        return false;
    return uid == getuid();
#endif
}
#endif

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
#ifdef Q_OS_UNIX
    if (m_lockFd >= 0)
        ::close(m_lockFd);
#endif
}

bool SingleInstance::takeLock(const QString &lockPath)
{
    m_lockBusy = false;
#ifdef Q_OS_UNIX
    if (m_lockFd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lockBusy = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
#else
    if (m_lockFile)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_lockBusy = lock->error() == QLockFile::LockFailedError;
        return false;
    }
    m_lockFile = std::move(lock);
    return true;
#endif
}

void SingleInstance::stopListening()
{
    delete m_server;
    m_server = nullptr;
}

void SingleInstance::resumeListening()
{
    if (!m_server && !m_path.isEmpty() && !listen(m_path))
        qWarning("the app no longer takes the links of later starts: %s cannot be listened at",
                 qUtf8Printable(m_path));
}

QString SingleInstance::privateFolder()
{
#ifdef Q_OS_UNIX
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QString::fromLocal8Bit(runtime);
    const QByteArray own = QFile::encodeName(QDir::tempPath() + QStringLiteral("/pelomar-%1").arg(getuid()));
    if (mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
#else
    // Named pipes: the server restricts its pipe to this user.
    return QDir::tempPath();
#endif
}

QString SingleInstance::socketPath()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(QDir::cleanPath(AppPaths::current().documents()).toUtf8(),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
#ifdef Q_OS_UNIX
    return folder + QStringLiteral("/pelomar-") + QString::fromLatin1(key) + QStringLiteral(".sock");
#else
    return QStringLiteral("pelomar-") + QString::fromLatin1(key);
#endif
}

QStringList SingleInstance::linksFromArguments(const QStringList &arguments, const QString &workingDir)
{
    QStringList links;
    for (const QString &arg : arguments) {
        if (arg.isEmpty() || arg.startsWith(QLatin1Char('-')) || arg.contains(QLatin1Char('\n'))
            || arg.contains(QLatin1Char('\r')))
            continue;
        const qsizetype colon = arg.indexOf(QLatin1Char(':'));
        const qsizetype slash = arg.indexOf(QLatin1Char('/'));
        // A scheme comes before any slash and has more than one letter (C:\ is a drive, not a scheme).
        const bool uri = colon > 1 && (slash < 0 || colon < slash);
        if (uri) {
            links << arg;
            continue;
        }
        const QString path = QDir::isAbsolutePath(arg) ? arg : QDir(workingDir).filePath(arg);
        links << QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded);
    }
    return links;
}

SingleInstance::Start SingleInstance::handOver(const QString &path, const QStringList &links, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return Start::First;
    QByteArray message = kGreeting;
    for (const QString &link : links) {
        message += link.toUtf8();
        message += '\n';
    }
    message += '\n';
    if (message.size() > kMaxMessage) {
        std::fputs("pelomar: the links are too long to hand over\n", stderr);
        return Start::TooLong;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return Start::Failed;
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return Start::Failed;
        answer += socket.readAll();
    }
    return answer.startsWith(kAnswer) ? Start::HandedOver : Start::Failed;
}

bool SingleInstance::listen(const QString &path)
{
    if (!takeLock(path + QStringLiteral(".lock")))
        return false;
    m_path = path;
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (m_server->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // A socket is there but nobody answers at it: a crashed instance left it behind.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(path);
        if (!m_server->listen(path))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
#ifdef Q_OS_UNIX
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
#endif
        socket->setReadBufferSize(kMaxMessage);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A start that connects and says nothing is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    QByteArray buffer = socket->property("pelomarBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxMessage || (buffer.size() >= kGreeting.size() && !buffer.startsWith(kGreeting))
        || (buffer.size() < kGreeting.size() && !kGreeting.startsWith(buffer))) {
        socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf("\n\n", kGreeting.size() - 1);
    if (end < 0) {
        socket->setProperty("pelomarBuffer", buffer);
        return;
    }
    QStringList links;
    const QByteArray body = buffer.mid(kGreeting.size(), end + 1 - kGreeting.size());
    for (const QByteArray &line : body.split('\n')) {
        if (!line.isEmpty())
            links << QString::fromUtf8(line);
    }
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    if (links.isEmpty())
        Q_EMIT activationRequested();
    else
        Q_EMIT linksReceived(links);
}

SingleInstance::Start SingleInstance::claim(const QStringList &arguments, const QString &workingDir, int waitMs)
{
    const QStringList links = linksFromArguments(arguments, workingDir);
    const QString path = socketPath();
    if (!path.isEmpty()) {
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            // A running instance still starting answers once its event loop runs.
            const Start s = handOver(path, links, 10000);
            if (s != Start::First) {
                Registry::global().remove<SingleInstance>();
                return s;
            }
            SingleInstance *instance =
                Registry::global().findOrPut<SingleInstance>([] { return new SingleInstance; });
            if (!instance->listen(path)) {
                if (!instance->lockBusy())
                    break; // neither lock nor socket can be had here: run on its own
                // Another start holds the lock: it listens in a moment, or it is closing.
                if (deadline.hasExpired()) {
                    Registry::global().remove<SingleInstance>();
                    return Start::Failed;
                }
                QThread::msleep(20);
                continue;
            }
            connect(instance, &SingleInstance::linksReceived, instance, [](const QStringList &received) {
                for (const QString &link : received)
                    AppLinkStream::instance()->deliver(link);
            });
            connect(instance, &SingleInstance::activationRequested, instance, [] {
                for (QWindow *w : QGuiApplication::topLevelWindows()) {
                    if (w->isVisible() && !w->parent()) {
                        w->raise();
                        w->requestActivate();
                    }
                }
            });
            break;
        }
    }
    for (const QString &link : links)
        AppLinkStream::instance()->deliver(link);
    return Start::First;
}

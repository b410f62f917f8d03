#include "test_http_server.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

constexpr int kMaxRequestHead = 64 * 1024;

} // namespace

TestHttpServer::Reply TestHttpServer::ok(const QByteArray &body, const QByteArray &contentType)
{
    Reply r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

TestHttpServer::Reply TestHttpServer::status(int code, const QByteArray &body)
{
    Reply r;
    r.status = code;
    r.body = body;
    return r;
}

TestHttpServer::Reply TestHttpServer::stall()
{
    Reply r;
    r.mode = Mode::Stall;
    return r;
}

TestHttpServer::Reply TestHttpServer::cut(const QByteArray &body)
{
    Reply r;
    r.body = body;
    r.mode = Mode::Cut;
    return r;
}

TestHttpServer::Reply TestHttpServer::split(const QByteArray &body, int delayMs)
{
    Reply r;
    r.body = body;
    r.mode = Mode::Split;
    r.splitDelayMs = delayMs;
    return r;
}

TestHttpServer::Reply TestHttpServer::endless(const QByteArray &chunk)
{
    Reply r;
    r.body = chunk;
    r.mode = Mode::Endless;
    return r;
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_default = status(404, "no reply set");
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer() = default;

bool TestHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::enqueue(const Reply &reply)
{
    m_queue.push_back(reply);
}

void TestHttpServer::setHandler(std::function<Reply(const QString &)> handler)
{
    m_handler = std::move(handler);
}

void TestHttpServer::setDefaultReply(const Reply &reply)
{
    m_default = reply;
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return requestCount() >= count;
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onReadyRead(QTcpSocket *socket)
{
    // One request per connection: every answer closes it.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxRequestHead)
            socket->abort();
        else
            socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("answered", true);
    socket->setProperty("buffer", QVariant());

    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const QString target = parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
    m_targets.append(target);
    emit requestReceived(target);
    answer(socket, nextReply(target));
}

TestHttpServer::Reply TestHttpServer::nextReply(const QString &target)
{
    if (!m_queue.empty()) {
        Reply r = m_queue.front();
        m_queue.pop_front();
        return r;
    }
    if (m_handler)
        return m_handler(target);
    return m_default;
}

void TestHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.mode == Mode::Stall)
        return; // the socket stays open until the client gives up or the server goes

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.mode != Mode::Endless)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";

    const qsizetype half = reply.body.size() / 2;
    switch (reply.mode) {
    case Mode::Normal:
        socket->write(head + reply.body);
        socket->disconnectFromHost();
        break;
    case Mode::Cut:
        socket->write(head + reply.body.left(half));
        socket->flush();
        socket->abort();
        break;
    case Mode::Split: {
        socket->write(head + reply.body.left(half));
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        const QByteArray rest = reply.body.mid(half);
        QTimer::singleShot(reply.splitDelayMs, this, [guard, rest] {
            if (!guard)
                return;
            guard->write(rest);
            guard->disconnectFromHost();
        });
        break;
    }
    case Mode::Endless: {
        socket->write(head);
        auto *pump = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        const QByteArray chunk = reply.body.isEmpty() ? QByteArray(4096, 'x') : reply.body;
        connect(pump, &QTimer::timeout, socket, [socket, pump, sent, chunk] {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                pump->stop();
                return;
            }
            if (*sent > (qint64(256) << 20)) {
                pump->stop();
                socket->disconnectFromHost();
                return;
            }
            while (socket->bytesToWrite() < (qint64(1) << 20)) {
                socket->write(chunk);
                *sent += chunk.size();
            }
        });
        pump->start(1);
        break;
    }
    case Mode::Stall:
        break;
    }
}

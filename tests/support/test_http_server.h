#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests. It records the target (path and query) of every
// request in arrival order and answers each one with a canned reply: fixture bytes with a status, no
// answer at all (stall), an answer cut off mid-body, an answer written in two pieces, or a body that never
// ends.
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Normal, // status line, headers and the whole body
        Stall,  // read the request and never answer
        Cut,    // headers announcing the whole body, half of it, then the connection is dropped
        Split,  // headers and half the body, then the rest after splitDelayMs
        Endless, // headers without a length, then the body again and again until the client gives up
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        Mode mode = Mode::Normal;
        int splitDelayMs = 50;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    static Reply ok(const QByteArray &body, const QByteArray &contentType = "text/plain");
    static Reply status(int code, const QByteArray &body = {});
    static Reply stall();
    static Reply cut(const QByteArray &body);
    static Reply split(const QByteArray &body, int delayMs = 50);
    // Sends chunk after chunk, never idle, until the client closes (or 256 MiB have gone).
    static Reply endless(const QByteArray &chunk);

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 on a free port; false when that fails.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseUrl() const;

    // Replies are taken from the queue first, then from the handler, then the default reply.
    void enqueue(const Reply &reply);
    void setHandler(std::function<Reply(const QString &target)> handler);
    void setDefaultReply(const Reply &reply);

    QStringList targets() const { return m_targets; }
    int requestCount() const { return int(m_targets.size()); }
    void clearTargets() { m_targets.clear(); }
    // Runs the event loop until at least count requests arrived or timeoutMs passed.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived(const QString &target);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);
    Reply nextReply(const QString &target);

    QTcpServer *m_server = nullptr;
    QStringList m_targets;
    std::deque<Reply> m_queue;
    std::function<Reply(const QString &)> m_handler;
    Reply m_default;
};

Q_DECLARE_METATYPE(TestHttpServer::Reply)

#include "common/https/reply_limit.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

// The part of the body Qt keeps before it is read here: the socket is not read further until then.
constexpr qint64 kReadBufferBytes = 64 * 1024;

class BodyReader : public QObject
{
public:
    BodyReader(QNetworkReply *reply, qint64 maxBytes) : QObject(reply), m_reply(reply), m_maxBytes(maxBytes)
    {
        setObjectName(QStringLiteral("pelomarBodyReader"));
    }

    void take()
    {
        if (!m_reply->isOpen())
            return;
        while (m_reply->bytesAvailable() > 0) {
            const qint64 room = m_maxBytes - m_body.size() + 1;
            m_body += m_reply->read(std::min(m_reply->bytesAvailable(), std::max<qint64>(room, 1)));
            if (m_body.size() > m_maxBytes) {
                m_body.clear();
                m_body.squeeze();
                if (m_reply->isRunning())
                    m_reply->abort();
                return;
            }
        }
    }

    QByteArray m_body;

private:
    QNetworkReply *m_reply;
    qint64 m_maxBytes;
};

BodyReader *readerOf(QNetworkReply *reply)
{
    return reply->findChild<BodyReader *>(QStringLiteral("pelomarBodyReader"), Qt::FindDirectChildrenOnly);
}

} // namespace

void ReplyLimit::apply(QNetworkReply *reply, qint64 maxBytes, int deadlineMs)
{
    reply->setReadBufferSize(std::min(kReadBufferBytes, maxBytes + 1));
    auto *reader = new BodyReader(reply, maxBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reader, [reply, maxBytes] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes && reply->isRunning())
            reply->abort();
    });
    QObject::connect(reply, &QIODevice::readyRead, reader, [reader] { reader->take(); });
    // The rest is read before the caller's finished handler, which was connected later.
    QObject::connect(reply, &QNetworkReply::finished, reader, [reader] { reader->take(); });
    QTimer::singleShot(deadlineMs, reader, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

QByteArray ReplyLimit::body(QNetworkReply *reply)
{
    BodyReader *reader = readerOf(reply);
    if (!reader)
        return reply->readAll();
    reader->take();
    return reader->m_body;
}

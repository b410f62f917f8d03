#include "common/richtext/rich_text_image_store.h"
#include "utils/future_utils.h"

#include "common/https/reply_limit.h"
#include "common/richtext/rich_text_document.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QImage readImage(QIODevice *device)
{
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > RichTextImageStore::maxSide || size.height() > RichTextImageStore::maxSide))
        reader.setScaledSize(size.scaled(RichTextImageStore::maxSide, RichTextImageStore::maxSide, Qt::KeepAspectRatio));
    return reader.read();
}

// Only a regular file is read, and only up to the size limit: a named pipe, a device or a socket would
// block the reading thread in open() or read() for good (and the program's exit waits for that thread).
QImage readFile(const QString &path)
{
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without blocking, then checked on the open file itself: a path swapped for a pipe between a
    // check and the open is refused too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > RichTextImageStore::maxBytes) {
        ::close(fd);
        return {};
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > RichTextImageStore::maxBytes)
        return {};
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
#endif
    if (file.size() > RichTextImageStore::maxBytes)
        return {};
    return readImage(&file);
}

QImage readBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readImage(&buffer);
}

} // namespace

RichTextImageStore::RichTextImageStore(QObject *parent)
    : QObject(parent)
{
}

RichTextImageStore::~RichTextImageStore() = default;

RichTextImageStore::State RichTextImageStore::request(const QString &source,
                                                      const RichTextLinks::ImageSource &resolved, QImage *image)
{
    using RichTextLinks::ImageSource;
    if (resolved.kind == ImageSource::Invalid)
        return State::Failed;
    const auto it = m_states.constFind(source);
    if (it != m_states.constEnd()) {
        if (*it == State::Ready)
            *image = m_images.value(source);
        return *it;
    }
    m_states.insert(source, State::Loading);
    if (resolved.kind == ImageSource::Web)
        loadWeb(source, resolved.url);
    else
        loadLocal(source, resolved.path);
    return State::Loading;
}

void RichTextImageStore::loadLocal(const QString &source, const QString &path)
{
    // Always from the event loop, also when the read is done before this returns: the caller (a document
    // laying itself out) sees the placeholder first and is not changed under its own call.
    FutureUtils::then(QtConcurrent::run(readFile, path), this, [this, source](const QImage &image) {
        QMetaObject::invokeMethod(this, [this, source, image] { decoded(source, image); }, Qt::QueuedConnection);
    });
}

void RichTextImageStore::loadWeb(const QString &source, const QUrl &url)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(idleTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    ReplyLimit::apply(reply, maxBytes, totalTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, source] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCInfo(lcRichText, "picture not loaded: %s", qPrintable(reply->errorString()));
            decoded(source, {});
            return;
        }
        FutureUtils::then(QtConcurrent::run(readBytes, ReplyLimit::body(reply)), this, [this, source](const QImage &image) {
            decoded(source, image);
        });
    });
}

void RichTextImageStore::decoded(const QString &source, const QImage &image)
{
    if (image.isNull() || m_bytes + image.sizeInBytes() > budgetBytes) {
        m_states.insert(source, State::Failed);
    } else {
        m_states.insert(source, State::Ready);
        m_images.insert(source, image);
        m_bytes += image.sizeInBytes();
    }
    Q_EMIT finished(source);
}

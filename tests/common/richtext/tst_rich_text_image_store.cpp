#include "common/richtext/rich_text_image_store.h"
#include "support/raw_http_sender.h"
#include "support/test_http_server.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Pictures at web addresses: a picture arrives decoded; a server that sends without end, while the view's
// thread is busy, is cut near the size limit and the picture fails instead of filling the memory. Local
// pictures: only regular files are read; a pipe or a device fails at once and leaves no thread behind.
class TstRichTextImageStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webPictureIsDecoded();
    void floodIsCutAtTheLimit();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
};

namespace {

RichTextLinks::ImageSource web(const QString &url)
{
    RichTextLinks::ImageSource source;
    source.kind = RichTextLinks::ImageSource::Web;
    source.url = QUrl(url);
    return source;
}

RichTextLinks::ImageSource file(const QString &path)
{
    RichTextLinks::ImageSource source;
    source.kind = RichTextLinks::ImageSource::File;
    source.path = path;
    return source;
}

RichTextImageStore::State waitFor(RichTextImageStore &store, const QString &source, QImage *image,
                                  int timeoutMs = 40000)
{
    const RichTextLinks::ImageSource resolved = source.startsWith(u'/') ? file(source) : web(source);
    QSignalSpy spy(&store, &RichTextImageStore::finished);
    RichTextImageStore::State state = store.request(source, resolved, image);
    if (state == RichTextImageStore::State::Loading) {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), timeoutMs); }();
        state = store.request(source, resolved, image);
    }
    return state;
}

} // namespace

void TstRichTextImageStore::webPictureIsDecoded()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));

    TestHttpServer server;
    QVERIFY(server.listen());
    server.setDefaultReply(TestHttpServer::ok(png, "image/png"));
    RichTextImageStore store;
    QImage image;
    const QString source = server.baseUrl() + u"/a.png"_qs;
    QCOMPARE(waitFor(store, source, &image), RichTextImageStore::State::Ready);
    QCOMPARE(image.size(), QSize(40, 30));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
}

void TstRichTextImageStore::floodIsCutAtTheLimit()
{
    RawHttpSender server(RawHttpSender::Mode::Flood);
    RichTextImageStore store;
    QImage image;
    const QString source = QString::fromStdString(server.baseUrl()) + u"/big.png"_qs;
    QCOMPARE(store.request(source, web(source), &image), RichTextImageStore::State::Loading);
    QTRY_VERIFY(server.connected());
    // The view is busy laying out: the network keeps the bytes coming meanwhile.
    QThread::msleep(500);
    QCOMPARE(waitFor(store, source, &image), RichTextImageStore::State::Failed);
    // The limit, the read buffer and what the sockets hold in between.
    QVERIFY2(server.sent() < RichTextImageStore::maxBytes + (qint64(16) << 20),
             qPrintable(QString::number(server.sent())));
}

void TstRichTextImageStore::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::newRow("picture file") << "file" << int(RichTextImageStore::State::Ready);
    QTest::newRow("link to a picture file") << "link" << int(RichTextImageStore::State::Ready);
    QTest::newRow("named pipe with no writer") << "fifo" << int(RichTextImageStore::State::Failed);
    QTest::newRow("link to a named pipe") << "fifo link" << int(RichTextImageStore::State::Failed);
    QTest::newRow("endless device") << "device" << int(RichTextImageStore::State::Failed);
    QTest::newRow("folder") << "folder" << int(RichTextImageStore::State::Failed);
    QTest::newRow("larger than the limit") << "large" << int(RichTextImageStore::State::Failed);
}

void TstRichTextImageStore::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picture = dir.filePath(u"p.png"_qs);
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    const QString fifo = dir.filePath(u"pipe.png"_qs);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString path;
    if (kind == u"file"_qs) {
        path = picture;
    } else if (kind == u"link"_qs) {
        path = dir.filePath(u"link.png"_qs);
        QVERIFY(QFile::link(picture, path));
    } else if (kind == u"fifo"_qs) {
        path = fifo;
    } else if (kind == u"fifo link"_qs) {
        path = dir.filePath(u"pipe-link.png"_qs);
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == u"device"_qs) {
        path = u"/dev/zero"_qs;
    } else if (kind == u"folder"_qs) {
        path = dir.path();
    } else {
        path = dir.filePath(u"large.png"_qs);
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(RichTextImageStore::maxBytes + 1));
    }
    RichTextImageStore store;
    QImage image;
    const auto got = waitFor(store, path, &image, 5000);
    // Whatever happened, no reading thread may stay blocked: the program's exit waits for them.
    const bool drained = QThreadPool::globalInstance()->waitForDone(3000);
    // Unblock a reader stuck in open() of the pipe, so that a failure here does not hang the test's exit.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    QThreadPool::globalInstance()->waitForDone(3000);
    QVERIFY(drained);
    QCOMPARE(int(got), state);
    if (state == int(RichTextImageStore::State::Ready))
        QCOMPARE(image.size(), QSize(20, 10));
}

QTEST_GUILESS_MAIN(TstRichTextImageStore)
#include "tst_rich_text_image_store.moc"

#include "common/richtext/rich_text_image_store.h"
#include "support/raw_http_sender.h"
#include "support/test_http_server.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// Pictures at web addresses: a picture arrives decoded; a server that sends without end, while the view's
// thread is busy, is cut near the size limit and the picture fails instead of filling the memory.
class TstRichTextImageStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webPictureIsDecoded();
    void floodIsCutAtTheLimit();
};

namespace {

RichTextLinks::ImageSource web(const QString &url)
{
    RichTextLinks::ImageSource source;
    source.kind = RichTextLinks::ImageSource::Web;
    source.url = QUrl(url);
    return source;
}

RichTextImageStore::State waitFor(RichTextImageStore &store, const QString &source, QImage *image)
{
    QSignalSpy spy(&store, &RichTextImageStore::finished);
    RichTextImageStore::State state = store.request(source, web(source), image);
    if (state == RichTextImageStore::State::Loading) {
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 40000); }();
        state = store.request(source, web(source), image);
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

QTEST_GUILESS_MAIN(TstRichTextImageStore)
#include "tst_rich_text_image_store.moc"

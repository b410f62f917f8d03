// Where links and pictures of rich texts lead, what a tapped link does, and how embeds are drawn.

#include "app/routes/app_navigator.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_embed_handler.h"
#include "common/richtext/rich_text_link_router.h"
#include "common/richtext/rich_text_links.h"
#include "common/langs/langs.h"
#include "common/web/web_view_page.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include "support/wait_for_future.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using RichTextLinks::ImageSource;
using RichTextLinks::LinkKind;

// Records what would have gone to the desktop's URL handlers.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Filled only through open() and emptied by init(), so an entry seen in a case was put there
    // by that case.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "open", so it has to stay a
    // slot that takes one QUrl; renaming it breaks the handlers without a compile error.
    void open(const QUrl &url) { opened.append(url); }
};

// Qt Test runs the private slots: initTestCase() once, then init() before each case and each data
// row, and cleanupTestCase() at the end. A slot ending in _data fills the rows for the slot of the
// same name without that ending. The asset folder and the URL sink are shared by the whole run,
// while the overlay is new for each row.
class TestRichTextLinks : public QObject
{
    Q_OBJECT

private:
    // Holds the asset folder and, next to it, outside.png; the folder and its content are deleted
    // together with this object.
    QTemporaryDir m_dir;
    // A subfolder rather than the temporary folder itself, so that "assets/../outside.png" points
    // to a file that really exists outside the assets.
    QString m_assets;
    UrlSink m_sink;
    // Owned here, while HudModel::setCurrent() is given only the raw pointer; cleanupTestCase()
    // therefore resets the current one to null before this member is destroyed.
    std::unique_ptr<HudModel> m_hud;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_assets = m_dir.filePath("assets");
        QVERIFY(QDir().mkpath(m_assets + "/images"));
        // embedLooks() relies on this 2:1 size when it computes the scaled picture.
        QImage red(400, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_assets + "/images/red.png"));
        QVERIFY(red.save(m_dir.filePath("outside.png")));
        // By its name this picture lies inside the asset folder, but the link leads to
        // outside.png, so a check of the path text alone would accept it.
        QVERIFY(QFile::link(m_dir.filePath("outside.png"), m_assets + "/images/escape.png"));
        // Schemes that must never open are caught too: without a handler, a stray openUrl() would
        // start a real program on the desktop and the checks on the sink would not notice.
        // cleanupTestCase() has to name the same schemes.
        for (const char *scheme : {"http", "https", "file", "javascript", "data", "mailto", "ftp", "pelomar"})
            QDesktopServices::setUrlHandler(scheme, &m_sink, "open");
    }

    // The handlers point to m_sink, so they are taken off before the test object and its sink go
    // away.
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "data", "mailto", "ftp", "pelomar"})
            QDesktopServices::unsetUrlHandler(scheme);
        HudModel::setCurrent(nullptr);
    }

    void init()
    {
        // A fresh overlay: no toast of an earlier case.
        QCoreApplication::processEvents();
        // Events left over from the previous case were delivered just above, while the old overlay
        // still existed, so they cannot put a toast on this new one.
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        m_sink.opened.clear();
    }

    // Every http(s) link goes to the web page: opened as the address a browser makes of it, or refused
    // there with "linkInvalid" when it stays malformed (never dropped silently).
    void linkSchemes_data()
    {
        // An empty "opens" means that no page may be pushed; for a web link it also means that the
        // "linkInvalid" toast is expected.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("opens");
        const int none = int(LinkKind::None), web = int(LinkKind::Web), stock = int(LinkKind::Stock);
        QTest::newRow("https") << "https://example.com/a?b=1" << true << web << "https://example.com/a?b=1";
        // Scheme and host are compared without regard to case and come out in lower case; the path
        // is kept as written.
        QTest::newRow("scheme in capitals") << "HTTPS://EXAMPLE.COM/x" << true << web << "https://example.com/x";
        QTest::newRow("blanks around") << "  http://a.b/c  " << true << web << "http://a.b/c";
        QTest::newRow("space in the path") << "https://a.b/x y" << true << web << "https://a.b/x%20y";
        // This row and the next two are still web links that can be tapped: being malformed shows
        // up only at the tap, as a toast.
        QTest::newRow("no host") << "http://" << true << web << "";
        QTest::newRow("space in the host") << "https://exa mple.com" << true << web << "";
        QTest::newRow("broken escape") << "https://a.b/%zz" << true << web << "";
        QTest::newRow("stock link") << "pelomar://stock/sh600000" << true << stock << "";
        // The scheme alone makes a link tappable, in capitals too, but the stock prefix is matched
        // exactly, so this one can be tapped and leads nowhere.
        QTest::newRow("stock prefix in capitals") << "PELOMAR://stock/sh600000" << true << none << "";
        QTest::newRow("other app link") << "pelomar://settings" << true << none << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << none << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << none << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << none << "";
        QTest::newRow("mailto") << "mailto:a@b.c" << false << none << "";
        QTest::newRow("ftp") << "ftp://a.b/x" << false << none << "";
        QTest::newRow("no scheme") << "www.example.com" << false << none << "";
        QTest::newRow("empty") << "" << false << none << "";
    }

    void linkSchemes()
    {
        QFETCH(QString, link);
        QFETCH(bool, tappable);
        QFETCH(int, kind);
        QFETCH(QString, opens);
        QCOMPARE(RichTextLinks::isTappable(link), tappable);
        QCOMPARE(int(RichTextLinks::kindOf(link)), kind);
        // Only web links open, in the in-app web page and only as checked addresses; none reaches the
        // desktop.
        RichTextLinkRouter router;
        // Answers at once that no stock was found, so the stock row needs no database.
        router.setStockLookup([](const QString &) { return QtFuture::makeReadyFuture(std::optional<StockItem>()); });
        AppNavigator *navigator = AppNavigator::instance();
        // The navigator is shared and pages pushed by earlier rows are not popped here, so only
        // the change in depth says something about this row.
        const int depth = navigator->depth();
        router.handleLinkTap(link);
        QVERIFY(m_sink.opened.isEmpty());
        if (!opens.isEmpty()) {
            QCOMPARE(navigator->depth(), depth + 1);
            auto *page = qobject_cast<WebViewPage *>(navigator->currentController());
            QVERIFY(page);
            QCOMPARE(page->initialUrl(), QUrl(opens));
            QVERIFY(!m_hud->toastVisible());
        } else {
            QCOMPARE(navigator->depth(), depth);
            // The toast text is checked for web links only: a stock link that finds no stock has a
            // message of its own, which stockLinks() covers.
            if (kind == int(LinkKind::Web))
                QCOMPARE(m_hud->toastText(), Langs::text(u"linkInvalid"));
        }
    }

    void pictureSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("where"); // path below the temporary folder, or the address
        const int invalid = ImageSource::Invalid, asset = ImageSource::Asset, file = ImageSource::File,
                  web = ImageSource::Web;
        QTest::newRow("asset") << "assets/images/red.png" << asset << "assets/images/red.png";
        QTest::newRow("asset with a dot segment") << "assets/images/./red.png" << asset << "assets/images/red.png";
        // The kind follows from the address and not from whether the file exists; a missing
        // picture is left to fail when it is loaded.
        QTest::newRow("missing asset is still an asset") << "assets/images/none.png" << asset
                                                          << "assets/images/none.png";
        // The file outside.png exists, so this row cannot pass merely because there is nothing to
        // read.
        QTest::newRow("parent folder") << "assets/../outside.png" << invalid << "";
        QTest::newRow("parent folder deeper") << "assets/images/../../outside.png" << invalid << "";
        // What remains after the "assets/" prefix is "/etc/passwd", an absolute path, which must
        // not replace the asset folder.
        QTest::newRow("absolute path inside") << "assets//etc/passwd" << invalid << "";
        QTest::newRow("drive letter inside") << "assets/C:/x.png" << invalid << "";
        QTest::newRow("backslashes") << "assets/images\\..\\..\\outside.png" << invalid << "";
        QTest::newRow("link out of the folder") << "assets/images/escape.png" << invalid << "";
        QTest::newRow("folder only") << "assets/" << invalid << "";
        QTest::newRow("local file") << "/tmp/pasted.png" << file << "/tmp/pasted.png";
        QTest::newRow("file address") << "file:///tmp/pasted.png" << file << "/tmp/pasted.png";
        QTest::newRow("network share address") << "file://server/share/p.png" << invalid << "";
        // Starts with a slash like a local path, but the second slash makes it a share, so testing
        // the first character is not enough.
        QTest::newRow("network share path") << "//server/share/p.png" << invalid << "";
        QTest::newRow("web") << "https://example.com/a.png" << web << "https://example.com/a.png";
        QTest::newRow("web in capitals") << "HTTP://EXAMPLE.COM/a.png" << web << "http://example.com/a.png";
        QTest::newRow("web without host") << "https://" << invalid << "";
        QTest::newRow("ftp") << "ftp://example.com/a.png" << invalid << "";
        QTest::newRow("data") << "data:image/png;base64,AAAA" << invalid << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << invalid << "";
        QTest::newRow("relative path") << "images/red.png" << invalid << "";
        QTest::newRow("empty") << "" << invalid << "";
    }

    void pictureSources()
    {
        QFETCH(QString, source);
        QFETCH(int, kind);
        QFETCH(QString, where);
        const ImageSource s = RichTextLinks::resolveImageSource(source, m_assets);
        QCOMPARE(int(s.kind), kind);
        // An asset comes back as an absolute, cleaned path: "assets/images/./red.png" has to give
        // the temporary folder followed by "assets/images/red.png".
        if (kind == ImageSource::Asset)
            QCOMPARE(s.path, QDir::cleanPath(m_dir.filePath(where)));
        else if (kind == ImageSource::File)
            QCOMPARE(s.path, where);
        else if (kind == ImageSource::Web)
            QCOMPARE(s.url, QUrl(where));
        // Without an asset folder no asset is shown.
        if (kind == ImageSource::Asset)
            QCOMPARE(int(RichTextLinks::resolveImageSource(source, QString()).kind), int(ImageSource::Invalid));
    }

    // A stock link looks the code up in lower case, then as written; without a stock the toast shows.
    void stockLinks_data()
    {
        // "stored" holds the codes that the fake lookup knows, "lookups" the codes it must be
        // asked for, in that order, and "opened" the code shown at the end, or empty when the
        // toast is expected.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("lookups");
        QTest::addColumn<QString>("opened");
        QTest::newRow("lower case first") << "pelomar://stock/SH600000" << QStringList{"sh600000"}
                                          << QStringList{"sh600000"} << "sh600000";
        QTest::newRow("then as written") << "pelomar://stock/SH600001" << QStringList{"SH600001"}
                                         << QStringList{"sh600001", "SH600001"} << "SH600001";
        // The lower case form equals the link as written, so a second lookup would only repeat the
        // first and must not happen.
        QTest::newRow("lower case link, one lookup") << "pelomar://stock/sz000001" << QStringList{}
                                                     << QStringList{"sz000001"} << "";
        QTest::newRow("not stored") << "pelomar://stock/usAAPL" << QStringList{} << QStringList{"usaapl", "usAAPL"}
                                    << "";
    }

    void stockLinks()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, lookups);
        QFETCH(QString, opened);
        RichTextLinkRouter router;
        QStringList asked;
        QStringList shown;
        // Records each code before answering, so the order and number of lookups can be compared,
        // misses included.
        router.setStockLookup([&](const QString &code) {
            asked.append(code);
            std::optional<StockItem> found;
            if (stored.contains(code)) {
                found = StockItem{};
                found->code = code;
            }
            return QtFuture::makeReadyFuture(found);
        });
        router.setStockOpener([&](const StockItem &s) { shown.append(s.code); });
        // Set up before the tap: the lookup's futures are already finished, so the signal may come
        // while handleLinkTap() is still running.
        QSignalSpy handled(&router, &RichTextLinkRouter::stockLinkHandled);
        QCOMPARE(router.handleLinkTap(link), RichTextLinkRouter::Outcome::Stock);
        // Waiting is only for a signal that has not come yet; wait() looks for a new one and would
        // time out if it had already been sent.
        if (handled.isEmpty())
            QVERIFY(handled.wait(2000));
        // One signal for each tap, even when two lookups were made.
        QCOMPARE(handled.count(), 1);
        QCOMPARE(asked, lookups);
        QCOMPARE(shown, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(m_hud->toastVisible(), opened.isEmpty());
        if (opened.isEmpty())
            QCOMPARE(m_hud->toastText(), QStringLiteral("未找到该股票记录"));
        QVERIFY(m_sink.opened.isEmpty());
    }

    // A found stock opens in the stock page that the app layer put into the registry; without one, nothing
    // opens (and nothing of this layer reaches for the routes).
    void stockPageFromRegistry()
    {
        // Finds a stock for any code, so the only thing that differs between the two halves of
        // this case is whether a page is registered.
        auto found = [](const QString &code) {
            StockItem s;
            s.code = code;
            return QtFuture::makeReadyFuture(std::optional<StockItem>(s));
        };
        {
            RichTextLinkRouter router;
            router.setStockLookup(found);
            QSignalSpy handled(&router, &RichTextLinkRouter::stockLinkHandled);
            // Also an expectation: Qt Test fails the case if this warning does not appear.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no stock page"));
            router.handleLinkTap("pelomar://stock/sh600000");
            // The tap counts as handled even though there was no page to open the stock in.
            QVERIFY(handled.count() == 1 || handled.wait(2000));
        }
        QStringList opened;
        RichTextStockPage page{[&opened](const StockItem &s) { opened.append(s.code); }};
        // The registry is global and page is a local variable, so the entry has to be removed
        // before page goes out of scope; later cases would otherwise find it as well.
        Registry::global().putUnowned(&page);
        RichTextLinkRouter router;
        router.setStockLookup(found);
        QSignalSpy handled(&router, &RichTextLinkRouter::stockLinkHandled);
        router.handleLinkTap("pelomar://stock/sh600000");
        QVERIFY(handled.count() == 1 || handled.wait(2000));
        Registry::global().remove<RichTextStockPage>();
        QCOMPARE(opened, QStringList{"sh600000"});
    }

    // With no database open nothing opens and nothing is shown.
    void stockLinkWithoutDatabase()
    {
        // No lookup is set here, unlike in the other stock cases, so the router uses its own,
        // which needs the database.
        RichTextLinkRouter router;
        QSignalSpy handled(&router, &RichTextLinkRouter::stockLinkHandled);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Database not initialized"));
        // The outcome names the kind of link that was tapped and does not promise that a stock was
        // opened.
        QCOMPARE(router.handleLinkTap("pelomar://stock/sh600000"), RichTextLinkRouter::Outcome::Stock);
        // There is no signal to wait for, so the event loop runs for a moment to let a late signal
        // or toast appear before both are ruled out.
        QTest::qWait(50);
        QCOMPARE(handled.count(), 0);
        QVERIFY(!m_hud->toastVisible());
    }

    // Pictures load off the UI thread and are fitted to the width; refused and broken sources and videos are
    // placeholders; a timestamp is drawn inline.
    void embedLooks()
    {
        QTextDocument doc;
        // The width of 200 and the margin of 0 fix the space for the picture; the size expected
        // further down depends on both.
        doc.setTextWidth(200);
        doc.setDocumentMargin(0);
        RichTextEmbedHandler handler(&doc, m_assets);
        // The name is a valid asset, so this picture passes the source check and fails only when
        // it is decoded.
        QFile broken(m_assets + "/images/broken.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        // Each embed takes one character, so the positions used below are 0 red.png, 1 the refused
        // path, 2 broken.png, 3 the video, 4 the timestamp and 5 the unknown "poll".
        RichText::decode(*RichText::parse(
                             R"([{"insert":{"image":"assets/images/red.png"}},{"insert":{"image":"assets/../outside.png"}},)"
                             R"({"insert":{"image":"assets/images/broken.png"}},{"insert":{"video":"https:\/\/v/x.mp4"}},)"
                             R"({"insert":{"timeStamp":"12:30"}},{"insert":{"poll":1}},{"insert":"\n"}])"),
                         &doc);
        using Look = RichTextEmbedHandler::Look;
        // A refused source is never loaded, so its look is settled at once, as are the three after
        // it; positions 0 and 2 depend on a load in the background and are polled.
        QCOMPARE(handler.lookAt(1), Look::Placeholder);
        QCOMPARE(handler.lookAt(3), Look::Video);
        QCOMPARE(handler.lookAt(4), Look::TimeStamp);
        QCOMPARE(handler.lookAt(5), Look::Unknown);
        QTRY_COMPARE(handler.lookAt(0), Look::Picture);
        QTRY_COMPARE(handler.lookAt(2), Look::Placeholder);
        // 400 × 200 in a 200 wide document: scaled to the width.
        const QSizeF picture = handler.intrinsicSize(&doc, 0, doc.begin().begin().fragment().charFormat());
        // The picture is one less than the text width: 199 / 400 = 0.4975, and 200 × 0.4975 =
        // 99.5, so the proportions are kept.
        QCOMPARE(picture, QSizeF(199, 99.5));
        // The document was laid out again as the picture arrived.
        QTRY_VERIFY(doc.documentLayout()->documentSize().height() >= 99);
    }
};

// Text layout needs fonts and with them a GUI application object, which the guiless variant of
// this macro does not create.
QTEST_MAIN(TestRichTextLinks)
#include "tst_rich_text_links.moc"

// The web page's rules without a web engine: what it may load, where pop-ups go, the loading indicator,
// and how the link opener and the about page push it.
#include "app/modules/about/controllers/about_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/web_view_route.h"
#include "common/global_service.h"
#include "common/richtext/rich_text_links.h"
#include "common/langs/langs.h"
#include "common/web/web_engine_check.h"
#include "common/web/web_view_page.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/url_launcher.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"
#include "utils/yd_link_opener.h"

#include "support/temp_home.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Records what would have gone to the desktop browser.
class FakeLauncher : public UrlLauncher
{
public:
    // Keeps only a pointer, so the list must outlive the launcher. Here it is the fixture's own
    // m_opened, which lets a test read the addresses without reaching into the registry.
    explicit FakeLauncher(QList<QUrl> *opened) : m_opened(opened) {}
    bool launch(const QUrl &url) override
    {
        *m_opened << url;
        // Reports success, so callers see a browser that took the address. No real browser starts
        // during the tests.
        return true;
    }

private:
    QList<QUrl> *m_opened;
};

// The home screen needs no controller here. It is only the bottom entry of the stack.
QObject *bindHome(RouteScope &)
{
    return nullptr;
}

// Handed to the navigator as a function pointer. The list is static, so the returned reference
// stays valid for the whole run.
const QList<AppRoute> &testRoutes()
{
    static const QList<AppRoute> routes = {{QStringLiteral("/home"), QUrl(), RouteTransition::RightToLeft, &bindHome}};
    return routes;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven tests
// around each row, so no row sees another row's pages, toasts or opened addresses. A slot named
// x_data() fills the rows that x() reads with QFETCH.
class TstWebViewPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<AppNavigator> m_nav;
    QList<QUrl> m_opened;

    // Null when the top entry's controller is not a web page, so comparing it with a page also
    // checks the type on top.
    WebViewPage *top() const { return qobject_cast<WebViewPage *>(m_nav->currentController()); }

private Q_SLOTS:
    // Sets up a temporary home, a HUD, a navigator already standing on /home and a recording
    // launcher. With /home at the bottom the depth starts at 1, and the tests count from there:
    // one open page gives 2, two give 3.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_hud = std::make_unique<HudModel>(nullptr);
        // The pages and YdHud take no HUD argument, so the tests' HUD has to be made the current
        // one before anything shows an indicator or a toast.
        HudModel::setCurrent(m_hud.get());
        m_registry = std::make_unique<Registry>();
        m_nav = std::make_unique<AppNavigator>(*m_registry, &testRoutes());
        QVERIFY(m_nav->toNamed(QStringLiteral("/home")));
        m_opened.clear();
        // Registered under the base type UrlLauncher, because code that looks up a launcher asks
        // for that type and not for the fake.
        Registry::global().put<UrlLauncher>(new FakeLauncher(&m_opened));
        // Fixes the language, because later tests compare the toast and the feedback title with
        // their Chinese texts.
        Langs::setCurrent(AppLang::Zh);
    }

    // Takes things down against the order of init(): the navigator was built on a reference to the
    // registry and goes first, and the HUD stops being current before it is deleted. The temporary
    // home goes last, after the cache has been reset.
    void cleanup()
    {
        m_nav.reset();
        m_registry.reset();
        Registry::global().clear();
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        YdCache::resetForTests();
        m_home.reset();
    }

    // The main frame and sub-frames follow different rules, so several addresses appear once for
    // each. Web addresses with a host pass in both, about:blank and about:srcdoc pass only in a
    // frame, and a data document passes only as the main page and only when it is the page's own
    // text.
    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a?b=1#c" << true << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/" << true << true;
        QTest::newRow("http in a frame") << "http://example.com/ad" << false << true;
        QTest::newRow("own html text") << "data:text/html;charset=UTF-8,%3Cp%3Eown%3C%2Fp%3E" << true << true;
        // Differs from the page's own address in both the charset part and the text. Being a
        // data:text/html address is not enough to be let in.
        QTest::newRow("other data document") << "data:text/html,%3Cp%3Eother%3C%2Fp%3E" << true << false;
        QTest::newRow("own html text in a frame") << "data:text/html;charset=UTF-8,%3Cp%3Eown%3C%2Fp%3E" << false
                                                  << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("file in a frame") << "file:///etc/passwd" << false << false;
        QTest::newRow("app link") << "pelomar://stock/sh600000" << true << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("mailto") << "mailto:a@b.c" << true << false;
        QTest::newRow("ftp") << "ftp://example.com/" << true << false;
        QTest::newRow("resources") << "qrc:/qt/qml/Pelomar/Main.qml" << true << false;
        QTest::newRow("blank frame") << "about:blank" << false << true;
        QTest::newRow("srcdoc frame") << "about:srcdoc" << false << true;
        QTest::newRow("blank page") << "about:blank" << true << false;
        QTest::newRow("browser pages") << "chrome://settings" << true << false;
        // The scheme alone does not decide: http with an empty host is refused as well.
        QTest::newRow("no host") << "http:///path" << true << false;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, allowed);
        WebViewPage page(QStringLiteral("t"), WebViewPage::HTMLTEXT, QStringLiteral("<p>own</p>"));
        // Pins the exact address built from the HTML text. The "own html text" rows rely on it,
        // since they carry the same string.
        QCOMPARE(page.initialUrl(), QUrl(QStringLiteral("data:text/html;charset=UTF-8,%3Cp%3Eown%3C%2Fp%3E")));
        QCOMPARE(page.acceptNavigation(QUrl(url), mainFrame), allowed);
    }

    // The sample text holds characters that mean something in an address. An unescaped # would
    // start a fragment and cut the text short, and a bare % would be read as the start of an
    // escape. Decoding what follows the prefix must give back the same text, the Chinese
    // characters included.
    void htmlTextTravelsWhole()
    {
        const QString html = QStringLiteral("<p>100% 中文 #frag ?q=1&amp; \"'<>\\ +</p>");
        const QUrl url = WebViewPage::initialUrlOf(WebViewPage::HTMLTEXT, html);
        QVERIFY(url.isValid());
        // The fully encoded form keeps every escape, so the decoding below is the only one
        // applied.
        const QString encoded = url.toString(QUrl::FullyEncoded);
        const QString prefix = QStringLiteral("data:text/html;charset=UTF-8,");
        QVERIFY(encoded.startsWith(prefix));
        QCOMPARE(QUrl::fromPercentEncoding(encoded.mid(prefix.size()).toLatin1()), html);
    }

    // Pop-ups and new-window links never open a page of the app; web addresses go to the desktop browser
    // when the user asked for the new window, and are refused otherwise.
    void newWindows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("toBrowser");
        QTest::newRow("https pop-up after a click") << "https://example.com/popup" << true << true;
        QTest::newRow("http link with a new window") << "http://127.0.0.1:9/x" << true << true;
        QTest::newRow("pop-up the user did not ask for") << "https://example.com/popup" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("app link") << "pelomar://stock/sh600000" << true << false;
        QTest::newRow("data") << "data:text/html,x" << true << false;
        QTest::newRow("blank") << "about:blank" << true << false;
        QTest::newRow("empty") << "" << true << false;
    }
    void newWindows()
    {
        QFETCH(QString, url);
        QFETCH(bool, userInitiated);
        QFETCH(bool, toBrowser);
        WebViewPage *page = WebViewPage::open(QStringLiteral("t"), WebViewPage::URL, QStringLiteral("https://a.b/"),
                                              m_nav.get());
        QVERIFY(page);
        const int depth = m_nav->depth();
        // Qt Test fails a test whose announced message never arrives, so this also checks that the
        // refusal is logged. It is announced only for the row without a user action; the other
        // refused rows do not check for a message.
        if (!userInitiated)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("new window refused")));
        page->newWindowRequested(QUrl(url), userInitiated);
        QCOMPARE(m_nav->depth(), depth);
        QCOMPARE(top(), page);
        // Compares the whole list, so an address opened twice or one opened for a refused row
        // fails too.
        QCOMPARE(m_opened, toBrowser ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    }

    // Two calls with the same title and address still give two separate pages. The depth is 3,
    // home plus both, and going back from the second uncovers the first.
    void eachOpenPushesANewPage()
    {
        WebViewPage *first = WebViewPage::open(QStringLiteral("one"), WebViewPage::URL,
                                               QStringLiteral("https://a.b/"), m_nav.get());
        WebViewPage *second = WebViewPage::open(QStringLiteral("one"), WebViewPage::URL,
                                                QStringLiteral("https://a.b/"), m_nav.get());
        QVERIFY(first && second && first != second);
        QCOMPARE(m_nav->depth(), 3);
        QCOMPARE(second->title(), QStringLiteral("one"));
        QCOMPARE(second->kind(), WebViewPage::URL);
        QCOMPARE(second->initialUrl(), QUrl(QStringLiteral("https://a.b/")));
        QVERIFY(second->flag());
        // Not a named route: the table cannot open it.
        QVERIFY(!m_nav->toNamed(WebViewRoute::page().name));
        m_nav->back();
        QCOMPARE(top(), first);
    }

    void loadingIndicatorFollowsLoads()
    {
        WebViewPage *page = WebViewPage::open(QStringLiteral("t"), WebViewPage::URL, QStringLiteral("https://a.b/"),
                                              m_nav.get());
        QVERIFY(!m_hud->loadingVisible());
        page->loadStarted();
        QVERIFY(m_hud->loadingVisible());
        QVERIFY(page->isLoading());
        page->loadStarted(); // a redirect or a second load: still one indicator
        page->loadFinished();
        QVERIFY(!m_hud->loadingVisible());
        QVERIFY(!page->isLoading());
        // Finishing again closes nothing of anyone else's.
        const int other = YdHud::showLoading();
        page->loadFinished();
        QVERIFY(m_hud->loadingVisible());
        YdHud::dismissLoading(other);
    }

    // The indicator closes when the page closes, however it closes and whatever the page still does.
    void closingThePageClosesTheIndicator_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("back") << "back";
        QTest::newRow("close all") << "offAll";
        QTest::newRow("window.close()") << "closeRequested";
        QTest::newRow("view gone") << "pageClosed";
    }
    void closingThePageClosesTheIndicator()
    {
        QFETCH(QString, how);
        // Leaving may delete the page. The QPointer then turns null, and the check at the end is
        // skipped instead of touching a dead object.
        QPointer<WebViewPage> page = WebViewPage::open(QStringLiteral("t"), WebViewPage::URL,
                                                       QStringLiteral("https://a.b/"), m_nav.get());
        page->loadStarted();
        QVERIFY(m_hud->loadingVisible());
        if (how == QLatin1String("back"))
            m_nav->back();
        else if (how == QLatin1String("offAll"))
            m_nav->offAllNamed(QStringLiteral("/home"));
        else if (how == QLatin1String("closeRequested"))
            page->closeRequested();
        else
            page->pageClosed();
        QVERIFY(!m_hud->loadingVisible());
        // The other three ways take the page off the stack and leave only home. pageClosed() is
        // left out here, so that row makes no claim about the depth.
        if (how != QLatin1String("pageClosed"))
            QCOMPARE(m_nav->depth(), 1);
        // A load that starts while the page leaves shows nothing.
        if (page) {
            page->loadStarted();
            QVERIFY(!m_hud->loadingVisible());
        }
    }

    // A page that is covered by another may still ask to be closed. The request must not take the
    // page above it off the stack, so the depth stays at 3.
    void closeRequestOfACoveredPageDoesNothing()
    {
        WebViewPage *below = WebViewPage::open(QStringLiteral("a"), WebViewPage::URL, QStringLiteral("https://a.b/"),
                                               m_nav.get());
        WebViewPage *above = WebViewPage::open(QStringLiteral("b"), WebViewPage::URL, QStringLiteral("https://a.b/"),
                                               m_nav.get());
        below->closeRequested();
        QCOMPARE(top(), above);
        QCOMPARE(m_nav->depth(), 3);
    }

    // The indicator blocks the page, not the way back: the back key on it leaves the page (the indicator
    // of another screen keeps its own rule).
    void backKeyLeavesALoadingPage()
    {
        QPointer<WebViewPage> page = WebViewPage::open(QStringLiteral("t"), WebViewPage::URL,
                                                       QStringLiteral("https://a.b/"), m_nav.get());
        page->loadStarted();
        QVERIFY(m_hud->loadingVisible());
        // True means the back key was handled: the indicator is gone and the page has been left,
        // which brings the depth back to 1.
        QVERIFY(m_hud->loadingBack());
        QVERIFY(!m_hud->loadingVisible());
        QCOMPARE(m_nav->depth(), 1);
        // Right after leaving, the page may be deleted already or still exist for a while. In the
        // second case it has to know that it is closed.
        QVERIFY(!page || page->isClosed());

        // An indicator shown through YdHud directly, without a page. The back key does not dismiss
        // it, and the navigator stays where it is.
        const int other = YdHud::showLoading();
        QVERIFY(!m_hud->loadingBack());
        QVERIFY(m_hud->loadingVisible());
        QCOMPARE(m_nav->depth(), 1);
        YdHud::dismissLoading(other);
    }

    // A JavaScript dialog while the page loads: the indicator closes so that the dialog can be answered.
    void javaScriptDialogClosesTheIndicator()
    {
        WebViewPage *page = WebViewPage::open(QStringLiteral("t"), WebViewPage::URL, QStringLiteral("https://a.b/"),
                                              m_nav.get());
        page->loadStarted();
        QVERIFY(m_hud->loadingVisible());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("dialog")));
        page->javaScriptDialogRequested();
        QVERIFY(!m_hud->loadingVisible());
        // The page also drops its own loading state, not just the visible indicator, while staying
        // on top to have the dialog answered.
        QVERIFY(!page->isLoading());
        QCOMPARE(top(), page);
    }

    // Without the engine's helper process the page falls back before any web view is made.
    void engineCheck_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("available");
        QTest::newRow("missing") << "/nonexistent/QtWebEngineProcess" << false;
        QTest::newRow("a folder") << "/tmp" << false;
        QTest::newRow("not executable") << "plain file" << false;
        QTest::newRow("present") << "/bin/sh" << true;
    }
    void engineCheck()
    {
        QFETCH(QString, helper);
        QFETCH(bool, available);
        if (helper == QLatin1String("plain file")) {
            helper = m_home->file(QStringLiteral("QtWebEngineProcess"));
            QFile plain(helper);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("#!/bin/sh\n");
            plain.close();
            // Read and write for the owner and no execute bit, so the file exists and has content
            // but cannot be run.
            QVERIFY(plain.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        const QByteArray before = qgetenv("QTWEBENGINEPROCESS_PATH");
        // qgetenv() returns an empty value both for an unset variable and for one set to nothing.
        // This flag tells the two apart when the old state is put back.
        const bool had = qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH");
        qputenv("QTWEBENGINEPROCESS_PATH", helper.toLocal8Bit());
        WebViewPage page(QStringLiteral("t"), WebViewPage::URL, QStringLiteral("https://example.com/"));
        if (!available)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("helper process")));
        // The result is kept and compared only after the environment is restored. A failing
        // QCOMPARE returns from the function at once and would leave the changed path to the tests
        // that follow.
        const bool checked = page.checkEngine();
        if (had)
            qputenv("QTWEBENGINEPROCESS_PATH", before);
        else
            qunsetenv("QTWEBENGINEPROCESS_PATH");
        QCOMPARE(checked, available);
        QCOMPARE(page.engineAvailable(), available);
        QCOMPARE(WebEngineCheck::helperProcess().isEmpty(), false); // this machine's own helper
    }

    // No navigator is involved here: deleting the page is the only thing that happens, so the
    // destructor itself has to close the indicator.
    void destroyedPageClosesItsIndicator()
    {
        auto *page = new WebViewPage(QStringLiteral("t"), WebViewPage::URL, QStringLiteral("https://a.b/"));
        page->loadStarted();
        QVERIFY(m_hud->loadingVisible());
        delete page;
        QVERIFY(!m_hud->loadingVisible());
    }

    void engineFailureOffersTheBrowser_data()
    {
        // The kind travels as an int and is cast back to WebViewType in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("opened");
        QTest::newRow("address") << int(WebViewPage::URL) << "https://example.com/x" << true;
        QTest::newRow("html text has no address") << int(WebViewPage::HTMLTEXT) << "<p>x</p>" << false;
        QTest::newRow("not a web address") << int(WebViewPage::URL) << "file:///etc/passwd" << false;
    }
    void engineFailureOffersTheBrowser()
    {
        QFETCH(int, kind);
        QFETCH(QString, content);
        QFETCH(bool, opened);
        WebViewPage page(QStringLiteral("t"), WebViewPage::WebViewType(kind), content);
        // Starts a load first, so the failure is also seen to close a visible indicator.
        page.loadStarted();
        QVERIFY(page.engineAvailable());
        page.engineFailed(QStringLiteral("test"));
        QVERIFY(!page.engineAvailable());
        QVERIFY(!m_hud->loadingVisible());
        // The return value tells whether an address was handed to the launcher. HTML text has
        // none, and a file address is refused even though the page was opened as a URL.
        QCOMPARE(page.clickOpenInBrowser(), opened);
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
    }

    // The link opener: a web address with a host opens a page that loads the checked address.
    void linkOpener_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("title");
        // The prefix has 20 characters and 40 more follow, which makes 60. The title keeps the
        // first 40, and the row with exactly 40 gets no dots.
        const QString sixty = QStringLiteral("https://example.com/") + QString(40, u'a');
        QTest::newRow("https") << "https://example.com/a" << "https://example.com/a" << "https://example.com/a";
        QTest::newRow("http with port") << "http://127.0.0.1:8080/p?q=1#f" << "http://127.0.0.1:8080/p?q=1#f"
                                        << "http://127.0.0.1:8080/p?q=1#f";
        QTest::newRow("upper-case scheme")
            << "HTTPS://Example.com/" << "https://example.com/" << "HTTPS://Example.com/";
        QTest::newRow("blanks around: trimmed link loads, title as given")
            << "  https://example.com/a \n" << "https://example.com/a" << "  https://example.com/a \n";
        QTest::newRow("60 characters") << sixty << sixty << sixty.left(40) + QStringLiteral("...");
        QTest::newRow("40 characters") << sixty.left(40) << sixty.left(40) << sixty.left(40);
        // 20 plus 19 characters put the emoji at positions 40 and 41, because it takes two UTF-16
        // units. A cut at 40 would keep half of it, so the title stops at 39 characters and then
        // adds the dots.
        QTest::newRow("cut never splits a character")
            << QStringLiteral("https://example.com/") + QString(19, u'a') + QStringLiteral("😀xx")
            << QString() << QStringLiteral("https://example.com/") + QString(19, u'a') + QStringLiteral("...");
        QTest::newRow("a space inside is encoded, as browsers do")
            << "https://example.com/a b" << "https://example.com/a%20b" << "https://example.com/a b";
        QTest::newRow("| { } ^ \" \\ < > encoded")
            << "https://example.com/p|q?x={1}^\"\\<>" << "https://example.com/p%7Cq?x=%7B1%7D%5E%22%5C%3C%3E"
            << "https://example.com/p|q?x={1}^\"\\<>";
        QTest::newRow("a space in the host stays invalid") << "https://exa mple.com/" << "" << "";
        QTest::newRow("a tab inside stays invalid") << "https://example.com/a\tb" << "" << "";
        QTest::newRow("ftp") << "ftp://example.com/" << "" << "";
        QTest::newRow("no scheme") << "example.com/a" << "" << "";
        QTest::newRow("scheme without host") << "https:example.com" << "" << "";
        QTest::newRow("empty host") << "http://" << "" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "" << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "" << "";
        QTest::newRow("app link") << "pelomar://stock/sh600000" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("blanks only") << " \t\n" << "" << "";
        QTest::newRow("broken escape") << "https://example.com/%zz" << "" << "";
    }
    void linkOpener()
    {
        QFETCH(QString, href);
        QFETCH(QString, loaded);
        QFETCH(QString, title);
        const bool valid = !title.isEmpty();
        QCOMPARE(openLinkInAppWebView(href, m_nav.get()), valid);
        if (!valid) {
            // A refused link leaves only home on the stack and tells the user by a toast.
            QCOMPARE(m_nav->depth(), 1);
            QVERIFY(m_hud->toastVisible());
            QCOMPARE(m_hud->toastText(), QStringLiteral("链接格式错误"));
            return;
        }
        QVERIFY(!m_hud->toastVisible());
        QCOMPARE(m_nav->depth(), 2);
        QVERIFY(top());
        QCOMPARE(top()->kind(), WebViewPage::URL);
        QCOMPARE(top()->title(), title);
        if (!loaded.isEmpty()) {
            QCOMPARE(top()->content(), loaded);
            QCOMPARE(top()->initialUrl(), QUrl(loaded));
        }
    }

    // The web links of rich texts open the in-app web page.
    void richTextWebLinksOpenTheWebPage()
    {
        // openWebLink() takes no navigator, so the test looks at the shared instance instead of
        // m_nav. The depth is compared with its value at the start, not with a fixed number.
        AppNavigator *app = AppNavigator::instance();
        const int depth = app->depth();
        QVERIFY(!RichTextLinks::openWebLink(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(app->depth(), depth);
        QVERIFY(RichTextLinks::openWebLink(QStringLiteral(" https://example.com/x ")));
        QCOMPARE(app->depth(), depth + 1);
        auto *page = qobject_cast<WebViewPage *>(app->currentController());
        QVERIFY(page);
        QCOMPARE(page->initialUrl(), QUrl(QStringLiteral("https://example.com/x")));
        QVERIFY(m_opened.isEmpty());
    }

    // Both addresses of a row are of the same sort, so the test can tell from the feedback address
    // alone which outcome to expect for both. The blanks around the first one check that it is
    // trimmed before use.
    void aboutPage_data()
    {
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<QString>("repository");
        QTest::newRow("set") << " http://127.0.0.1:8080/form " << "https://example.com/repo";
        QTest::newRow("not set") << "" << "";
        QTest::newRow("not web addresses") << "file:///etc/passwd" << "javascript:alert(1)";
    }
    void aboutPage()
    {
        QFETCH(QString, feedback);
        QFETCH(QString, repository);
        KeyValueFile *prefs = SharedPreferences::getInstance();
        prefs->setValue(GlobalService::feedbackFormUrlKey, feedback);
        prefs->setValue(GlobalService::repositoryUrlKey, repository);
        // The settings are written before init() runs and the controller is made afterwards, so
        // both start with the row's addresses in place.
        Registry::global().put(new GlobalService(nullptr))->init();

        AboutController about(m_nav.get());
        const QStringList parts = QStringLiteral(PELOMAR_PROJECT_VERSION).split(u'.');
        QTRY_COMPARE(about.versionLine(), QStringLiteral("v%1.%2.%3 (%4)").arg(parts[0], parts[1], parts[2], parts[3]));

        // The two links take different ways: feedback opens the in-app web page, while the
        // repository goes to the desktop browser. With valid addresses one shows up as a new page
        // and the other in m_opened.
        about.toFeedback();
        about.toGithub();
        const bool web = feedback.trimmed().startsWith(QStringLiteral("http"));
        if (web) {
            QCOMPARE(m_nav->depth(), 2);
            QCOMPARE(top()->title(), QStringLiteral("意见反馈"));
            QCOMPARE(top()->initialUrl(), QUrl(feedback.trimmed()));
            QCOMPARE(m_opened, QList<QUrl>{QUrl(repository)});
        } else {
            QCOMPARE(m_nav->depth(), 1);
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(m_hud->toastText(), QStringLiteral("链接格式错误"));
        }
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The class with Q_OBJECT lives in
// this source file, which is why the generated moc code is included below it.
QTEST_GUILESS_MAIN(TstWebViewPage)
#include "tst_web_view_page.moc"

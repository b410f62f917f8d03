// The web page with the real web engine, offscreen: local pages read the injected code, navigation stays
// on the web, pop-ups go to the desktop browser, downloads and permissions are refused, and the loading
// indicator never outlives the page. The engine's libraries are mapped only once a page has opened.
#include "common/langs/langs.h"
#include "common/web/stock_ext_links.h"
#include "app/routes/app_pages.h"
#include "common/web/web_view_page.h"
#include "utils/registry.h"
#include "utils/url_launcher.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"
#include "support/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Records addresses instead of starting a browser. It keeps a plain pointer, so the list must
// outlive it: the list belongs to the test object, and cleanup clears the registry that holds the
// launcher.
class FakeLauncher : public UrlLauncher
{
public:
    explicit FakeLauncher(QList<QUrl> *opened) : m_opened(opened) {}
    bool launch(const QUrl &url) override
    {
        *m_opened << url;
        // Reports success, so callers act as if a browser had opened.
        return true;
    }

private:
    QList<QUrl> *m_opened;
};

// Looks for the engine's library among the files mapped into this process, as Linux lists them.
// When the list cannot be opened the answer is false.
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

// One instance runs all the tests, so init rebuilds the engine, window, launcher and HUD for each
// row. A test opens its page with show, watches the web item's title for what the page's script
// reports, and leaves the teardown to cleanup.
class TstWebView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<WebViewPage> m_page;
    // These pointers turn null by themselves when the item is destroyed, so a test may delete the
    // view and cleanup may still run its own delete.
    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_overlay;
    QList<QUrl> m_opened;

    // Shows a web page for the controller; the web view item, or nullptr when the page fell back.
    QObject *show(WebViewPage::WebViewType kind, const QString &content)
    {
        // The view keeps a plain pointer to this controller, so an earlier view must be closed
        // before show is called again.
        m_page = std::make_unique<WebViewPage>(QStringLiteral("title"), kind, content);
        QQmlComponent component(m_engine.get(), WebViewPage::viewUrl());
        // The controller is passed as an initial property, so it is set before the view's bindings
        // are first evaluated.
        QObject *made = component.createWithInitialProperties({{QStringLiteral("controller"),
                                                                QVariant::fromValue<QObject *>(m_page.get())}});
        if (!made) {
            qWarning() << component.errors();
            return nullptr;
        }
        m_view = qobject_cast<QQuickItem *>(made);
        // This sets the visual parent only. It gives no ownership, which is why closeView deletes
        // the view itself.
        m_view->setParentItem(m_window->contentItem());
        m_view->setSize(m_window->size());
        return m_view->findChild<QObject *>(QStringLiteral("webEngineView"));
    }

    void closeView()
    {
        // The view goes before the controller it refers to. Deleting a null pointer is harmless if
        // the test has already removed the view.
        delete m_view.data();
        m_page.reset();
    }

    static QString title(QObject *web) { return web->property("title").toString(); }

    // The app's dialog host over the page, as the app's window has it.
    QQuickItem *addOverlay()
    {
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/utils/HudOverlay.qml")));
        auto *overlay = qobject_cast<QQuickItem *>(component.create());
        if (!overlay) {
            qWarning() << component.errors();
            return nullptr;
        }
        // The first parent owns the overlay and the second one draws it, and QML needs the two set
        // separately.
        overlay->setParent(m_window.get());
        overlay->setParentItem(m_window->contentItem());
        overlay->setSize(m_window->size());
        m_overlay = overlay;
        return overlay;
    }

    // A shown item of the window by object name (pop-ups live in the window's overlay, not under the page).
    static QQuickItem *shownItem(QQuickItem *root, const QString &name)
    {
        // A hidden item ends the search of its whole branch, so a dialog that exists but is not
        // shown is not found. The search goes depth first and returns the first match.
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == name)
            return root;
        const auto children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = shownItem(child, name))
                return found;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any Qt Quick Controls type is loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // Fixes the language, since the tests compare Chinese texts such as the label of the OK
        // button.
        Langs::setCurrent(AppLang::Zh);
        // Nothing of the web engine is loaded before the first page.
        QVERIFY(!webEngineMapped());
    }

    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_hud = std::make_unique<HudModel>(nullptr);
        // Made current before a page exists, so the page's loading indicator and dialogs reach the
        // model that the tests inspect.
        HudModel::setCurrent(m_hud.get());
        // The list belongs to the shared test object and would otherwise still hold addresses from
        // the row before.
        m_opened.clear();
        Registry::global().put<UrlLauncher>(new FakeLauncher(&m_opened));
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        Langs::attach(m_engine.get());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        m_window->show();
    }

    void cleanup()
    {
        // The view, its controller and the overlay go first, then the window, and only then the
        // QML engine that created the items.
        closeView();
        delete m_overlay.data();
        m_window.reset();
        m_engine.reset();
        Registry::global().clear();
        // The global pointer is cleared before the model is destroyed, so it is not left dangling.
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        m_home.reset();
    }

    void localPageReadsTheInjectedCode_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("expected");
        QTest::newRow("overview") << "jiankuan" << "sh600000" << QStringLiteral("简况 600000");
        QTest::newRow("concepts") << "gainian_ths" << "sz300750" << QStringLiteral("概念 300750");
        // Written raw into the page, the first end tag would close the script and the second
        // script would set the title to pwned. The expected title shows the entire code as text
        // instead.
        QTest::newRow("end tag stays text")
            << "jiankuan" << "sh1</script><script>document.title='pwned'</script>"
            << QStringLiteral("简况 1</script><script>document.title='pwned'</script>");
        QTest::newRow("quote stays text") << "jiankuan" << "sh1\";document.title=\"pwned\";//"
                                          << QStringLiteral("简况 1\";document.title=\"pwned\";//");
    }
    void localPageReadsTheInjectedCode()
    {
        QFETCH(QString, id);
        QFETCH(QString, symbol);
        QFETCH(QString, expected);
        // The dereferenced id must be in the table. An empty result, as for a symbol that is no A
        // share, is caught by the check below.
        const auto html = StockExtLinks::buildLoadResource(*StockExtLinks::byId(id), symbol).result();
        QVERIFY(html);
        QObject *web = show(WebViewPage::HTMLTEXT, *html);
        QVERIFY(web);
        // The page's own script puts the code it read into the title, which makes the title the
        // proof. The long limit leaves time for the engine to start.
        QTRY_COMPARE_WITH_TIMEOUT(title(web), expected, 20000);
        // The title can change before loading has ended, so this state is polled as well.
        QTRY_VERIFY(!m_page->isLoading());
        QVERIFY(!m_hud->loadingVisible());
        // Counterpart of the check in initTestCase, which has to run before the first page because
        // the library stays loaded afterwards.
        QVERIFY(webEngineMapped());
    }

    void outsidePageLoadsWithTheIndicator()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const QString &target) {
            // Anything else the engine may ask for, such as an icon, gets a 404.
            if (target != QLatin1String("/page"))
                return TestHttpServer::status(404);
            // Half the page, then the rest a while later: the indicator shows in between.
            auto r = TestHttpServer::split("<html><head><title>served</title></head><body>ok</body></html>", 400);
            r.contentType = "text/html";
            return r;
        });
        QObject *web = show(WebViewPage::URL, server.baseUrl() + QStringLiteral("/page"));
        QVERIFY(web);
        // The three waits follow the page's progress: indicator shown, title arrived, indicator
        // gone. Without the delayed second half the indicator could come and go between two polls.
        QTRY_VERIFY_WITH_TIMEOUT(m_hud->loadingVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("served"), 20000);
        QTRY_VERIFY(!m_hud->loadingVisible());
        // value(0) gives an empty string when no request arrived, so the comparison fails instead
        // of reading out of range.
        QCOMPARE(server.targets().value(0), QStringLiteral("/page"));
    }

    void closingWhileLoadingLeavesNoIndicator()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The reply does not complete, so the indicator cannot vanish through a finished load.
        server.setDefaultReply(TestHttpServer::stall());
        QObject *web = show(WebViewPage::URL, server.baseUrl() + QStringLiteral("/never"));
        QVERIFY(web);
        QTRY_VERIFY_WITH_TIMEOUT(m_hud->loadingVisible(), 20000);
        delete m_view.data(); // the page's view goes while the page still loads
        // Checked without polling: destroying the view must hide the indicator at once. The
        // controller is still alive here and must know that it is closed.
        QVERIFY(!m_hud->loadingVisible());
        QVERIFY(m_page->isClosed());
    }

    void navigationStaysOnTheWeb_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("app link") << "pelomar://stock/sh600000";
        QTest::newRow("other data document") << "data:text/html,<title>moved</title>";
    }
    void navigationStaysOnTheWeb()
    {
        QFETCH(QString, target);
        // The page tries to leave at once and sets its title 700 ms later. Had the navigation
        // succeeded, this document and its timer would be gone, so the title "stayed" proves that
        // the page survived.
        const QString html = QStringLiteral(
                                 "<html><head><title>start</title></head><body><script>"
                                 "location.href = %1;"
                                 "setTimeout(function () { document.title = 'stayed'; }, 700);"
                                 "</script></body></html>")
                                 .arg(QLatin1Char('"') + target + QLatin1Char('"'));
        QObject *web = show(WebViewPage::HTMLTEXT, html);
        QVERIFY(web);
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("stayed"), 20000);
        // The address must be unchanged too, not just the content.
        QCOMPARE(web->property("url").toUrl(), m_page->initialUrl());
    }

    void linksOfAnHtmlTextLoadInTheSameView()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        auto reply = TestHttpServer::ok("<html><head><title>next</title></head></html>", "text/html");
        server.setDefaultReply(reply);
        // The link has no target and is clicked by script, so it is an ordinary web navigation
        // that should replace the page in the same view.
        const QString html = QStringLiteral("<a id=\"a\" href=\"%1/next\">next</a>"
                                            "<script>document.getElementById('a').click();</script>")
                                 .arg(server.baseUrl());
        QObject *web = show(WebViewPage::HTMLTEXT, html);
        QVERIFY(web);
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("next"), 20000);
        // A followed link must not also be handed to the desktop browser.
        QVERIFY(m_opened.isEmpty());
    }

    // A pop-up and a link to a new window never load in the app. The desktop browser gets one only after a
    // user's click on the page: three window.open calls while loading and a link clicked by the page's own
    // script are refused.
    void popupsGoToTheDesktopBrowserOnlyAfterAClick()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The server would answer a pop-up if one loaded, so the request count at the end reveals
        // any loading inside the app.
        server.setDefaultReply(TestHttpServer::ok("<html><head><title>popup</title></head></html>", "text/html"));
        // The link covers the viewport, so a click at the centre hits it whatever the layout. The
        // argument fills each %1 and leaves the 100% of the style alone, as no digit follows that
        // sign.
        const QString html = QStringLiteral(
                                 "<style>a { display: block; position: fixed; left: 0; top: 0; width: 100%;"
                                 " height: 100%; }</style>"
                                 "<a id=\"a\" target=\"_blank\" href=\"%1/blank\">new</a><script>"
                                 "window.open('%1/opened1'); window.open('%1/opened2'); window.open('%1/opened3');"
                                 "document.getElementById('a').click();"
                                 "setTimeout(function () { document.title = 'done'; }, 300);"
                                 "</script>")
                                 .arg(server.baseUrl());
        QObject *web = show(WebViewPage::HTMLTEXT, html);
        QVERIFY(web);
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("done"), 20000);
        // That nothing happens cannot be polled for, so a fixed wait gives a late launch time to
        // show up.
        QTest::qWait(300);
        QCOMPARE(m_opened, QList<QUrl>{});

        // The user clicks the link that covers the page.
        QTRY_VERIFY(m_window->isExposed());
        // A real mouse event is needed here, because the click made by the page's script does not
        // count as the user's.
        const QPoint centre(m_window->width() / 2, m_window->height() / 2);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
        // The exact list is compared: one entry for the clicked link and none for the three
        // refused window.open calls.
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QUrl>{QUrl(server.baseUrl() + QStringLiteral("/blank"))}, 10000);
        QTest::qWait(300);
        // Neither the pop-ups nor the clicked link was fetched by the app's own engine.
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(web->property("url").toUrl(), m_page->initialUrl());
    }

    // alert() while the page loads: the indicator closes and the app's dialog is there to answer; the page
    // goes on loading once it is answered.
    void alertWhileLoadingCanBeAnswered()
    {
        // The dialog is drawn by this overlay, so it must exist before the page asks its question.
        QVERIFY(addOverlay());
        // The alert blocks the script, so the title changes only once the page has received its
        // answer.
        const QString html = QStringLiteral("<html><head><title>before</title></head><body><script>"
                                            "alert('hello'); document.title = 'answered';"
                                            "</script></body></html>");
        QObject *web = show(WebViewPage::HTMLTEXT, html);
        QVERIFY(web);
        QQuickItem *ok = nullptr;
        // The assignment is repeated at each poll, so ok holds the button as soon as it is shown.
        QTRY_VERIFY_WITH_TIMEOUT((ok = shownItem(m_window->contentItem(), QStringLiteral("webScriptOk"))), 20000);
        QVERIFY(!m_hud->loadingVisible());
        // Emits the button's clicked signal directly, which needs no mouse position or window
        // focus.
        QMetaObject::invokeMethod(ok, "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("answered"), 20000);
        QVERIFY(!m_hud->loadingVisible());
    }

    // The page's alert, confirm and prompt as the app's dialog; each path answers the page once.
    void scriptDialogsAreAnswered_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // String() makes the answer readable as a title: a boolean becomes "true" or "false", and
        // a cancelled prompt becomes "null", which differs from an empty text.
        const QString confirm = QStringLiteral("document.title = String(confirm('sure?'));");
        const QString prompt = QStringLiteral("document.title = String(prompt('name?', 'def'));");
        QTest::newRow("alert, ok") << QStringLiteral("alert('hello'); document.title = 'answered';") << "ok"
                                   << "answered";
        QTest::newRow("confirm, ok") << confirm << "ok" << "true";
        QTest::newRow("confirm, cancel") << confirm << "cancel" << "false";
        // Dismissing the dialog from outside must answer like Cancel, or the page's script would
        // wait on.
        QTest::newRow("confirm, mask") << confirm << "mask" << "false";
        QTest::newRow("prompt, typed and ok") << prompt << "type" << "typed";
        // The field is left untouched, so Return sends the default text of the prompt.
        QTest::newRow("prompt, Return") << prompt << "return" << "def";
        QTest::newRow("prompt, cancel") << prompt << "cancel" << "null";
        QTest::newRow("prompt, mask") << prompt << "mask" << "null";
    }
    void scriptDialogsAreAnswered()
    {
        QFETCH(QString, script);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QVERIFY(addOverlay());
        const QString html = QStringLiteral("<html><head><title>before</title></head><body><script>%1</script>"
                                            "</body></html>").arg(script);
        QObject *web = show(WebViewPage::HTMLTEXT, html);
        QVERIFY(web);
        QQuickItem *ok = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ok = shownItem(m_window->contentItem(), QStringLiteral("webScriptOk"))), 20000);
        QCOMPARE(m_hud->dialogCount(), 1);
        QVERIFY(!m_hud->loadingVisible());
        QCOMPARE(ok->property("text").toString(), QStringLiteral("确定"));
        QQuickItem *cancel = shownItem(m_window->contentItem(), QStringLiteral("webScriptCancel"));
        // An alert has nothing to cancel, so the button must be missing there and present for
        // confirm and prompt.
        QCOMPARE(cancel != nullptr, !script.startsWith(QLatin1String("alert")));
        QQuickItem *field = shownItem(m_window->contentItem(), QStringLiteral("webScriptField"));
        // Only a prompt asks for text, so the field must be missing for the other two kinds.
        QCOMPARE(field != nullptr, script.contains(QLatin1String("prompt")));
        if (path == QLatin1String("ok")) {
            QMetaObject::invokeMethod(ok, "clicked");
        } else if (path == QLatin1String("cancel")) {
            QMetaObject::invokeMethod(cancel, "clicked");
        } else if (path == QLatin1String("mask")) {
            // Closes the dialog through the HUD model, without touching its buttons.
            m_hud->dismiss();
        } else if (path == QLatin1String("type")) {
            // Replaces the default "def", so the page must receive the field's present text.
            field->setProperty("text", QStringLiteral("typed"));
            QMetaObject::invokeMethod(ok, "clicked");
        } else if (path == QLatin1String("return")) {
            // A key goes to the item with focus, so the window has to be active first. The test
            // does not focus the field itself: the dialog must do that.
            m_window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        }
        QTRY_COMPARE_WITH_TIMEOUT(title(web), expected, 20000);
        // Polled separately, since the dialog may close a little after the page has received its
        // answer.
        QTRY_COMPARE(m_hud->dialogCount(), 0);
    }

    // A question still open when its page goes: the dialog goes with it and the next page is asked afresh.
    void scriptDialogGoesWithItsPage()
    {
        QVERIFY(addOverlay());
        const QString html = QStringLiteral("<html><body><script>confirm('sure?');</script></body></html>");
        QVERIFY(show(WebViewPage::HTMLTEXT, html));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(m_window->contentItem(), QStringLiteral("webScriptOk")), 20000);
        // The view is destroyed while the script still waits for the answer to confirm.
        closeView();
        QTRY_COMPARE(m_hud->dialogCount(), 0);
        // The old button must be gone before the next page opens, or the search below could find
        // it and click a dead dialog.
        QTRY_VERIFY(!shownItem(m_window->contentItem(), QStringLiteral("webScriptOk")));
        QObject *web = show(WebViewPage::HTMLTEXT,
                            QStringLiteral("<html><body><script>document.title = String(confirm('again?'));"
                                           "</script></body></html>"));
        QVERIFY(web);
        QQuickItem *ok = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ok = shownItem(m_window->contentItem(), QStringLiteral("webScriptOk"))), 20000);
        QMetaObject::invokeMethod(ok, "clicked");
        // "true" arrives only if the new dialog is tied to the new page and no earlier answer is
        // reused.
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("true"), 20000);
    }

    // Without the engine's helper process the page offers the desktop browser, and the program lives on
    // (the engine would end it with an abort): run in a child process of this test.
    void missingHelperProcessShowsTheFallback()
    {
        // A separate process is needed because the engine may already be loaded in this one, and
        // an abort there would end the entire test run.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/nonexistent/QtWebEngineProcess"));
        child.setProcessEnvironment(env);
        // Both output streams are merged, so a failure message shows everything the child wrote.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The test program starts itself with a function name as its argument, and Qt Test then
        // runs that function alone, with the usual setup and cleanup around it.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fallbackWithoutHelper")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        // An abort would appear here as a crash exit, not as an exit code.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(child.exitCode() == 0, output.constData());
        // A skipped test also ends with exit code 0, so the PASS line is what shows that the child
        // really ran its checks.
        QVERIFY2(output.contains("PASS   : TstWebView::fallbackWithoutHelper()"), output.constData());
    }
    // The child's half: with the helper missing, a web page shows the fallback.
    void fallbackWithoutHelper()
    {
        // In an ordinary run the helper path is not the nonexistent one and the test is skipped,
        // as it has meaning only in the child.
        if (!qEnvironmentVariable("QTWEBENGINEPROCESS_PATH").startsWith(QLatin1String("/nonexistent/")))
            QSKIP("run by missingHelperProcessShowsTheFallback");
        // This also demands the warning: Qt Test fails the function if no matching message
        // appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("helper process")));
        // The return value is ignored because no web item is expected. The outer view must still
        // exist, as checked next.
        show(WebViewPage::URL, QStringLiteral("https://example.com/"));
        QVERIFY(m_view);
        auto *fallback = m_view->findChild<QQuickItem *>(QStringLiteral("webFallback"));
        QVERIFY(fallback);
        QTRY_VERIFY(fallback->isVisible());
        QVERIFY(!m_page->engineAvailable());
        QVERIFY(!m_view->findChild<QObject *>(QStringLiteral("webEngineView")));
        // The missing helper has to be noticed before the engine is loaded, since the fallback
        // must not bring in its library.
        QVERIFY(!webEngineMapped());
        auto *button = m_view->findChild<QQuickItem *>(QStringLiteral("webOpenInBrowser"));
        QVERIFY(button && button->isVisible());
        QMetaObject::invokeMethod(button, "clicked");
        // The button must hand over the page's own address, exactly once.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    }

    void downloadsAndPermissionsAreRefused()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const QString &target) {
            // The file is marked as an attachment, so following the link is a download and not a
            // navigation.
            if (target == QLatin1String("/file.bin")) {
                auto r = TestHttpServer::ok(QByteArray(4096, 'x'), "application/octet-stream");
                r.headers << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=file.bin"));
                return r;
            }
            // The two answers arrive in no fixed order, so they are sorted before being joined,
            // and the title changes only when both are in. The relative link works because the
            // page comes from the server.
            return TestHttpServer::ok(
                "<html><head><title>start</title></head><body><a id=\"d\" href=\"/file.bin\" download>f</a><script>"
                "var results = [];"
                "function report(r) {"
                "  results.push(r);"
                "  if (results.length === 2) document.title = results.sort().join(' ');"
                "}"
                "Notification.requestPermission().then(function (p) { report('notify:' + p); });"
                "navigator.geolocation.getCurrentPosition(function () { report('geo:granted'); },"
                "  function (e) { report('geo:' + e.code); });"
                "document.getElementById('d').click();"
                "</script></body></html>",
                "text/html");
        });
        QObject *web = show(WebViewPage::URL, server.baseUrl() + QStringLiteral("/"));
        QVERIFY(web);
        // In the geolocation standard, error code 1 means permission denied, as opposed to a
        // position that is unavailable or timed out.
        QTRY_COMPARE_WITH_TIMEOUT(title(web), QStringLiteral("geo:1 notify:denied"), 20000);
        // A file could still appear after the title has changed, so the directory is read only
        // after a pause.
        QTest::qWait(500);
        // A directory that does not exist also gives an empty list, which is an equally good
        // outcome here.
        const QStringList downloaded = QDir(m_home->file(QStringLiteral("Downloads"))).entryList(QDir::Files);
        QVERIFY2(downloaded.isEmpty(), qPrintable(downloaded.join(u' ')));
    }

    void fallbackOffersTheBrowser()
    {
        QObject *web = show(WebViewPage::URL, QStringLiteral("https://example.com/"));
        QVERIFY(web);
        // Reports the failure by hand after the web item was made. Unlike the child's test, this
        // covers the switch away from an engine that is already loaded.
        m_page->engineFailed(QStringLiteral("test"));
        auto *fallback = m_view->findChild<QQuickItem *>(QStringLiteral("webFallback"));
        QVERIFY(fallback);
        QTRY_VERIFY(fallback->isVisible());
        // Polled because the web item may be removed some event loop turns after the fallback
        // appears.
        QTRY_VERIFY(!m_view->findChild<QObject *>(QStringLiteral("webEngineView")));
        auto *button = m_view->findChild<QQuickItem *>(QStringLiteral("webOpenInBrowser"));
        QVERIFY(button && button->isVisible());
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))});
    }
};

int main(int argc, char **argv)
{
    // As in the app: set before the application object, the web engine loads with the first page.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    TstWebView test;
    // The arguments are passed on to Qt Test, which is how the child process can be told to run a
    // single function.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_view.moc"

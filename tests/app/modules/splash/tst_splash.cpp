// The splash page: the wait, the consent flag, the dialog's buttons and back key, and its two links.
#include "app/modules/splash/bindings/splash_binding.h"
#include "app/modules/splash/controllers/splash_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"
#include "support/wait_for_future.h"

#include <QCborValue>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Each test function, and each row of its data, runs between its own init() and cleanup(). It
// therefore gets a new temporary home, cache, registry, HUD and navigator, and no stored flag or
// open page carries over to the next one. openSplash() puts the page on the stack and routes its
// exit request into a counter.
class TestSplash : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    // The navigator takes this by reference, so it is created before the navigator and released
    // after it.
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<AppNavigator> m_nav;
    // The navigator is given this list by address, so it is a member and not a local of init().
    QList<AppRoute> m_routes;
    // How often the page asked to close the app. The callback only counts, so a test can go on
    // after the request.
    int m_exits = 0;

    // Returns null when the navigator refuses the route or the page's controller is of another
    // type, so callers check the result before using it.
    SplashController *openSplash()
    {
        if (!m_nav->toNamed(QStringLiteral("/splash")))
            return nullptr;
        auto *c = qobject_cast<SplashController *>(m_nav->currentController());
        if (c)
            c->setExitRequest([this] { ++m_exits; });
        return c;
    }
    // Has to run before openSplash() for the page to start with the value. QVERIFY leaves only
    // this helper: after a failed write the test is marked as failed, but its remaining lines
    // still run.
    void setPreference(const QString &key, const QVariant &value)
    {
        QVERIFY(waitForFuture(YdCache::getInstance()->preferences()->setValue(key, QCborValue::fromVariant(value))));
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the home comes before the cache, and the registry before the
        // navigator that refers to it.
        m_home = std::make_unique<TempHome>();
        YdCache::preInit();
        m_registry = std::make_unique<Registry>();
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        Langs::setCurrent(AppLang::Zh);
        // Only the splash route has a binding. The other two merely give the stack something to
        // hold, and no route names a page file.
        m_routes = {{QStringLiteral("/tabs"), QUrl(), RouteTransition::RightToLeft, nullptr},
                    {QStringLiteral("/other"), QUrl(), RouteTransition::RightToLeft, nullptr},
                    {QStringLiteral("/splash"), QUrl(), RouteTransition::RightToLeft, &SplashBinding::dependencies}};
        m_nav = std::make_unique<AppNavigator>(*m_registry, &m_routes);
        // Two pages lie below the splash page, so a later depth of 1 shows that the tabs replaced
        // the whole stack and were not pushed on top of it.
        QVERIFY(m_nav->toNamed(QStringLiteral("/tabs")));
        QVERIFY(m_nav->toNamed(QStringLiteral("/other")));
        m_exits = 0;
    }
    void cleanup()
    {
        // Taken down in reverse: the navigator goes before the registry it refers to, and the
        // current HUD is cleared before its object is deleted, so the static pointer does not
        // dangle.
        m_nav.reset();
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        m_registry.reset();
        YdCache::resetForTests();
        m_home.reset();
    }

    // Only a stored boolean true skips the dialog; an absent flag, a false one and a value of
    // another type all lead to the question.
    void afterOneSecond_data()
    {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("dialog");
        // An invalid variant stands for a key that was not written: the test then skips
        // setPreference().
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << true;
        // QVariant would convert the text "true" to true, so this row shows that the stored type
        // counts as well as the value.
        QTest::newRow("not a boolean") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("true") << QVariant(true) << false;
    }
    void afterOneSecond()
    {
        QFETCH(QVariant, flag);
        QFETCH(bool, dialog);
        if (flag.isValid())
            setPreference(CacheKeys::has_agreed_privacy_policy, flag);
        // Started before the page opens, so the measured time cannot be shorter than the page's
        // own wait.
        QElapsedTimer clock;
        clock.start();
        SplashController *c = openSplash();
        QVERIFY(c);
        // A second ready call (a rebuilt page) starts no second wait.
        c->onReady();
        // Both spies start after the page is open and ready, so opening it is not counted and what
        // they record comes from the end of the wait.
        QSignalSpy shown(c, &SplashController::dialogVisibleChanged);
        QSignalSpy routes(m_nav.get(), &AppNavigator::currentRouteChanged);
        QVERIFY(!c->dialogVisible());
        if (dialog) {
            QTRY_VERIFY_WITH_TIMEOUT(c->dialogVisible(), 3000);
            QCOMPARE(m_nav->currentRoute(), QStringLiteral("/splash"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_nav->currentRoute(), QStringLiteral("/tabs"), 3000);
            QCOMPARE(m_nav->depth(), 1);
        }
        // The bound is a little under a second because Qt's timers may fire slightly early.
        QVERIFY(clock.elapsed() >= 900);
        // Long enough for a second wait to end as well. Had the repeated ready call started one,
        // the counts below would be higher.
        QTest::qWait(1100);
        QCOMPARE(shown.count(), dialog ? 1 : 0);
        QCOMPARE(routes.count(), dialog ? 0 : 1);
        QCOMPARE(m_exits, 0);
    }

    // Nothing is waited for after the click: by the time clickAgree() returns, the tabs are open
    // and the flag can be read.
    void agreeStoresTheFlagAndOpensTheTabs()
    {
        SplashController *c = openSplash();
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->dialogVisible(), 3000);
        c->clickAgree();
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/tabs"));
        QCOMPARE(m_nav->depth(), 1);
        QVERIFY(SplashController::hasAgreed());
        // Dropping the cache and starting it again makes the next read come from what was stored,
        // not from the instance that clickAgree() wrote to.
        YdCache::resetForTests();
        YdCache::preInit();
        QVERIFY(SplashController::hasAgreed());
        QCOMPARE(m_exits, 0);
    }

    // Disagreeing asks to close and leaves the dialog up. Back also asks, but hides the dialog and
    // reports the key as handled. Neither stores consent or leaves the route.
    void disagreeAndBackAskToClose()
    {
        SplashController *c = openSplash();
        QVERIFY(c);
        QVERIFY(!c->backPressed()); // no dialog yet: the page's back rule is the usual one
        QTRY_VERIFY_WITH_TIMEOUT(c->dialogVisible(), 3000);
        c->clickDisagree();
        QCOMPARE(m_exits, 1);
        // The platform did not close the app: the dialog stays.
        QVERIFY(c->dialogVisible());
        QVERIFY(c->backPressed());
        QVERIFY(!c->dialogVisible());
        QCOMPARE(m_exits, 2);
        QVERIFY(!SplashController::hasAgreed());
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/splash"));
    }

    // An empty expected address means that the setting gives no usable site, so the links must
    // open nothing.
    void links_data()
    {
        QTest::addColumn<QVariant>("site");
        QTest::addColumn<QString>("url");
        QTest::newRow("not set") << QVariant() << "";
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("not a web address") << QVariant(QStringLiteral("file:///etc")) << "";
        QTest::newRow("not a text") << QVariant(3) << "";
        QTest::newRow("site") << QVariant(QStringLiteral("http://127.0.0.1:8123"))
                              << "http://127.0.0.1:8123/protocol.html?type=app_service";
        // Only scheme and host are kept: the path "/x", the query and the fragment are replaced by
        // the protocol page's own.
        QTest::newRow("site with a path") << QVariant(QStringLiteral("https://example.org/x?y=1#z"))
                                          << "https://example.org/protocol.html?type=app_service";
    }
    void links()
    {
        QFETCH(QVariant, site);
        QFETCH(QString, url);
        if (site.isValid())
            setPreference(SplashController::privacyPolicyUrlKey, site);
        // The service starts after the preference is written and is registered before the page
        // opens, so the page finds it with the site in place.
        m_registry->put((new GlobalService(nullptr))->init());
        SplashController *c = openSplash();
        QVERIFY(c);
        QCOMPARE(c->agreementUrl(), url);
        QTRY_VERIFY_WITH_TIMEOUT(c->dialogVisible(), 3000);
        // Created after the splash page was pushed, so only the pushes of the links are counted.
        QSignalSpy pushes(m_nav.get(), &AppNavigator::pushRequested);
        // The links as the view's keyboard stops and the message's anchors call them.
        c->openLink(QStringLiteral("agreement"));
        // This name and the empty one below belong to no link. They are ignored, which is why four
        // calls give two pushes.
        c->openLink(QStringLiteral("elsewhere"));
        c->openLink(QString());
        c->openLink(QStringLiteral("privacy"));
        if (url.isEmpty()) {
            QCOMPARE(pushes.count(), 0);
            QCOMPARE(m_hud->toastText(), QStringLiteral("链接格式错误"));
            return;
        }
        QCOMPARE(pushes.count(), 2);
        // The third argument of pushRequested is the page's argument, here a map with the title
        // and the address.
        const QVariantMap first = pushes.at(0).at(2).toMap();
        const QVariantMap second = pushes.at(1).at(2).toMap();
        QCOMPARE(first.value("title").toString(), QStringLiteral("User Agreement"));
        QCOMPARE(second.value("title").toString(), QStringLiteral("Privacy Policy"));
        QCOMPARE(first.value("content").toString(), url);
        QCOMPARE(second.value("content").toString(), url);
        // Back from the web pages returns to the dialog.
        m_nav->back();
        m_nav->back();
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/splash"));
        QVERIFY(c->dialogVisible());
    }

    // The keyboard stops are made from `links`: each must be an anchor of the message, with its name as
    // the anchor's text, in the message's order.
    void linksMatchTheMessage()
    {
        const QString message = SplashController::dialogMessage();
        // Captures the href and the visible text. It expects href to be the first attribute and
        // the text to hold no nested tag.
        const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>([^<]*)</a>"));
        QStringList anchors;
        for (const QRegularExpressionMatch &m : anchor.globalMatch(message))
            anchors << m.captured(1) + QLatin1Char('=') + m.captured(2);
        QStringList stops;
        for (const QVariant &link : SplashController::links()) {
            const QVariantMap map = link.toMap();
            stops << map.value(QStringLiteral("href")).toString() + QLatin1Char('=') + map.value(QStringLiteral("name")).toString();
        }
        QCOMPARE(stops, anchors);
        // Compared with fixed values too: if neither the pattern nor links() gave anything, the
        // comparison above would pass on two empty lists.
        QCOMPARE(stops, (QStringList{QStringLiteral("agreement=User Agreement"), QStringLiteral("privacy=Privacy Policy")}));
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"

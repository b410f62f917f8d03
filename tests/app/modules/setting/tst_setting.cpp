// The settings page and the selection page: what the rows show, the choices of each type and what taking
// one stores, and the full name-list refresh against a local listing service.
#include "app/modules/setting/controllers/setting_controller.h"
#include "app/modules/simplesel/controllers/simplesel_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/services/lof_service.h"
#include "common/services/stock_name_service.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"
#include "support/test_http_server.h"
#include "support/wait_for_future.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds the route argument of the selection page, whose type entry decides which choices it
// offers.
QVariantMap typeArg(const QString &type)
{
    return {{QStringLiteral("type"), type}};
}

// Builds a JSON array with codes counting up from 600000, so no code repeats and the stored map
// has as many entries as asked for. With 2 entries the codes are 600000 and 600001, named N0 and
// N1; with 0 the body is an empty array.
TestHttpServer::Reply listing(int entries)
{
    QByteArray body = "[";
    for (int i = 0; i < entries; ++i) {
        if (i)
            body += ',';
        body += R"({"code":")" + QByteArray::number(600000 + i) + R"(","name":"N)" + QByteArray::number(i) + R"("})";
    }
    body += ']';
    return TestHttpServer::ok(body, "application/json; charset=utf-8");
}

} // namespace

// Each test starts with a temporary home, a fresh registry holding the settings service, a HUD to
// read toasts from and a local server in place of the listing service. Controllers are built on a
// hand-made RouteScope when a single page is enough, and through AppNavigator when going back
// matters. Stored values are checked by restartSettings(), which builds the settings again from
// the cache.
class TestSetting : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<TestHttpServer> m_server;
    // Points to the service put into m_registry, so it is set again whenever the registry is
    // replaced.
    GlobalService *m_settings = nullptr;

    // Plays an app restart. The flush comes first so that pending values are written before the
    // copy in memory is dropped; the new service then has only the stored values to start from.
    // Pointers to the former settings service must not be used afterwards.
    void restartSettings()
    {
        YdCache::flush();
        YdCache::resetForTests();
        YdCache::preInit();
        m_registry = std::make_unique<Registry>();
        m_settings = m_registry->put((new GlobalService(nullptr))->init());
    }

private Q_SLOTS:
    void init()
    {
        // The temporary home has to exist before the cache is set up, so that the test works on
        // its own files.
        m_home = std::make_unique<TempHome>();
        YdCache::preInit();
        m_registry = std::make_unique<Registry>();
        m_settings = m_registry->put((new GlobalService(nullptr))->init());
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        // The expected texts are Chinese, so the language is fixed here instead of following the
        // machine. cleanup() sets it again because a test may have switched to English.
        Langs::setLocale(QLocale(QLocale::Chinese, QLocale::China));
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // The address is read after listen(), when the server has its port.
        StockNameService::setBaseUrl(m_server->baseUrl());
        StockNameService::setTimeoutMs(2000);
        // The name list is held in static state, so a list left by the test before would otherwise
        // show up in this one.
        StockNameService::resetMemoryCopy();
    }
    void cleanup()
    {
        // The current HUD is cleared before the object goes, so the static pointer never refers to
        // a deleted model.
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        m_registry.reset();
        m_server.reset();
        // The base URL is static as well and would otherwise still name the server that has just
        // been stopped.
        StockNameService::setBaseUrl({});
        StockNameService::resetMemoryCopy();
        YdCache::resetForTests();
        m_home.reset();
        Langs::setLocale(QLocale(QLocale::Chinese, QLocale::China));
    }

    void choices_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("current");

        // Values and names belong together by position: 0.15 is the eleventh value and 15% the
        // eleventh name. An entry added to one list needs its partner in the other.
        const QStringList near{"0.01", "0.02", "0.03", "0.04", "0.05", "0.06",
                               "0.07", "0.08", "0.09", "0.1",  "0.15", "0.2"};
        const QStringList nearNames{"1%", "2%", "3%", "4%", "5%", "6%", "7%", "8%", "9%", "10%", "15%", "20%"};
        // The current values in these rows, dark, zh and 0.03, are what the settings hold in a
        // fresh home, since choices() changes nothing beforehand.
        QTest::newRow("theme") << QVariant(typeArg("theme")) << "深色模式"
                               << QStringList{"跟随系统", "深色模式", "浅色模式"}
                               << QStringList{"system", "dark", "light"} << "dark";
        QTest::newRow("language") << QVariant(typeArg("language")) << "多语言" << QStringList{"中文", "English"}
                                  << QStringList{"zh", "en"} << "zh";
        QTest::newRow("near points") << QVariant(typeArg("near points")) << "临近买卖点" << nearNames << near
                                     << "0.03";
        // An unknown type, a type that is not text and a missing argument all give an empty page:
        // no title, no choices and no current value.
        QTest::newRow("unknown type") << QVariant(typeArg("colour")) << "" << QStringList{} << QStringList{} << "";
        QTest::newRow("type not a text") << QVariant(QVariantMap{{"type", 3}}) << "" << QStringList{}
                                         << QStringList{} << "";
        QTest::newRow("no argument") << QVariant() << "" << QStringList{} << QStringList{} << "";
    }
    void choices()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QString, current);

        // The scope stands in for the navigator and hands the argument straight to the controller.
        RouteScope scope(*m_registry, nullptr, QStringLiteral("/simplesel"), QString(), argument);
        SimpleselController c(scope);
        QCOMPARE(c.title(), title);
        QStringList gotNames, gotValues;
        for (const QVariant &choice : c.choices()) {
            gotNames << choice.toMap().value("name").toString();
            gotValues << choice.toMap().value("value").toString();
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotValues, values);
        QCOMPARE(c.currentValue(), current);
        // A choice out of range takes nothing.
        c.sel(int(values.size()));
        // The index passed is one past the last choice, so 3 for the three themes. For the rows
        // without choices it is 0, which is out of range there too.
        QCOMPARE(c.currentValue(), current);
    }

    // The current value of the threshold is its shortest decimal text, so that it matches its choice.
    void nearPointCurrentValue_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.03") << 0.03 << "0.03" << "3%";
        QTest::newRow("0.1") << 0.1 << "0.1" << "10%";
        QTest::newRow("0.15") << 0.15 << "0.15" << "15%";
        // The value comes from arithmetic here, and its text must still be exactly 0.07, or no
        // choice would be marked as current.
        QTest::newRow("0.07 as a sum") << 0.01 * 7 << "0.07" << "7%";
        // 0.025 keeps its own text on the selection page and so matches no choice, while the
        // settings page rounds 2.5 percent to 3%.
        QTest::newRow("not a choice") << 0.025 << "0.025" << "3%";
    }
    void nearPointCurrentValue()
    {
        QFETCH(double, stored);
        QFETCH(QString, current);
        QFETCH(QString, shown);

        QVERIFY(waitForFuture(m_settings->changeNearBSPoint(stored)));
        RouteScope scope(*m_registry, nullptr, QStringLiteral("/simplesel"), QString(), typeArg("near points"));
        SimpleselController c(scope);
        QCOMPARE(c.currentValue(), current);
        int checked = 0;
        // Each comparison adds 0 or 1, so checked is the number of choices that would show as
        // current.
        for (const QVariant &choice : c.choices())
            checked += choice.toMap().value("value").toString() == c.currentValue();
        QCOMPARE(checked, current == QLatin1String("0.025") ? 0 : 1);
        RouteScope settingScope(*m_registry, nullptr, QStringLiteral("/setting"), QString(), QVariant());
        // The settings page uses the same registry, so it shows the threshold stored above as a
        // percentage.
        QCOMPARE(SettingController(settingScope).nearPointText(), shown);
    }

    // Taking a choice changes the running app at once, goes back, shows on the settings page and survives a
    // restart.
    void sel_data()
    {
        // theme, language and near give the whole state expected afterwards, so a row also shows
        // that the two settings it does not touch stay as they were. index is the position in the
        // list of choices.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("near");
        QTest::addColumn<QString>("settingText");

        // The settings page words the theme as the state of dark mode: following the system, on
        // for dark and off for light.
        QTest::newRow("system") << "theme" << 0 << "system" << "zh" << 0.03 << "跟随系统";
        QTest::newRow("dark") << "theme" << 1 << "dark" << "zh" << 0.03 << "已开启";
        QTest::newRow("light") << "theme" << 2 << "light" << "zh" << 0.03 << "已关闭";
        QTest::newRow("English") << "language" << 1 << "dark" << "en" << 0.03 << "English";
        QTest::newRow("Chinese") << "language" << 0 << "dark" << "zh" << 0.03 << "中文";
        QTest::newRow("1%") << "near points" << 0 << "dark" << "zh" << 0.01 << "1%";
        // Index 10 picks 0.15 and index 11 picks 0.2, the last two values of the threshold list.
        QTest::newRow("15%") << "near points" << 10 << "dark" << "zh" << 0.15 << "15%";
        QTest::newRow("20%") << "near points" << 11 << "dark" << "zh" << 0.2 << "20%";
    }
    void sel()
    {
        QFETCH(QString, type);
        QFETCH(int, index);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(double, near);
        QFETCH(QString, settingText);

        // Start from the other end of each setting, so that every choice changes something.
        if (type == QLatin1String("theme"))
            QVERIFY(waitForFuture(m_settings->changeThemeMode(index == 1 ? GlobalService::ThemeMode::Light
                                                                         : GlobalService::ThemeMode::Dark)));
        // Only the Chinese row needs a change first, as the settings start with zh. The threshold
        // rows need none, because 0.03 differs from 0.01, 0.15 and 0.2.
        if (type == QLatin1String("language") && language == QLatin1String("zh"))
            QVERIFY(waitForFuture(m_settings->changeLocale(QLocale(QLocale::English))));

        {
        // The navigator lives in this inner block so that it and its pages are gone before
        // restartSettings() replaces the registry they were built on.
        AppNavigator navigator(*m_registry);
        QVERIFY(navigator.toNamed(QStringLiteral("/setting")));
        auto *setting = qobject_cast<SettingController *>(navigator.currentController());
        QVERIFY(setting);
        // The settings page stays open under the selection page, so the spy set up here records
        // the change made from there.
        QSignalSpy texts(setting, &SettingController::textsChanged);
        QVERIFY(navigator.toNamed(QStringLiteral("/simplesel"), typeArg(type)));
        auto *c = qobject_cast<SimpleselController *>(navigator.currentController());
        QVERIFY(c);
        c->sel(index);
        // Taking the choice has already gone back by the time sel() returns, so the route is
        // checked without waiting.
        QCOMPARE(navigator.currentRoute(), QStringLiteral("/setting"));
        QCOMPARE(GlobalService::themeModeName(m_settings->themeMode()), theme);
        QCOMPARE(QLocale::languageToCode(m_settings->locale().language()), language);
        QCOMPARE(m_settings->nearBSPoint(), near);
        QVERIFY(!texts.isEmpty());
        // Picks the row text that belongs to the type under test. It is a lambda so that
        // QTRY_COMPARE reads the text anew on each try.
        const auto shown = [&] {
            return type == QLatin1String("theme")      ? setting->themeText()
                   : type == QLatin1String("language") ? setting->languageText()
                                                       : setting->nearPointText();
        };
        QTRY_COMPARE(shown(), settingText);
        // The language of the texts may follow the setting a little later, so this waits. The
        // other types leave it alone.
        if (type == QLatin1String("language"))
            QTRY_COMPARE(Langs::current(), language == QLatin1String("en") ? AppLang::En : AppLang::Zh);
        }

        // From here m_settings is a new service, so the values compared below come from the cache
        // and not from the calls above.
        restartSettings();
        QCOMPARE(GlobalService::themeModeName(m_settings->themeMode()), theme);
        QCOMPARE(QLocale::languageToCode(m_settings->locale().language()), language);
        QCOMPARE(m_settings->nearBSPoint(), near);
    }

    void lofRowAndSwitch()
    {
        RouteScope scope(*m_registry, nullptr, QStringLiteral("/setting"), QString(), QVariant());
        SettingController c(scope);
        QVERIFY(!m_settings->lofEnabled());
        c.clickLof();
        QVERIFY(m_settings->lofEnabled());
        // Setting the value it already has keeps the switch on, whereas clickLof() flips it each
        // time.
        c.setLofEnabled(true);
        QVERIFY(m_settings->lofEnabled());
        c.clickLof();
        QVERIFY(!m_settings->lofEnabled());
        // The switch was on and then off again before the restart, so the later of the two stored
        // states has to win.
        restartSettings();
        QVERIFY(!m_settings->lofEnabled());
    }

    // The switch reaches the app's LOF service: turned on, it asks the service at once and the drawer's
    // marker follows the answer; turned off, the marker goes without asking again.
    void lofSwitchStartsACheck()
    {
        // The LOF service gets the settings object itself, which is how a switch made on the page
        // can reach it.
        LofService *lof = LofService::registerService(*m_registry, m_settings);
        lof->setBaseUrl(m_server->baseUrl());
        // One fund with status 1 is enough for the service to report arbitrage. The same reply
        // serves both checks.
        m_server->setDefaultReply(TestHttpServer::ok(R"({"data":{"funds":[{"code":"160119","status":1}]}})"));
        QSignalSpy finished(lof, &LofService::checkFinished);
        RouteScope scope(*m_registry, nullptr, QStringLiteral("/setting"), QString(), QVariant());
        SettingController c(scope);
        // With the switch off at the start, neither registering the service nor opening the page
        // sends a request.
        QCOMPARE(m_server->requestCount(), 0);
        c.clickLof();
        QVERIFY(m_server->waitForRequests(1));
        QTRY_VERIFY(lof->hasArbitrage());
        c.setLofEnabled(false);
        // Checked without waiting: the marker must be gone as soon as the switch is off, not after
        // another answer.
        QVERIFY(!lof->hasArbitrage());
        c.setLofEnabled(true);
        QVERIFY(m_server->waitForRequests(2));
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(lof->hasArbitrage());
        // Two requests for two times switched on, so switching off in between sent none.
        QCOMPARE(m_server->requestCount(), 2);
    }

    void refreshToasts_data()
    {
        QTest::addColumn<TestHttpServer::Reply>("reply");
        QTest::addColumn<QString>("toast");
        // The toast carries the number of entries received, 3 in this row.
        QTest::newRow("entries") << listing(3) << "刷新成功 3 条";
        // A valid answer with no entries counts as a failure, with the same toast as a service
        // error.
        QTest::newRow("empty list") << listing(0) << "刷新失败";
        QTest::newRow("service error") << TestHttpServer::status(503) << "刷新失败";
    }
    void refreshToasts()
    {
        QFETCH(TestHttpServer::Reply, reply);
        QFETCH(QString, toast);

        m_server->setDefaultReply(reply);
        RouteScope scope(*m_registry, nullptr, QStringLiteral("/setting"), QString(), QVariant());
        SettingController c(scope);
        // Counts the changes of the busy state. A whole refresh makes two, one when it starts and
        // one when it ends.
        QSignalSpy busy(&c, &SettingController::refreshingChanged);
        c.refreshAllStockCodes();
        // The flag is set before refreshAllStockCodes() returns, and this is what lets the next
        // call see that one is running.
        QVERIFY(c.refreshing());
        // A second tap while one runs starts nothing.
        c.refreshAllStockCodes();
        QCOMPARE(busy.count(), 1);
        // The wait allows 10 seconds, well above the 2 second timeout set in init(), so a slow
        // request ends by itself first.
        QVERIFY(waitForFuture(c.lastRefresh(), 10000));
        QVERIFY(!c.refreshing());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(m_hud->toastText(), toast);
        // One request for the two calls, and for the 503 reply too, so a failed refresh is not
        // tried again by itself.
        QCOMPARE(m_server->requestCount(), 1);
        // Over again once it has ended.
        c.refreshAllStockCodes();
        // The flag is up again at once, and after this run the server has seen two requests. This
        // holds after a failure as well, so an error does not block later refreshes.
        QVERIFY(c.refreshing());
        QVERIFY(waitForFuture(c.lastRefresh(), 10000));
        QCOMPARE(m_server->requestCount(), 2);
    }

    // A page closed while its refresh runs: nothing reaches the gone controller, no toast on another page,
    // and the list is still stored.
    void refreshOutlivesThePage()
    {
        // The reply is sent in parts, so the page can be closed while the answer is still on its
        // way.
        m_server->setDefaultReply(TestHttpServer::split(listing(2).body, 300));
        auto scope = std::make_unique<RouteScope>(*m_registry, nullptr, QStringLiteral("/setting"), QString(),
                                                  QVariant());
        auto c = std::make_unique<SettingController>(*scope);
        c->refreshAllStockCodes();
        // The request must have reached the server before the page goes, otherwise the test would
        // not cover a refresh under way.
        QVERIFY(m_server->waitForRequests(1));
        // The controller goes before the scope it was built on, the reverse of the order in which
        // they were made.
        c.reset();
        scope.reset();
        // The result is read from the name service, since the controller that started the refresh
        // no longer exists. Two entries were listed, so two are stored.
        QTRY_COMPARE(StockNameService::cachedStockMap().size(), 2);
        // A toast could still come just after the list is stored, so events run a little longer
        // before the check that there is none.
        QTest::qWait(50);
        QVERIFY(!m_hud->toastVisible());
    }
};

// Supplies main() for this test program, and the include below brings in the moc code for the
// class declared here.
QTEST_MAIN(TestSetting)
#include "tst_setting.moc"

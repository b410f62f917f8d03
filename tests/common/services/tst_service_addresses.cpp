#include "common/global_service.h"
#include "common/https/yd_api.h"
#include "common/services/lof_service.h"
#include "common/services/stock_name_service.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"
#include "support/test_http_server.h"
#include "support/wait_for_future.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The three outside services take their addresses from the settings, as a user or an end-to-end run
// stores them; nothing in these tests sets an address on a client directly.
class TstServiceAddresses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedAddressesReachTheClients();
    void absentAddressesTakeTheDefaults();

private:
    GlobalService *startSettings(const QCborMap &stored);

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<HudModel> m_hud;
};

void TstServiceAddresses::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_hud = std::make_unique<HudModel>(nullptr);
    HudModel::setCurrent(m_hud.get());
}

void TstServiceAddresses::cleanup()
{
    Registry::global().clear();
    HudModel::setCurrent(nullptr);
    m_hud.reset();
    YdCache::resetForTests();
    m_home.reset();
}

GlobalService *TstServiceAddresses::startSettings(const QCborMap &stored)
{
    KeyValueFile *prefs = SharedPreferences::getInstance();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        prefs->setValue(it.key().toString(), it.value());
    YdCache::resetForTests(); // a new run reads them from the file
    auto *settings = Registry::global().put(new GlobalService(nullptr));
    settings->init();
    return settings;
}

void TstServiceAddresses::storedAddressesReachTheClients()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setDefaultReply(TestHttpServer::ok("[]"));
    const QString address = u" "_qs + server.baseUrl() + u"/ "_qs; // as typed, with a slash and spaces
    GlobalService *settings = startSettings({{QString(GlobalService::quoteServiceUrlKey), address},
                                             {QString(GlobalService::listingServiceUrlKey), address},
                                             {QString(GlobalService::lofServiceUrlKey), address},
                                             {QString(GlobalService::lofEnabledKey), true}});

    YdApi api;
    QVERIFY(waitForFuture(api.requestStockData({u"600000"_qs}), 10000));
    QVERIFY(waitForFuture(StockNameService::fetchAllAShareStocks(), 10000));
    LofService lof(settings);
    QSignalSpy checked(&lof, &LofService::checkFinished);
    lof.onInit();
    QVERIFY(checked.wait(10000));

    QCOMPARE(server.targets(),
             (QStringList{u"/q=sh600000"_qs,
                          u"/quotes_service/api/json_v2.php/Market_Center.getHQNodeData"
                          u"?page=1&num=100&sort=symbol&asc=1&node=hs_a&_s_r_a=page"_qs,
                          u"/lof/api/v1/funds?start=0&limit=100&premium_rate=5&type=1"_qs}));
}

void TstServiceAddresses::absentAddressesTakeTheDefaults()
{
    GlobalService *settings = startSettings({{QString(GlobalService::lofEnabledKey), true}});
    QCOMPARE(YdApi().buildStockUrl({u"700"_qs}), u"https://qt.gtimg.cn/q=hk00700"_qs);
    QCOMPARE(StockNameService::pageUrl(1).section(u'/', 0, 2), u"https://vip.stock.finance.sina.com.cn"_qs);
    LofService lof(settings);
    QVERIFY(lof.baseUrl().isEmpty()); // no public address: the check never runs
}

QTEST_GUILESS_MAIN(TstServiceAddresses)
#include "tst_service_addresses.moc"

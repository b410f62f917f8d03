#include "common/services/stock_name_service.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"
#include "support/test_http_server.h"
#include "support/wait_for_future.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTest>

namespace {

// A listing page of count elements with the codes first, first + 1, …; every element valid.
QByteArray page(int first, int count)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(QJsonObject{{u"symbol"_qs, u"sh"_qs + QString::number(first + i).rightJustified(6, u'0')},
                             {u"code"_qs, QString::number(first + i).rightJustified(6, u'0')},
                             {u"name"_qs, u"名称"_qs + QString::number(first + i)},
                             {u"trade"_qs, u"10.0"_qs}});
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

TestHttpServer::Reply json(const QByteArray &body)
{
    return TestHttpServer::ok(body, "application/json; charset=utf-8");
}

StockNameMap mapOf(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    StockNameMap m;
    for (const auto &e : entries)
        m.insert(QString::fromUtf8(e.first), QString::fromUtf8(e.second));
    return m;
}

} // namespace

using Replies = QList<TestHttpServer::Reply>;

class TstStockNameService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void paging_data();
    void paging();
    void pagingStopsAfterHundredPages();
    void pageRequestAndProgress();
    void laterNameKeepsPlace();
    void gbkPage();
    void refreshKeepsOrderAcrossRestart();
    void refreshWithoutEntriesChangesNothing();
    void failedPageKeepsEarlierPages();
    void cachedMapOfAnotherTypeReadsEmpty();
    void onlySixDigitCodes();
    void parseTime_data();
    void parseTime();
    void search_data();
    void search();
    void detect_data();
    void detect();

private:
    StockNameMap fetch(StockNameService::Progress progress = {});
    StockNameMap refresh();
    static void restart();
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TestHttpServer> m_server;
};

void TstStockNameService::init()
{
    YdCache::resetForTests();
    StockNameService::resetMemoryCopy();
    m_home = std::make_unique<TempHome>();
    QVERIFY(YdCache::preInit());
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    StockNameService::setBaseUrl(m_server->baseUrl());
    StockNameService::setTimeoutMs(400);
}

StockNameMap TstStockNameService::fetch(StockNameService::Progress progress)
{
    QFuture<StockNameMap> f = StockNameService::fetchAllAShareStocks(std::move(progress));
    if (!waitForFuture(f, 20000))
        return {};
    return f.result();
}

StockNameMap TstStockNameService::refresh()
{
    QFuture<StockNameMap> f = StockNameService::refreshStockMap();
    if (!waitForFuture(f, 20000))
        return {};
    return f.result();
}

void TstStockNameService::restart()
{
    YdCache::resetForTests();
    StockNameService::resetMemoryCopy();
    QVERIFY(YdCache::preInit());
}

// The listing comes sorted by symbol (bj…, sh…, sz…), not by code; ties of suggestions and detection
// depend on that order, so it must survive the cache.
void TstStockNameService::refreshKeepsOrderAcrossRestart()
{
    m_server->enqueue(json(R"([{"code":"920001","name":"北交一号"},{"code":"600000","name":"浦发银行"},)"
                           R"({"code":"000001","name":"平安银行"}])"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const StockNameMap got = refresh();
    QCOMPARE(got.size(), 3);
    restart();
    const StockNameMap cached = StockNameService::cachedStockMap();
    QCOMPARE(cached, got);
    QCOMPARE(cached.entries().first().first, u"920001"_qs);
    const std::optional<QDateTime> at = StockNameService::lastUpdateTime();
    QVERIFY(at.has_value());
    QVERIFY(*at >= before && *at <= QDateTime::currentDateTime());
    // "equal length: map order" follows the stored order
    QCOMPARE(StockNameService::detectStockCode(u"平安银行 浦发银行"_qs), u"600000"_qs);
}

void TstStockNameService::refreshWithoutEntriesChangesNothing()
{
    m_server->enqueue(json(R"([{"code":"600000","name":"浦发银行"}])"));
    refresh();
    const std::optional<QString> time = YdCache::get<QString>(QString(CacheKeys::all_ashare_stock_last_update));
    QVERIFY(time.has_value());

    m_server->enqueue(TestHttpServer::status(503));
    QCOMPARE(refresh().size(), 0);
    restart();
    QCOMPARE(StockNameService::cachedStockMap().size(), 1);
    QCOMPARE(YdCache::get<QString>(QString(CacheKeys::all_ashare_stock_last_update)), time);
}

void TstStockNameService::failedPageKeepsEarlierPages()
{
    m_server->enqueue(json(page(0, 100)));
    m_server->enqueue(json(page(100, 100)));
    m_server->enqueue(TestHttpServer::cut(page(200, 100)));
    QCOMPARE(refresh().size(), 200);
    restart();
    QCOMPARE(StockNameService::cachedStockMap().size(), 200);
}

void TstStockNameService::cachedMapOfAnotherTypeReadsEmpty()
{
    YdCache::set(QString(CacheKeys::all_ashare_stock_map), u"not a map"_qs);
    QCOMPARE(StockNameService::cachedStockMap().size(), 0);
    QCOMPARE(StockNameService::search(u"60"_qs).size(), 0);
    // read again at the next call
    QCborMap m;
    m.insert(u"600000"_qs, u"浦发银行"_qs);
    m.insert(600036, u"招商银行"_qs);
    YdCache::set(QString(CacheKeys::all_ashare_stock_map), QVariant::fromValue(m));
    QCOMPARE(StockNameService::cachedStockMap().value(u"600036"_qs), u"招商银行"_qs);
}

void TstStockNameService::onlySixDigitCodes()
{
    // Codes come back as the stock editor's argument: anything but six digits is skipped, but still counts
    // towards the page.
    QJsonArray a;
    for (const QString &code : {u"../../evil"_qs, u"60000"_qs, u"6000001"_qs, u"sh600000"_qs, u" 600000"_qs,
                                u"６００００１"_qs, u"600000"_qs})
        a.append(QJsonObject{{u"code"_qs, code}, {u"name"_qs, u"名"_qs + code}});
    for (int i = 0; i < 93; ++i)
        a.append(QJsonObject{{u"code"_qs, QString::number(1000 + i).rightJustified(6, u'0')}, {u"name"_qs, u"n"_qs}});
    m_server->enqueue(json(QJsonDocument(a).toJson(QJsonDocument::Compact)));
    m_server->enqueue(json("[]"));
    const StockNameMap map = refresh();
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(map.size(), 94);
    QCOMPARE(map.entries().first(), (StockNameMap::Entry{u"600000"_qs, u"名600000"_qs}));

    // A cache written before holds such codes too: they are dropped when it is read.
    QCborMap stored;
    stored.insert(u"../../evil"_qs, u"恶意"_qs);
    stored.insert(u"600036"_qs, u"招商银行"_qs);
    stored.insert(u"00700"_qs, u"腾讯"_qs);
    YdCache::set(QString(CacheKeys::all_ashare_stock_map), QVariant::fromValue(stored));
    restart();
    const StockNameMap cached = StockNameService::cachedStockMap();
    QCOMPARE(cached.entries(), (QList<StockNameMap::Entry>{{u"600036"_qs, u"招商银行"_qs}}));
    QCOMPARE(StockNameService::detectStockCode(u"恶意"_qs), std::nullopt);
    QVERIFY(StockNameService::search(u"evil"_qs).isEmpty());
}

void TstStockNameService::parseTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("time");
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 30, 123));
    QTest::newRow("written form") << u"2024-03-05T09:07:30.123"_qs << t;
    QTest::newRow("microseconds") << u"2024-03-05T09:07:30.123456"_qs << t;
    QTest::newRow("space, no fraction") << u"2024-03-05 09:07:30"_qs << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30));
    QTest::newRow("date only") << u"2024-03-05"_qs << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("utc") << u"2024-03-05T09:07:30Z"_qs
                         << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30), Qt::UTC).toLocalTime();
    QTest::newRow("empty") << QString() << QDateTime();
    QTest::newRow("garbage") << u"yesterday"_qs << QDateTime();
    QTest::newRow("no such day") << u"2024-02-30T10:00:00"_qs << QDateTime();
}

void TstStockNameService::parseTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, time);
    const std::optional<QDateTime> got = StockNameService::parseTime(text);
    QCOMPARE(got.value_or(QDateTime()), time);
}

void TstStockNameService::paging_data()
{
    QTest::addColumn<Replies>("replies");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("entries");

    QByteArray mixed = page(1, 97);
    mixed.chop(1);
    mixed += R"(,{"code":"000777"},{"code":"","name":"空"},"not an object"])";

    QTest::newRow("100 then 37") << Replies{json(page(0, 100)), json(page(100, 37))} << 2 << 137;
    QTest::newRow("100 then empty body") << Replies{json(page(0, 100)), json("")} << 2 << 100;
    QTest::newRow("100 then white space") << Replies{json(page(0, 100)), json(" \r\n")} << 2 << 100;
    QTest::newRow("100 then []") << Replies{json(page(0, 100)), json("[]")} << 2 << 100;
    QTest::newRow("100 then null") << Replies{json(page(0, 100)), json("null")} << 2 << 100;
    QTest::newRow("failure on page 3") << Replies{json(page(0, 100)), json(page(100, 100)), TestHttpServer::status(500)}
                                       << 3 << 200;
    QTest::newRow("stall on page 2") << Replies{json(page(0, 100)), TestHttpServer::stall()} << 2 << 100;
    QTest::newRow("cut on page 2") << Replies{json(page(0, 100)), TestHttpServer::cut(page(100, 100))} << 2 << 100;
    QTest::newRow("object instead of list") << Replies{json(page(0, 100)), json(R"({"code":"1"})")} << 2 << 100;
    QTest::newRow("broken JSON") << Replies{json(page(0, 100)), json("[{\"code\":")} << 2 << 100;
    QTest::newRow("skipped elements count") << Replies{json(mixed), json(page(200, 10))} << 2 << 107;
    QTest::newRow("first page fails") << Replies{TestHttpServer::status(404)} << 1 << 0;
    QTest::newRow("short first page") << Replies{json(page(0, 99))} << 1 << 99;
    QTest::newRow("page past the size cap")
        << Replies{json(page(0, 100)), json(page(100, 100) + QByteArray(1 << 20, ' '))} << 2 << 100;
    QTest::newRow("endless page") << Replies{json(page(0, 100)), TestHttpServer::endless(" ")} << 2 << 100;
}

void TstStockNameService::paging()
{
    QFETCH(Replies, replies);
    QFETCH(int, requests);
    QFETCH(int, entries);
    for (const auto &r : replies)
        m_server->enqueue(r);
    m_server->setDefaultReply(json(page(9000, 100))); // a request too many would show in the count
    const StockNameMap map = fetch();
    QCOMPARE(m_server->requestCount(), requests);
    QCOMPARE(map.size(), entries);
}

void TstStockNameService::pagingStopsAfterHundredPages()
{
    m_server->setHandler([](const QString &target) {
        const int p = target.section(u"page="_qs, 1).section(u'&', 0, 0).toInt();
        return json(page((p - 1) * 100, 100));
    });
    const StockNameMap map = fetch();
    QCOMPARE(m_server->requestCount(), 100);
    QCOMPARE(map.size(), 10000);
    QCOMPARE(map.entries().first().first, u"000000"_qs);
    QCOMPARE(map.entries().last().first, u"009999"_qs);
}

void TstStockNameService::pageRequestAndProgress()
{
    m_server->enqueue(json(page(0, 100)));
    m_server->enqueue(json(page(100, 37)));
    QList<std::pair<int, int>> calls;
    fetch([&](int p, int n) { calls.append({p, n}); });
    QCOMPARE(calls, (QList<std::pair<int, int>>{{1, 100}, {2, 137}}));
    QCOMPARE(m_server->targets().at(1),
             u"/quotes_service/api/json_v2.php/Market_Center.getHQNodeData"
             u"?page=2&num=100&sort=symbol&asc=1&node=hs_a&_s_r_a=page"_qs);
}

void TstStockNameService::laterNameKeepsPlace()
{
    m_server->enqueue(
        json(R"([{"code":"600000","name":"old"},{"code":"000001","name":"b"},{"code":600000,"name":"new"}])"));
    const StockNameMap map = fetch();
    QCOMPARE(map.entries(), (QList<StockNameMap::Entry>{{u"600000"_qs, u"new"_qs}, {u"000001"_qs, u"b"_qs}}));
}

void TstStockNameService::gbkPage()
{
    QStringEncoder enc("GBK");
    const QByteArray body = enc.encode(u"[{\"code\":\"600000\",\"name\":\"浦发银行\"}]"_qs);
    m_server->enqueue(TestHttpServer::ok(body, "application/json; charset=GBK"));
    QCOMPARE(fetch().value(u"600000"_qs), u"浦发银行"_qs);

    m_server->enqueue(TestHttpServer::ok(body, "application/json")); // not UTF-8: a failure
    QCOMPARE(fetch().size(), 0);
}

void TstStockNameService::search_data()
{
    QTest::addColumn<StockNameMap>("map");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("codes");

    const StockNameMap m = mapOf({{"000601", "韶能股份"}, {"600000", "浦发银行"}, {"300760", "迈瑞医疗"},
                                  {"000002", "60周年"}, {"601988", "中国银行"}, {"002600", "领益智造60"}});
    QTest::newRow("buckets in order") << m << u"60"_qs
                                      << QStringList{u"600000"_qs, u"601988"_qs, u"000002"_qs, u"000601"_qs,
                                                     u"300760"_qs, u"002600"_qs};
    QTest::newRow("name begins") << m << u" 浦发"_qs << QStringList{u"600000"_qs};
    QTest::newRow("name contains") << m << u"银行"_qs << QStringList{u"600000"_qs, u"601988"_qs};
    QTest::newRow("white space only") << m << u"  "_qs << QStringList{};
    QTest::newRow("nothing fits") << m << u"xyz"_qs << QStringList{};
    QTest::newRow("empty map") << StockNameMap() << u"60"_qs << QStringList{};
    QTest::newRow("case-insensitive") << mapOf({{"000002", "Alphabet"}, {"ALP001", "x"}}) << u"aLP"_qs
                                      << QStringList{u"ALP001"_qs, u"000002"_qs};

    StockNameMap many;
    QStringList first20;
    for (int i = 0; i < 30; ++i) {
        many.insert(u"99"_qs + QString::number(i).rightJustified(4, u'0'), u"x"_qs);
        many.insert(u"60"_qs + QString::number(i).rightJustified(4, u'0'), u"y"_qs);
    }
    for (int i = 0; i < 20; ++i)
        first20.append(u"60"_qs + QString::number(i).rightJustified(4, u'0'));
    QTest::newRow("only 20") << many << u"60"_qs << first20;
}

void TstStockNameService::search()
{
    QFETCH(StockNameMap, map);
    QFETCH(QString, query);
    QFETCH(QStringList, codes);
    QStringList got;
    for (const auto &s : StockNameService::search(map, query))
        got.append(s.first);
    QCOMPARE(got, codes);
}

void TstStockNameService::detect_data()
{
    QTest::addColumn<StockNameMap>("map");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code"); // empty: none

    const StockNameMap m = mapOf({{"000001", "平安银行"}, {"600036", "招商银行"}, {"601318", "中国平安"},
                                  {"000651", "格力电器"}, {"000002", "万科"}, {"000003", "万科A股"}, {"600000", "浦"}});
    QTest::newRow("HK space code") << m << u"看看 HK 00700 腾讯"_qs << u"00700"_qs;
    QTest::newRow("code dot hk") << m << u"0700.hk"_qs << u"0700"_qs;
    QTest::newRow("full-width dot HK") << m << u"09988．HK 阿里"_qs << u"09988"_qs;
    QTest::newRow("hk three digits") << StockNameMap() << u"hk700"_qs << QString();
    QTest::newRow("hk after a letter") << StockNameMap() << u"xhk00700"_qs << QString();
    QTest::newRow("hk before the six digits") << m << u"hk00700 600036"_qs << u"00700"_qs;
    QTest::newRow("second run in the map") << m << u"订单123456，股票600036"_qs << u"600036"_qs;
    QTest::newRow("first with a prefix") << m << u"990001 和 300750 和 600519"_qs << u"300750"_qs;
    QTest::newRow("seven digits is no run") << StockNameMap() << u"6000361"_qs << QString();
    QTest::newRow("full-width brackets") << m << u"某公司（01234）公告"_qs << u"01234"_qs;
    QTest::newRow("ascii brackets with space") << m << u"x( 01234 )"_qs << u"01234"_qs;
    QTest::newRow("bracket needs a leading 0") << StockNameMap() << u"(11234)"_qs << QString();
    QTest::newRow("longest name") << m << u"万科A股今天涨了，万科"_qs << u"000003"_qs;
    QTest::newRow("equal length: map order") << m << u"招商银行和平安银行"_qs << u"000001"_qs;
    QTest::newRow("one-character name never") << m << u"浦东"_qs << QString();
    QTest::newRow("no map, no name search") << StockNameMap() << u"招商银行"_qs << QString();
    QTest::newRow("blank") << m << u"  "_qs << QString();
    // The code steps read the whole text; the name search only its head.
    const QString filler(StockNameService::kMaxNameScanText, u'x');
    QTest::newRow("code far into the text") << m << filler + filler + u" 600519"_qs << u"600519"_qs;
    QTest::newRow("bracketed code far in") << m << filler + filler + u"（01234）"_qs << u"01234"_qs;
    QTest::newRow("name at the head") << m << u"招商银行"_qs + filler << u"600036"_qs;
    QTest::newRow("name past the head") << m << filler + u"招商银行"_qs << QString();
}

void TstStockNameService::detect()
{
    QFETCH(StockNameMap, map);
    QFETCH(QString, text);
    QFETCH(QString, code);
    const std::optional<QString> got = StockNameService::detectStockCode(map, text);
    QCOMPARE(got.value_or(QString()), code);
}

QTEST_GUILESS_MAIN(TstStockNameService)
#include "tst_stock_name_service.moc"

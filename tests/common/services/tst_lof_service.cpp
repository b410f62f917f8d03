#include "common/global_service.h"
#include "common/services/lof_service.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"
#include "support/test_http_server.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QByteArray kFound = R"({"data":{"funds":[{"code":"161725","status":0},{"code":"160119","status":1}]}})";
const QByteArray kNone = R"({"data":{"funds":[{"code":"161725","status":0}]}})";

} // namespace

class TstLofService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shape_data();
    void shape();
    void offAtStartAsksNothing();
    void onAtStartAsksOnce();
    void failureKeepsMarker_data();
    void failureKeepsMarker();
    void switchingOffClearsAndDropsPendingAnswer();
    void switchingOnAsksAgain();
    void latestCheckDecides();
    void noAddressNeverAsks();

private:
    LofService *start(bool enabled);
    bool waitChecks(int count, int timeoutMs = 5000);

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<GlobalService> m_settings;
    std::unique_ptr<LofService> m_lof;
    std::unique_ptr<QSignalSpy> m_finished;
};

void TstLofService::init()
{
    YdCache::resetForTests();
    m_home = std::make_unique<TempHome>();
    QVERIFY(YdCache::preInit());
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_settings = std::make_unique<GlobalService>(nullptr);
    m_settings->init();
}

void TstLofService::cleanup()
{
    m_finished.reset();
    m_lof.reset();
    m_settings.reset();
    m_server.reset();
    YdCache::resetForTests();
    m_home.reset();
}

LofService *TstLofService::start(bool enabled)
{
    if (enabled)
        m_settings->changeLofEnabled(true);
    m_lof = std::make_unique<LofService>(m_settings.get());
    m_lof->setBaseUrl(m_server->baseUrl());
    m_lof->setTimeoutMs(300);
    m_finished = std::make_unique<QSignalSpy>(m_lof.get(), &LofService::checkFinished);
    m_lof->onInit();
    return m_lof.get();
}

bool TstLofService::waitChecks(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_finished->count() >= count; }, timeoutMs);
}

void TstLofService::shape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 not JSON

    QTest::newRow("status 1 among others") << kFound << 1;
    QTest::newRow("status 1.0") << QByteArray(R"({"data":{"funds":[{"status":1.0}]}})") << 1;
    QTest::newRow("status text 1") << QByteArray(R"({"data":{"funds":[{"status":"1"}]}})") << 0;
    QTest::newRow("status 0 only") << kNone << 0;
    QTest::newRow("no funds") << QByteArray(R"({"data":{}})") << 0;
    QTest::newRow("funds not a list") << QByteArray(R"({"data":{"funds":{"status":1}}})") << 0;
    QTest::newRow("data a list") << QByteArray(R"({"data":[{"funds":[{"status":1}]}]})") << 0;
    QTest::newRow("fund not an object") << QByteArray(R"({"data":{"funds":[1,[{"status":1}]]}})") << 0;
    QTest::newRow("root a list") << QByteArray(R"([{"data":{"funds":[{"status":1}]}}])") << 0;
    QTest::newRow("null") << QByteArray("null") << 0;
    QTest::newRow("number") << QByteArray(" 1 ") << 0;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("broken") << QByteArray(R"({"data":)") << -1;
    QTest::newRow("two values") << QByteArray("1,2") << -1;
    QTest::newRow("html") << QByteArray("<html>busy</html>") << -1;
}

void TstLofService::shape()
{
    QFETCH(QByteArray, body);
    QFETCH(int, expected);
    const std::optional<bool> got = LofService::answerHasArbitrage(body);
    QCOMPARE(got ? int(*got) : -1, expected);
}

void TstLofService::offAtStartAsksNothing()
{
    m_server->setDefaultReply(TestHttpServer::ok(kFound));
    LofService *lof = start(false);
    QVERIFY(!lof->hasArbitrage());
    QTest::qWait(100);
    QCOMPARE(m_server->requestCount(), 0);
}

void TstLofService::onAtStartAsksOnce()
{
    m_server->setDefaultReply(TestHttpServer::ok(kFound, "application/json"));
    LofService *lof = start(true);
    QVERIFY(waitChecks(1));
    QVERIFY(lof->hasArbitrage());
    QCOMPARE(m_server->targets(), QStringList{u"/lof/api/v1/funds?start=0&limit=100&premium_rate=5&type=1"_qs});
}

void TstLofService::failureKeepsMarker_data()
{
    QTest::addColumn<TestHttpServer::Reply>("reply");
    QTest::newRow("500") << TestHttpServer::status(500, kNone);
    QTest::newRow("time-out") << TestHttpServer::stall();
    QTest::newRow("cut") << TestHttpServer::cut(kNone);
    QTest::newRow("not JSON") << TestHttpServer::ok("<html>busy</html>");
    QTest::newRow("past the size cap") << TestHttpServer::ok(kNone + QByteArray(300 << 10, ' '));
}

void TstLofService::failureKeepsMarker()
{
    QFETCH(TestHttpServer::Reply, reply);
    m_server->enqueue(TestHttpServer::ok(kFound));
    m_server->enqueue(reply);
    LofService *lof = start(true);
    QVERIFY(waitChecks(1));
    QVERIFY(lof->hasArbitrage());
    lof->checkArbitrage();
    QVERIFY(waitChecks(2));
    QVERIFY(lof->hasArbitrage());
}

void TstLofService::switchingOffClearsAndDropsPendingAnswer()
{
    m_server->enqueue(TestHttpServer::ok(kFound));
    m_server->enqueue(TestHttpServer::split(kFound, 200));
    LofService *lof = start(true);
    QVERIFY(waitChecks(1));
    QVERIFY(lof->hasArbitrage());
    lof->checkArbitrage(); // its answer takes 200 ms
    QVERIFY(m_server->waitForRequests(2));
    m_settings->changeLofEnabled(false);
    QVERIFY(!lof->hasArbitrage()); // at once
    QVERIFY(waitChecks(2));
    QVERIFY(!lof->hasArbitrage());
}

void TstLofService::switchingOnAsksAgain()
{
    m_server->setDefaultReply(TestHttpServer::ok(kFound));
    LofService *lof = start(false);
    m_settings->changeLofEnabled(true);
    QVERIFY(waitChecks(1));
    QVERIFY(lof->hasArbitrage());
    m_settings->changeLofEnabled(false);
    QVERIFY(!lof->hasArbitrage());
    m_settings->changeLofEnabled(true);
    QVERIFY(waitChecks(2));
    QVERIFY(lof->hasArbitrage());
    QCOMPARE(m_server->requestCount(), 2);
}

// Two checks started quickly: the answer of the later one decides, even when the earlier answer comes last.
void TstLofService::latestCheckDecides()
{
    m_server->enqueue(TestHttpServer::ok(kNone));
    m_server->enqueue(TestHttpServer::split(kFound, 250));
    m_server->enqueue(TestHttpServer::ok(kNone));
    LofService *lof = start(true);
    QVERIFY(waitChecks(1));
    lof->checkArbitrage();
    QVERIFY(m_server->waitForRequests(2));
    lof->checkArbitrage();
    QVERIFY(waitChecks(3));
    QVERIFY(!lof->hasArbitrage());
}

void TstLofService::noAddressNeverAsks()
{
    m_server->setDefaultReply(TestHttpServer::ok(kFound));
    m_settings->changeLofEnabled(true);
    Registry registry;
    LofService *lof = LofService::registerService(registry, m_settings.get()); // no address set anywhere
    QVERIFY(lof->baseUrl().isEmpty());
    QVERIFY(!lof->hasArbitrage());
    QTest::qWait(100);
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(registry.find<LofService>(), lof);
}

QTEST_GUILESS_MAIN(TstLofService)
#include "tst_lof_service.moc"

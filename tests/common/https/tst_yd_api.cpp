/*
 * Tests a stock quote client against a local HTTP server with scripted answers. The steps without
 * a network, code to symbol and answer text to records, are called directly on texts built by
 * record(). The others go through request(), which waits for a real exchange. init() sets up a new
 * server, client and HudModel before every test row and collects the toast texts, so a test can
 * see whether a failure was shown. The rule checked throughout: a failed request gives nullopt and
 * exactly one toast, while a good answer without records gives an empty list and no toast.
 */
#include "common/https/yd_api.h"
#include "common/langs/langs.h"
#include "utils/yd_hud.h"

#include "support/raw_http_sender.h"
#include "support/test_http_server.h"
#include "support/wait_for_future.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QTest>
#include <QThread>

using Fields = QMap<int, QString>;

// One answer record: fieldCount fields, field i holding "f<i>" unless given.
static QString record(const QString &key, int fieldCount, const Fields &given = {})
{
    QStringList fields;
    // An index in given at or past fieldCount is dropped without notice. record("sh1", 4, {{3,
    // "10"}}) gives v_sh1="f0~f1~f2~10"; and a line break. The filler "f<i>" is no number, so a
    // ratio read from a wrong field shows up as missing.
    for (int i = 0; i < fieldCount; ++i)
        fields.append(given.value(i, u"f"_qs + QString::number(i)));
    return u"v_"_qs + key + u"=\""_qs + fields.join(u'~') + u"\";\n"_qs;
}

// Answers are sent as GBK bytes, so decoding is tested along with parsing. ASCII text has the same
// bytes in GBK and UTF-8; just the fixtures with Chinese characters tell the two apart.
static QByteArray gbk(const QString &s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

class TstYdApi : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test and every data row. A slot ending in
    // _data fills the rows of the slot with the same name.
    void init();
    void cleanup();
    void symbols_data();
    void symbols();
    void urlKeepsEveryCode();
    void parse_data();
    void parse();
    void parseSkipsWhatIsNoRecord();
    void recordsAsThePatternFinds_data();
    void recordsAsThePatternFinds();
    void faults_data();
    void faults();
    void answers_data();
    void answers();
    void noCodesSendNothing();
    void floodIsCutAtTheCap();
    void dripEndsAtTheDeadline();

private:
    // nullopt means either a failed request or a wait that ran out, so a test that expects a
    // failure must look at the toasts as well.
    std::optional<QList<StockTxModel>> request(const QStringList &codes);

    // cleanup() leaves server and client alone; the next init() replaces them, the server first.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<YdApi> m_api;
    std::unique_ptr<HudModel> m_hud;
    QStringList m_toasts; // texts of the toasts shown since init()
};

void TstYdApi::init()
{
    // listen() must succeed before baseUrl() is read. A failing check in init() makes Qt Test pass
    // over the test function for that row.
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_api = std::make_unique<YdApi>();
    m_api->setBaseUrl(m_server->baseUrl());
    // Generous: a loaded machine can pause the process longer than a short idle time, which would read as
    // a stall. Only the stall row waits for the idle time, and it gets a short one.
    m_api->setTimeoutMs(10000);
    m_hud = std::make_unique<HudModel>(nullptr);
    // The client is not handed this model; toasts reach it as the current one, so it has to be set
    // before a request starts.
    HudModel::setCurrent(m_hud.get());
    m_toasts.clear();
    connect(m_hud.get(), &HudModel::toastChanged, this, [this] {
        // The signal may also come when a toast goes away. Counting just the visible state keeps
        // one toast from being listed twice.
        if (m_hud->toastVisible())
            m_toasts.append(m_hud->toastText());
    });
}

void TstYdApi::cleanup()
{
    // The current pointer is cleared before the model is destroyed, so that it does not point to a
    // dead object in between.
    HudModel::setCurrent(nullptr);
    m_hud.reset();
}

std::optional<QList<StockTxModel>> TstYdApi::request(const QStringList &codes)
{
    QFuture<std::optional<QList<StockTxModel>>> f = m_api->requestStockData(codes);
    // The 20 s are longer than the 10 s idle time set in init(), so a time-out of the client
    // arrives as its own result. f.result() would block if it were called on an unfinished future.
    if (!waitForFuture(f, 20000))
        return std::nullopt;
    return f.result();
}

void TstYdApi::symbols_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("symbol");
    // What the rows fix: outer blanks go, a known prefix is taken in any case and written small,
    // short Hong Kong codes are padded to five digits (700 to hk00700), and US letters become
    // capitals. "usb" reads as prefix us and B. A code that fits no rule comes back unchanged,
    // also one in full-width digits, which a Unicode digit test would accept.
    const std::pair<const char *, const char *> rows[] = {
        {" 600519 ", "sh600519"}, {"000001", "sz000001"}, {"300750", "sz300750"}, {"159915", "sz159915"},
        {"510300", "sh510300"}, {"920001", "bj920001"}, {"430047", "430047"}, {"830799", "830799"},
        {"700", "hk00700"}, {"00700", "hk00700"}, {"9988", "hk09988"}, {"aapl", "usAAPL"},
        {"usAAPL", "usAAPL"}, {"USaapl", "usAAPL"}, {"usb", "usB"}, {"brk.a", "usBRK.A"},
        {"SH600000", "sh600000"}, {"sz000001", "sz000001"}, {"hk00700", "hk00700"}, {"a#b", "a#b"},
        {"1234567", "1234567"}, {"６００５１９", "６００５１９"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.first) << QString::fromUtf8(r.first) << QString::fromUtf8(r.second);
}

void TstYdApi::symbols()
{
    QFETCH(QString, code);
    QFETCH(QString, symbol);
    QCOMPARE(YdApi::stockSymbol(code), symbol);
}

// The server sees every symbol: a "#" or "?" in one code cuts nothing off.
void TstYdApi::urlKeepsEveryCode()
{
    // Building a URL from no codes is allowed; that nothing is sent for them is checked in
    // noCodesSendNothing().
    QCOMPARE(m_api->buildStockUrl({}), m_server->baseUrl() + u"/q="_qs);
    m_server->setDefaultReply(TestHttpServer::ok(gbk(record(u"sh600519"_qs, 50))));
    const auto got = request({u"600519"_qs, u"a#b"_qs, u"x?y"_qs, u"700"_qs, u"aapl"_qs});
    QVERIFY(got.has_value());
    // The list has one entry, so all five codes went out in one request. The commas between
    // symbols stay plain, while # and ? inside a code are escaped as %23 and %3F.
    QCOMPARE(m_server->targets(), QStringList{u"/q=sh600519,a%23b,x%3Fy,hk00700,usAAPL"_qs});
}

void TstYdApi::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("expected");

    // Builds the whole expected map. nullopt means that the key must be absent, not present and
    // empty, because the maps are compared as a whole.
    auto full = [](const char *market, const char *code, const char *name, const char *price,
                   std::optional<const char *> pe, std::optional<const char *> cap, std::optional<const char *> pb) {
        QVariantMap m{{u"market_type"_qs, QString::fromUtf8(market)}, {u"code"_qs, QString::fromUtf8(code)},
                      {u"name"_qs, QString::fromUtf8(name)}, {u"current_price"_qs, QString::fromUtf8(price)}};
        if (pe)
            m.insert(u"pe_ratio_ttm"_qs, QString::fromUtf8(*pe));
        if (cap)
            m.insert(u"total_market_cap"_qs, QString::fromUtf8(*cap));
        if (pb)
            m.insert(u"pb_ratio"_qs, QString::fromUtf8(*pb));
        return m;
    };

    // Ratios are written with two decimals unless they are whole: 5.5 becomes 5.50, 3100.0 becomes
    // 3100. The price outside Hong Kong stays as sent, here 10.5.
    QTest::newRow("sh: 39, 45, 46")
        << record(u"sh600000"_qs, 50, {{1, u"浦发银行"_qs}, {3, u"10.5"_qs}, {39, u"5.5"_qs}, {45, u"3100.0"_qs}, {46, u"0.45"_qs}})
        << full("sh", "sh600000", "浦发银行", "10.5", "5.50", "3100", "0.45");
    QTest::newRow("sz and bj use the same fields")
        << record(u"bj920001"_qs, 47, {{39, u"12"_qs}, {45, u"88.888"_qs}, {46, u"-5.1"_qs}})
        << full("bj", "bj920001", "f1", "f3", "12", "88.89", "-5.10");
    // 45 fields are numbers 0 to 44. P/E at 39 is there, but 45 and 51 lie past the end and must
    // give no value instead of a read out of range.
    QTest::newRow("us: P/B from 51, short record")
        << record(u"usAAPL"_qs, 45, {{3, u"189.3"_qs}, {39, u"30.25"_qs}})
        << full("us", "usAAPL", "f1", "189.3", "30.25", std::nullopt, std::nullopt);
    // Zero is a value, not a missing one. Field 46 holds the filler f46, so taking P/B from there
    // would lose it; 13.456 from field 51 rounds to 13.46.
    QTest::newRow("us: all three")
        << record(u"usAAPL"_qs, 60, {{39, u"0"_qs}, {45, u"28000.0"_qs}, {51, u"13.456"_qs}})
        << full("us", "usAAPL", "f1", "f3", "0", "28000", "13.46");
    QTest::newRow("hk: price with two decimals, 57, 45, 58")
        << record(u"hk00700"_qs, 70, {{3, u"371.4"_qs}, {57, u"0.5"_qs}, {45, u"34000.12"_qs}, {58, u"3870.0"_qs}})
        << full("hk", "hk00700", "f1", "371.40", "0.50", "34000.12", "3870");
    QTest::newRow("hk: price not a number stays")
        << record(u"hk09988"_qs, 4, {{3, u"-"_qs}})
        << full("hk", "hk09988", "f1", "-", std::nullopt, std::nullopt, std::nullopt);
    // 0.125 is exact in binary, so this is a true tie: half away from zero gives 0.13, half to
    // even would give 0.12.
    QTest::newRow("hk: price rounds half away")
        << record(u"hk00001"_qs, 4, {{3, u"0.125"_qs}})
        << full("hk", "hk00001", "f1", "0.13", std::nullopt, std::nullopt, std::nullopt);
    // Qt's number parser accepts "inf", so a successful conversion alone is not enough to take a
    // ratio.
    QTest::newRow("empty, text and inf ratios give none")
        << record(u"sz000001"_qs, 50, {{39, u""_qs}, {45, u"abc"_qs}, {46, u"inf"_qs}})
        << full("sz", "sz000001", "f1", "f3", std::nullopt, std::nullopt, std::nullopt);
    // Field 39 holds a usable 1 here, yet no ratio may come out, since the field numbers are known
    // per market.
    QTest::newRow("other market: no ratios")
        << record(u"sf00001"_qs, 60, {{39, u"1"_qs}})
        << full("unknown", "sf00001", "f1", "f3", std::nullopt, std::nullopt, std::nullopt);
    QTest::newRow("exactly four fields")
        << record(u"sh600001"_qs, 4) << full("sh", "sh600001", "f1", "f3", std::nullopt, std::nullopt, std::nullopt);
}

void TstYdApi::parse()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, expected);
    const YdApi::Records got = YdApi::parseTencentStockData(text);
    // The size is checked first, because first() must not be called on an empty list.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first(), expected);
}

void TstYdApi::parseSkipsWhatIsNoRecord()
{
    // Two of these pieces are records. The others fail for one reason each: three fields, a single
    // field, an empty body, a key with slashes, a key with a blank. Text between records must not
    // swallow the one after it.
    const QString text = record(u"sh600000"_qs, 3) // too short
                         + u"v_pv_none_match=\"1\";\n"_qs + u"v_sz000002=\"\";\n"_qs
                         + u"noise v_../../x=\"1~a~b~c\"; v_sh60 0=\"1~a~b~c\";"_qs // keys that are no symbol
                         + record(u"sz000001"_qs, 5) + u"garbage between"_qs + record(u"usAAPL"_qs, 4);
    const YdApi::Records got = YdApi::parseTencentStockData(text);
    QStringList codes;
    for (const QVariantMap &m : got)
        codes.append(m.value(u"code"_qs).toString());
    QCOMPARE(codes, (QStringList{u"sz000001"_qs, u"usAAPL"_qs}));
}

// The reader finds the records where the pattern v_([^=]+)="([^"]+)" finds them, also in text that
// trips a hand-written scan: starts inside keys and bodies, empty keys and bodies, missing quotes.
void TstYdApi::recordsAsThePatternFinds_data()
{
    QTest::addColumn<QString>("text");
    const QString a = u"1~a~b~c"_qs;
    QTest::newRow("plain") << u"v_sh600000=\"%1\";v_sz000001=\"%1\";"_qs.arg(a);
    // The leftmost start wins, so the key is v_sh600000, and the underscore is allowed in a
    // symbol.
    QTest::newRow("start inside a key") << u"v_v_sh600000=\"%1\";"_qs.arg(a);
    QTest::newRow("empty key, then a record") << u"v_=\"%1\"v_sh600001=\"%1\""_qs.arg(a);
    QTest::newRow("no quote after =") << u"v_sh600000=%1;v_sh600001=\"%1\""_qs.arg(a);
    QTest::newRow("empty body") << u"v_sh600000=\"\";v_sh600001=\"%1\""_qs.arg(a);
    // The body ends at the first quote and is 1~v_sh600009= with a single tilde. That is two
    // fields, so this row expects no record.
    QTest::newRow("start inside a body") << u"v_sh600000=\"1~v_sh600009=\"~b~c\";"_qs;
    // A key may run over a line break in the pattern. The key found is sh600000, the break and
    // v_sh600001 together, which is no symbol, so nothing is expected.
    QTest::newRow("key over lines") << u"v_sh600000;\nv_sh600001=\"%1\";"_qs.arg(a);
    // The opening quote of the second record closes the first. Its body 1~a~b~c;v_sh600001= has
    // three tildes, so sh600000 with name a is expected, and the rest gives nothing.
    QTest::newRow("no closing quote") << u"v_sh600000=\"%1;v_sh600001=\"%1"_qs.arg(a);
    QTest::newRow("no = at all") << u"v_sh600000 v_sh600001"_qs;
    QTest::newRow("ends in =") << u"v_sh600000="_qs;
    QTest::newRow("ends in v_") << u"x v_"_qs;
    QTest::newRow("body with = and v_") << u"v_sh600000=\"1~x=v_y~b~c\"v_sh600001=\"%1\""_qs.arg(a);
}

void TstYdApi::recordsAsThePatternFinds()
{
    QFETCH(QString, text);
    static const QRegularExpression pattern(u"v_([^=]+)=\"([^\"]+)\""_qs);
    QStringList expected;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Kept as the reader keeps them: a key that is a symbol and four fields or more.
        static const QRegularExpression symbol(u"^[A-Za-z0-9._]{1,32}$"_qs);
        // Three tildes separate four fields. Section 1 is the second field, the name.
        if (symbol.match(m.captured(1)).hasMatch() && m.captured(2).count(u'~') >= 3)
            expected << m.captured(1) + u'|' + m.captured(2).section(u'~', 1, 1);
    }
    QStringList got;
    for (const QVariantMap &r : YdApi::parseTencentStockData(text))
        got << r.value(u"code"_qs).toString() + u'|' + r.value(u"name"_qs).toString();
    QCOMPARE(got, expected);
}

void TstYdApi::faults_data()
{
    QTest::addColumn<TestHttpServer::Reply>("reply");
    // The body is a good record, so the status alone must make the request fail.
    QTest::newRow("500") << TestHttpServer::status(500, gbk(record(u"sh600000"_qs, 50)));
    QTest::newRow("404") << TestHttpServer::status(404);
    QTest::newRow("stall") << TestHttpServer::stall();
    // Whole records may have arrived before the cut; they must not be handed out as a complete
    // answer.
    QTest::newRow("cut") << TestHttpServer::cut(gbk(record(u"sh600000"_qs, 50).repeated(40)));
    QTest::newRow("lone 0xFF") << TestHttpServer::ok(gbk(record(u"sh600000"_qs, 50)) + "\xff");
    // The added character takes two bytes in GBK. Dropping the last byte leaves a lead byte with
    // nothing after it.
    QTest::newRow("lead cut at end") << TestHttpServer::ok(gbk(record(u"sh600000"_qs, 50) + u"中"_qs).chopped(1));
    QTest::newRow("utf-8 instead") << TestHttpServer::ok(record(u"sh600000"_qs, 50, {{1, u"浦发银行"_qs}}).toUtf8());
    QTest::newRow("endless body") << TestHttpServer::endless(gbk(record(u"sh600000"_qs, 50)));
    // 5 MiB of blanks. White space alone is a good empty answer, see answers_data(), so just the
    // size can make this row fail.
    QTest::newRow("announced past the cap") << TestHttpServer::ok(QByteArray(5 << 20, ' '));
}

void TstYdApi::faults()
{
    QFETCH(TestHttpServer::Reply, reply);
    const bool stall = reply.mode == TestHttpServer::Mode::Stall;
    if (stall)
        m_api->setTimeoutMs(400);
    m_server->setDefaultReply(reply);
    const auto got = request({u"600000"_qs});
    QVERIFY(!got.has_value());
    // Comparing the whole list also catches a second toast for the same failure.
    QCOMPARE(m_toasts, QStringList{u"Tx"_qs + Langs::text(u"sererror")});
    // Never asked twice. A paused process may reach the idle time before the server read the request.
    if (stall)
        QVERIFY(m_server->requestCount() <= 1);
    else
        QCOMPARE(m_server->requestCount(), 1);
}

void TstYdApi::answers_data()
{
    QTest::addColumn<TestHttpServer::Reply>("reply");
    QTest::addColumn<QStringList>("codes");
    const QString two = record(u"sh600000"_qs, 50, {{1, u"浦发银行"_qs}}) + record(u"hk00700"_qs, 60, {{1, u"腾讯控股"_qs}});
    QTest::newRow("two records") << TestHttpServer::ok(gbk(two)) << QStringList{u"sh600000"_qs, u"hk00700"_qs};
    QTest::newRow("in two pieces") << TestHttpServer::split(gbk(two), 80) << QStringList{u"sh600000"_qs, u"hk00700"_qs};
    // The server's way of saying that it knows none of the codes is an answer, not a fault.
    QTest::newRow("no record") << TestHttpServer::ok("v_pv_none_match=\"1\";\n") << QStringList{};
    QTest::newRow("empty body") << TestHttpServer::ok({}) << QStringList{};
    QTest::newRow("white space only") << TestHttpServer::ok(" \r\n") << QStringList{};
}

void TstYdApi::answers()
{
    QFETCH(TestHttpServer::Reply, reply);
    QFETCH(QStringList, codes);
    m_server->setDefaultReply(reply);
    const auto got = request({u"600000"_qs, u"700"_qs});
    QVERIFY(got.has_value());
    QStringList gotCodes;
    for (const StockTxModel &m : *got)
        gotCodes.append(m.code.value_or(QString()));
    QCOMPARE(gotCodes, codes);
    if (!got->isEmpty()) {
        QCOMPARE(got->first().name, u"浦发银行"_qs);
        QCOMPARE(got->last().name, u"腾讯控股"_qs);
        QCOMPARE(got->last().marketType, u"hk"_qs);
        // The Hong Kong record takes P/B from field 58, which holds the filler f58 here, so there
        // is none.
        QCOMPARE(got->last().pbRatio, std::nullopt);
    }
    QVERIFY(m_toasts.isEmpty());
}

void TstYdApi::noCodesSendNothing()
{
    // A good reply is ready, so a request sent by mistake would be answered and counted.
    m_server->setDefaultReply(TestHttpServer::ok(gbk(record(u"sh600000"_qs, 50))));
    const auto got = request({});
    QVERIFY(got.has_value());
    QVERIFY(got->isEmpty());
    // Runs the event loop for a moment, so that a request sent late would still reach the server
    // before the count.
    QTest::qWait(50);
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(m_toasts.isEmpty());
}

// A body without end, sent from a thread of its own while this thread is busy for a moment: the client
// takes no more than about its cap off the socket before it gives up, however fast the server sends.
void TstYdApi::floodIsCutAtTheCap()
{
    RawHttpSender server(RawHttpSender::Mode::Flood);
    m_api->setBaseUrl(QString::fromStdString(server.baseUrl()));
    QFuture<std::optional<QList<StockTxModel>>> f = m_api->requestStockData({u"600000"_qs});
    // Waits with the event loop running, since the client needs it to connect. Without a
    // connection the pause below would test nothing.
    QTRY_VERIFY(server.connected());
    // The page is busy: the network keeps the bytes coming meanwhile.
    QThread::msleep(500);
    // From here the client's side runs again and finds what piled up during the pause.
    QVERIFY(waitForFuture(f, 20000));
    QVERIFY(!f.result().has_value());
    QCOMPARE(m_toasts, QStringList{u"Tx"_qs + Langs::text(u"sererror")});
    // The cap, the read buffer and what the sockets hold in between.
    QVERIFY2(server.sent() < ReplyLimit::kQuoteBytes + (qint64(16) << 20), qPrintable(QString::number(server.sent())));
}

// A server that sends a byte now and then is never idle long enough for the idle time-out: the request's
// deadline ends it as a time-out does.
void TstYdApi::dripEndsAtTheDeadline()
{
    // The server would go on for 30 s; the request must end long before.
    RawHttpSender server(RawHttpSender::Mode::Drip, 1 << 20, 50, 30);
    m_api->setBaseUrl(QString::fromStdString(server.baseUrl()));
    // The idle time of 400 ms must not end the request, as bytes keep coming; the 1500 ms deadline
    // must. The 15 s wait lies between that deadline and the server's 30 s, so a missing deadline
    // fails here.
    m_api->setTimeoutMs(400);
    m_api->setDeadlineMs(1500);
    QFuture<std::optional<QList<StockTxModel>>> f = m_api->requestStockData({u"600000"_qs});
    QVERIFY(waitForFuture(f, 15000));
    QVERIFY(!f.result().has_value());
    // Bytes did flow, so this was not merely a server that stayed silent.
    QVERIFY(server.sent() > 0);
    QCOMPARE(m_toasts, QStringList{u"Tx"_qs + Langs::text(u"sererror")});
}

// A core application is enough: the tests need an event loop for the sockets but no GUI.
QTEST_GUILESS_MAIN(TstYdApi)
#include "tst_yd_api.moc"

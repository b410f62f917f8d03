// The trade list's controller on a small fixture file: which trades are listed, the search, met and stock
// filters, the four sort orders, the price refresh against a quote server of the test's own, editing
// through the trade dialog's form, deleting through the confirmation, and the stock sheet.
#include "app/modules/tradelist/controllers/tradelist_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "common/database/app_database.h"
#include "common/database/extra_state.h"
#include "common/https/yd_api.h"
#include "common/langs/langs.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include "support/test_http_server.h"
#include "support/wait_for_future.h"

#include <QAbstractItemModelTester>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Midnight in local time, since a QDateTime built without a zone is local. The stored numbers
// shift with the machine's time zone, but the order of the days, which the sort checks rely on,
// does not.
qint64 secs(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0)).toSecsSinceEpoch();
}

// A quote record of 50 fields: name in field 1, price in field 3, a P/E in field 39.
QByteArray record(const QString &key, const QString &name, const QString &price)
{
    QStringList fields;
    // Each remaining field holds its own index, so a client that reads the wrong one gets a
    // telling value: field 4 taken as the price would give "4".
    for (int i = 0; i < 50; ++i)
        fields << QString::number(i);
    fields[1] = name;
    fields[3] = price;
    // 99 differs from the P/E of every stock that init() stores, so a refresh that wrote this
    // field over a stored one could be noticed.
    fields[39] = u"99"_qs;
    // The names travel as GBK bytes, so a Chinese name compares equal afterwards only if the
    // client decodes them. GBK is not one of the encodings built into QStringConverter, so the Qt
    // in use has to provide it.
    QStringEncoder gbk("GBK");
    return gbk.encode(u"v_"_qs + key + u"=\""_qs + fields.join(u'~') + u"\";\n"_qs);
}

// The toast expected for an empty opening price is three texts joined without a separator. They
// are looked up at the call, so the language must already be set by init().
QString openPriceMissing()
{
    return Langs::text(u"qingshuru") + Langs::text(u"kaicang") + Langs::text(u"jiage");
}

} // namespace

// Each test gets its own database file, HUD, quote server and navigator from init(), then a loaded
// controller from makeController(). Checks compare two sides: what the controller lists, through
// shownIds(), and what is stored, through stock() and storedTrade(), which ask the database
// directly. A change that reached just one side therefore shows.
class TestTradelistController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsOpenTradesOnly();
    // Qt Test calls the slot with the _data suffix first and then runs the plain slot once for
    // each row, with init() and cleanup() around every row, so rows cannot affect one another.
    void filters_data();
    void filters();
    void meetToggleResetsTheSide();
    void clearFiltersKeepsTheSort();
    void sorting_data();
    void sorting();
    void pricesMatchByExactCode();
    void refreshWithoutStocks();
    void refreshAfterQuoteFailure();
    void editRefusesAnEmptyOpeningPrice();
    void editStoresOnceAndCloses();
    void editWaitsForTheNavigator();
    void deleteAsksFirst();
    void stockSheet();
    void openStock();

private:
    void exec(const QString &sql);
    std::unique_ptr<TradelistController> makeController();
    QList<qint64> shownIds(TradelistController &c) const;
    StockItem stock(qint64 id);
    StockTrade storedTrade(qint64 id);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<YdApi> m_api;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<AppNavigator> m_navigator;
    // The navigator is given a pointer to this list, not a copy, so the list is a member that
    // outlives it and is filled before the navigator is made.
    QList<AppRoute> m_routes;
    QStringList m_toasts;
};

void TestTradelistController::exec(const QString &sql)
{
    // QVERIFY returns from the function it stands in, so a failed statement is recorded as a
    // failure but the calling test goes on after exec().
    QVERIFY(waitForFuture(m_db->customStatement(sql)));
}

StockItem TestTradelistController::stock(qint64 id)
{
    // result() blocks until the query is finished. An unknown id gives an empty list, and value(0)
    // then returns a default StockItem instead of reading out of range.
    const QList<StockItem> rows = m_db->getStockItemsByIds({id}).result();
    return rows.value(0);
}

// Searches all stored trades, completed ones included. An id that is not found gives a default
// trade with id 0, which deleteAsksFirst() uses as the sign that the row is gone.
StockTrade TestTradelistController::storedTrade(qint64 id)
{
    for (const StockTrade &t : m_db->getAllStockTrades().result()) {
        if (t.id == id)
            return t;
    }
    return {};
}

void TestTradelistController::init()
{
    ItemExtras::clear();
    // Set through a static call, so the choice outlasts a single test and is made again here. The
    // delete test compares button labels with literal Chinese text and depends on it.
    Langs::setCurrent(AppLang::Zh);
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_shared<AppDatabase>(m_dir->filePath(u"trades.sqlite"_qs));
    // Stocks: two codes that differ only by market, a stock without trades of its own but a completed one,
    // and a US stock.
    exec(u"INSERT INTO stock_items (id, market_type, name, code, current_price, pe_ratio_ttm, update_at) VALUES "
         "(1, 'sz', '平安银行', 'sz000001', '10', '5.1', 1000),"
         "(2, 'sh', '上证指数', 'sh000001', '3000', '13', 1000),"
         "(3, 'sh', '贵州茅台', 'sh600519', '1500', '28', 1000),"
         "(4, 'us', 'Apple', 'usAAPL', '190', '30', 1000),"
         "(5, 'sh', 'Closed', 'sh600000', '8', '6', 1000)"_qs);
    // Trades: 1 buy reached (10 <= 11), 2 sale reached (3000 >= 2900), 3 short with both reached and no
    // date, 4 completed, 5 of a stock that is gone, 6 without an opening price, 7 completed.
    exec(u"INSERT INTO stock_trades (id, stock_id, trade_type, trade_date, created_at, open_price, open_shares, "
         "close_price, close_shares, plan_buy_price, plan_sale_price) VALUES "
         "(1, 1, 0, %1, 10, '10', '100', NULL, NULL, '11', NULL),"
         "(2, 2, 0, %2, 10, '3100', '1', NULL, NULL, NULL, '2900'),"
         "(3, 3, 1, NULL, %3, '1600', '10', NULL, NULL, '1600', '1400'),"
         "(4, 3, 0, %2, 10, '100', '100', '110', '100', NULL, NULL),"
         "(5, 99, 0, %4, 10, '5', '10', NULL, NULL, '9', NULL),"
         "(6, 4, 0, %5, 10, '', '', NULL, NULL, NULL, NULL),"
         "(7, 5, 0, %5, 10, '8', '50', '9', '50', NULL, NULL)"_qs.arg(secs(2024, 1, 10))
             .arg(secs(2024, 1, 5))
             .arg(secs(2024, 1, 20))
             .arg(secs(2024, 2, 1))
             .arg(secs(2024, 1, 1)));

    m_hud = std::make_unique<HudModel>(nullptr);
    // Dialogs and toasts raised during a test must land in this model, so it becomes the current
    // one before a controller exists. The pointer is raw: cleanup() takes it back before the model
    // is deleted.
    HudModel::setCurrent(m_hud.get());
    m_toasts.clear();
    // Keeps the toasts in order of appearance. A change that leaves no toast visible is skipped,
    // so hiding one does not add an entry, and tests can compare the exact list.
    connect(m_hud.get(), &HudModel::toastChanged, this, [this] {
        if (m_hud->toastVisible())
            m_toasts.append(m_hud->toastText());
    });

    m_server = std::make_unique<TestHttpServer>();
    // The server has to listen before its base URL is handed to the client two lines below.
    QVERIFY(m_server->listen());
    m_api = std::make_unique<YdApi>();
    m_api->setBaseUrl(m_server->baseUrl());
    m_api->setTimeoutMs(2000);

    m_registry = std::make_unique<Registry>();
    // Empty view addresses and null bindings are enough here: the tests look at route names and
    // arguments, and no page or page controller is built.
    m_routes = {{u"/tabs"_qs, QUrl(), RouteTransition::RightToLeft, nullptr},
                {u"/stockedit"_qs, QUrl(), RouteTransition::RightToLeft, nullptr}};
    m_navigator = std::make_unique<AppNavigator>(*m_registry, &m_routes);
    // Both steps are needed before a trade can be edited: the navigator counts as ready once a
    // view is attached and a route is open. editWaitsForTheNavigator() shows what happens without
    // them.
    m_navigator->attachView();
    m_navigator->offAllNamed(u"/tabs"_qs);
}

// Users go before what they use: the navigator before the registry it refers to, the client before
// its server, and the database before the directory that holds its file. The current HUD is
// cleared before the model is deleted, so no dangling pointer stays behind.
void TestTradelistController::cleanup()
{
    m_navigator.reset();
    m_registry.reset();
    HudModel::setCurrent(nullptr);
    m_hud.reset();
    m_api.reset();
    m_server.reset();
    m_db.reset();
    m_dir.reset();
}

// The returned controller has finished its first load, so tests can check the list at once. It
// holds on to the navigator and quote client owned by the fixture; as a local of the test it is
// destroyed before cleanup() resets them.
std::unique_ptr<TradelistController> TestTradelistController::makeController()
{
    auto c = std::make_unique<TradelistController>(m_db, m_navigator.get());
    c->setQuoteClient(m_api.get());
    // QVERIFY cannot be used in a function that returns a value, as it expands to a bare return.
    // qFatal ends the whole run instead.
    if (!waitForFuture(c->loadTrades()))
        qFatal("the trades did not load");
    return c;
}

// Keeps the order of the model, so one comparison checks both which trades pass the filters and
// how they are sorted.
QList<qint64> TestTradelistController::shownIds(TradelistController &c) const
{
    QList<qint64> ids;
    for (const TradeCardModel::Entry &e : c.shownTrades()->entries())
        ids << e.trade.id;
    return ids;
}

void TestTradelistController::listsOpenTradesOnly()
{
    auto c = makeController();
    // Checks the model's consistency now and on its later change signals, and reports a violation
    // as a failure of this test.
    QAbstractItemModelTester tester(c->shownTrades(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Newest trade date first, undated last; the completed trades 4 and 7 are left out.
    QList<qint64> open;
    for (const StockTrade &t : c->openTrades())
        open << t.id;
    // Trades 4 and 7 have closed as many shares as they opened, 100 and 50. The dates of the rest
    // run 1 February, 10, 5 and 1 January, then none for trade 3.
    QCOMPARE(open, (QList<qint64>{5, 1, 2, 6, 3}));
    // Trade 3 has no trade date but was recorded on 20 January, which puts it between trade 5 of 1
    // February and trade 1 of 10 January.
    QCOMPARE(shownIds(*c), (QList<qint64>{5, 3, 1, 2, 6})); // by trade date, else the day recorded
    // Only the stocks of open trades are read; the trade of a missing stock has none.
    QList<qint64> stocks;
    for (const StockItem &s : c->stocks())
        stocks << s.id;
    // Sorted first because the test makes no claim about the order in which the stocks are read.
    std::sort(stocks.begin(), stocks.end());
    QCOMPARE(stocks, (QList<qint64>{1, 2, 3, 4}));
    QVERIFY(!c->shownTrades()->entryOf(5)->stock);
    QCOMPARE(c->shownTrades()->entryOf(1)->currentPrice, std::optional<QString>(u"10"_qs));
}

void TestTradelistController::filters_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("meet");
    QTest::addColumn<QString>("side");
    QTest::addColumn<qint64>("stockId"); // 0: no stock filter
    QTest::addColumn<QList<qint64>>("shown");

    const QList<qint64> all = {5, 3, 1, 2, 6};
    QTest::newRow("nothing") << QString() << false << u"all"_qs << qint64(0) << all;
    // The blanks are trimmed before matching, which leaves sh600519. The code sh600000 contains
    // 600 as well, but its one trade is completed and so not listed.
    QTest::newRow("code part with blanks around") << u" 600 "_qs << false << u"all"_qs << qint64(0)
                                                  << QList<qint64>{3};
    QTest::newRow("blanks alone filter nothing out") << u"   "_qs << false << u"all"_qs << qint64(0) << all;
    QTest::newRow("shared code part, both markets") << u"000001"_qs << false << u"all"_qs << qint64(0)
                                                    << QList<qint64>{1, 2};
    QTest::newRow("name part") << u"平安"_qs << false << u"all"_qs << qint64(0) << QList<qint64>{1};
    QTest::newRow("case counts") << u"aapl"_qs << false << u"all"_qs << qint64(0) << QList<qint64>{};
    QTest::newRow("code in its case") << u"AAPL"_qs << false << u"all"_qs << qint64(0) << QList<qint64>{6};
    // Trade 3 meets both plans at 1500, being at or below 1600 and at or above 1400. Trade 5 has a
    // buy plan of 9 but no stock and so no price to compare, which keeps it out.
    QTest::newRow("met, either side") << QString() << true << u"all"_qs << qint64(0) << QList<qint64>{3, 1, 2};
    // The key of the buy side is spelled "bug". Trade 2 drops out, as it has a sale plan and no
    // buy plan.
    QTest::newRow("met, buy side") << QString() << true << u"bug"_qs << qint64(0) << QList<qint64>{3, 1};
    QTest::newRow("met, sale side") << QString() << true << u"sale"_qs << qint64(0) << QList<qint64>{3, 2};
    QTest::newRow("one stock") << QString() << false << u"all"_qs << qint64(3) << QList<qint64>{3};
    // Each filter narrows the rest: "sh" and the met sale side both leave trades 2 and 3, and the
    // stock then leaves 2.
    QTest::newRow("all filters") << u"sh"_qs << true << u"sale"_qs << qint64(2) << QList<qint64>{2};
}

void TestTradelistController::filters()
{
    QFETCH(QString, search);
    QFETCH(bool, meet);
    QFETCH(QString, side);
    QFETCH(qint64, stockId);
    auto c = makeController();
    c->onSearchChanged(search);
    // Has to come before the side is chosen, because switching the met filter on sets the side
    // back to "all".
    if (meet)
        c->toggleMeetCondition();
    c->onSegmentChanged(side);
    c->selectStock(stockId ? std::optional<StockItem>(stock(stockId)) : std::nullopt);
    QTEST(shownIds(*c), "shown");
    QCOMPARE(c->searchText(), search); // untrimmed
    // The raw text decides here: three blanks hide no trade, yet they count as a filter.
    QCOMPARE(c->hasFilters(), !search.isEmpty() || meet || stockId != 0);

    // Filters survive a reload.
    QVERIFY(waitForFuture(c->loadTrades()));
    QTEST(shownIds(*c), "shown");
}

void TestTradelistController::meetToggleResetsTheSide()
{
    auto c = makeController();
    c->toggleMeetCondition();
    c->onSegmentChanged(u"sale"_qs);
    c->toggleMeetCondition(); // off: the side stays, without effect
    QCOMPARE(c->meetSide(), u"sale"_qs);
    QCOMPARE(shownIds(*c).size(), 5);
    c->toggleMeetCondition(); // on again: back to "all"
    QVERIFY(c->meetOnly());
    QCOMPARE(c->meetSide(), u"all"_qs);
    // Trade 1 meets its buy plan alone, so its return shows that the list, and not just the stored
    // side, has left "sale".
    QCOMPARE(shownIds(*c), (QList<qint64>{3, 1, 2}));
}

void TestTradelistController::clearFiltersKeepsTheSort()
{
    auto c = makeController();
    c->onSortChanged(3);
    c->onSearchChanged(u"sh"_qs);
    c->toggleMeetCondition();
    c->onSegmentChanged(u"bug"_qs);
    c->selectStock(stock(3));
    c->clearFilters();
    // The text of the search field and the text searched for are read separately, so both are
    // checked: clearing one must not leave the other behind.
    QCOMPARE(c->searchFieldText(), QString());
    QCOMPARE(c->searchText(), QString());
    QVERIFY(!c->meetOnly());
    QCOMPARE(c->meetSide(), u"all"_qs);
    QVERIFY(!c->hasStockFilter());
    QVERIFY(!c->hasFilters());
    QCOMPARE(c->sortField(), 3);
    QCOMPARE(shownIds(*c).size(), 5);
}

void TestTradelistController::sorting_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<qint64>>("shown");

    // Estimates at the stored prices: 3 short 1600 → 1500 (+6.25 %, +1000), 1 at its price (0 %, 0),
    // 2 3100 → 3000 (−3.2 %, −100); 5 has no stock and 6 no opening price: no estimate.
    QTest::newRow("date, newest first") << 0 << false << false << QList<qint64>{5, 3, 1, 2, 6};
    QTest::newRow("date, oldest first") << 0 << true << true << QList<qint64>{6, 2, 1, 3, 5};
    QTest::newRow("yield, highest first") << 1 << false << false << QList<qint64>{3, 1, 2, 5, 6};
    // Trades without an estimate stay at the end in both directions, so this is not the plain
    // reverse of the row above.
    QTest::newRow("yield, lowest first, none still last") << 1 << true << true << QList<qint64>{2, 1, 3, 5, 6};
    QTest::newRow("profit, highest first") << 2 << false << false << QList<qint64>{3, 1, 2, 5, 6};
    QTest::newRow("profit, lowest first") << 2 << true << true << QList<qint64>{2, 1, 3, 5, 6};
    // Compares whole codes with their market prefix: sh000001, sh600519, sz000001, usAAPL. Trade 5
    // has no stock and sorts as the lowest; unlike a lacking estimate, it moves to the other end
    // when the order is turned.
    QTest::newRow("code, ascending by default") << 3 << false << true << QList<qint64>{5, 2, 3, 1, 6};
    QTest::newRow("code, descending") << 3 << true << false << QList<qint64>{6, 1, 3, 2, 5};
}

void TestTradelistController::sorting()
{
    QFETCH(int, field);
    QFETCH(bool, flip);
    auto c = makeController();
    c->onSortChanged(field);
    // Turns the direction the field starts with, so code goes from ascending to descending while
    // the other fields go the other way.
    if (flip)
        c->toggleSortDirection();
    QTEST(c->ascending(), "ascending");
    QTEST(shownIds(*c), "shown");
    // The sort field is an index into sortKeys(), so the order of those keys must stay in step
    // with the field numbers.
    QCOMPARE(c->sortLabel(), Langs::text(TradelistController::sortKeys().at(field)));
}

void TestTradelistController::pricesMatchByExactCode()
{
    auto c = makeController();
    // sh000001 comes first in the answer; sz000001 must still take its own record. The name of
    // sh600519 is empty in its record: its stored name stays. usAAPL gets no record.
    m_server->setDefaultReply(TestHttpServer::ok(record(u"sh000001"_qs, u"上证指数"_qs, u"3100"_qs)
                                                 + record(u"sz000001"_qs, u"平安银行A"_qs, u"11"_qs)
                                                 + record(u"sh600519"_qs, QString(), u"1450"_qs)));
    // Taken before the refresh and listed by id, as the loop below finds the old row of stock id
    // at index id - 1.
    const QList<StockItem> before = {stock(1), stock(2), stock(3), stock(4)};
    QVERIFY(waitForFuture(c->refreshCurrentPrices(true), 10000));
    // One request covers the stocks of all listed trades.
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(m_toasts.isEmpty());
    QVERIFY(!m_hud->loadingVisible());

    QCOMPARE(stock(1).currentPrice, std::optional<QString>(u"11"_qs));
    QCOMPARE(stock(1).name, u"平安银行A"_qs);
    QCOMPARE(stock(2).currentPrice, std::optional<QString>(u"3100"_qs));
    QCOMPARE(stock(2).name, u"上证指数"_qs);
    QCOMPARE(stock(3).currentPrice, std::optional<QString>(u"1450"_qs));
    QCOMPARE(stock(3).name, u"贵州茅台"_qs);
    QCOMPARE(stock(4), before[3]);
    // Only the name, code and price change: not the P/E, the statuses or the edit time.
    for (qint64 id : {1, 2, 3}) {
        StockItem expected = before[id - 1];
        const StockItem now = stock(id);
        // The two fields that may change are copied into the old row and the rows are then
        // compared whole, so a change elsewhere fails, such as a P/E of 99 in place of 5.1.
        expected.name = now.name;
        expected.currentPrice = now.currentPrice;
        QCOMPARE(now, expected);
    }
    // The list was reloaded with the new prices.
    QCOMPARE(c->shownTrades()->entryOf(1)->currentPrice, std::optional<QString>(u"11"_qs));
}

void TestTradelistController::refreshWithoutStocks()
{
    exec(u"DELETE FROM stock_trades"_qs);
    auto c = makeController();
    QCOMPARE(c->shownTrades()->count(), 0);
    QVERIFY(waitForFuture(c->refreshCurrentPrices(true)));
    QCOMPARE(m_toasts, QStringList{Langs::text(u"noData")});
    // With no stock to ask about, the refresh ends with its toast before anything reaches the
    // network.
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(!m_hud->loadingVisible());
}

void TestTradelistController::refreshAfterQuoteFailure()
{
    auto c = makeController();
    m_server->setDefaultReply(TestHttpServer::status(500));
    // Not awaited yet: the loading sign has to be up as soon as the call returns, before an answer
    // has been handled.
    QFuture<void> done = c->refreshCurrentPrices(true);
    QVERIFY(m_hud->loadingVisible());
    // Meanwhile a trade is added elsewhere: the reload after the failure shows it.
    exec(u"INSERT INTO stock_trades (id, stock_id, trade_type, open_price) VALUES (8, 1, 0, '9')"_qs);
    QVERIFY(waitForFuture(done, 10000));
    QCOMPARE(m_toasts, QStringList{u"Tx"_qs + Langs::text(u"sererror")});
    QVERIFY(!m_hud->loadingVisible());
    QCOMPARE(stock(1).currentPrice, std::optional<QString>(u"10"_qs));
    QVERIFY(c->shownTrades()->entryOf(8));
}

void TestTradelistController::editRefusesAnEmptyOpeningPrice()
{
    auto c = makeController();
    c->editTrade(1);
    QPointer<StockTradeForm> form = c->editForm();
    QVERIFY(form);
    QCOMPARE(m_hud->dialogCount(), 1);
    QCOMPARE(form->currentPrice(), u"10"_qs);
    const StockTrade before = storedTrade(1);

    form->setOpenPrice(QString());
    form->confirm();
    QCOMPARE(m_toasts, QStringList{openPriceMissing()});
    QCOMPARE(m_hud->dialogCount(), 1); // stays open with what was typed
    QVERIFY(!form->busy());
    // Nothing signals that a store did not happen, so events run for a moment to let one that was
    // started by mistake reach the database.
    QTest::qWait(50);
    QCOMPARE(storedTrade(1), before);

    // The check is on the raw text: blanks alone count as a price.
    form->setOpenPrice(u"  "_qs);
    form->confirm();
    // Storing is asynchronous, so the check is repeated while events run until the dialog is gone.
    QTRY_COMPARE(m_hud->dialogCount(), 0);
    QCOMPARE(storedTrade(1).openPrice, std::optional<QString>(u"  "_qs));

    // A trade without a stock is edited against no price.
    c->editTrade(5);
    QVERIFY(c->editForm());
    QCOMPARE(c->editForm()->currentPrice(), QString());
}

void TestTradelistController::editStoresOnceAndCloses()
{
    auto c = makeController();
    c->editTrade(3);
    QPointer<StockTradeForm> form = c->editForm();
    QVERIFY(form);
    // A double tap on a card opens one dialog.
    c->editTrade(3);
    // The open dialog also blocks editing another trade, so the form stays that of trade 3.
    c->editTrade(1);
    QCOMPARE(m_hud->dialogCount(), 1);
    QCOMPARE(c->editForm(), form.data());
    form->setOpenPrice(u"1650"_qs);
    form->setRemark(u"added"_qs);
    form->pickDay(2024, 3, 1);
    // A double tap: one row is stored.
    form->confirm();
    form->confirm();
    QTRY_COMPARE(m_hud->dialogCount(), 0);
    QTRY_VERIFY(!m_toasts.isEmpty());
    QCOMPARE(m_toasts, QStringList{Langs::text(u"success")});
    const StockTrade t = storedTrade(3);
    QCOMPARE(t.openPrice, std::optional<QString>(u"1650"_qs));
    QCOMPARE(t.remark, std::optional<QString>(u"added"_qs));
    // Fields the test did not touch in the form must come through the store unchanged.
    QCOMPARE(t.tradeType, qint64(1));
    QCOMPARE(t.stockId, qint64(3));
    QCOMPARE(t.tradeDate->toLocalTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QCOMPARE(m_db->getAllStockTrades().result().size(), 7); // nothing added
    // Reloaded: the new date moves it.
    QTRY_COMPARE(shownIds(*c), (QList<qint64>{3, 5, 1, 2, 6}));
}

void TestTradelistController::editWaitsForTheNavigator()
{
    // Before the navigation layer shows anything, editing does nothing.
    Registry registry;
    // No view is attached and no route opened, so this navigator is not ready. It is declared
    // before the controller and thus destroyed after it.
    AppNavigator idle(registry, &m_routes);
    auto c = std::make_unique<TradelistController>(m_db, &idle);
    QVERIFY(waitForFuture(c->loadTrades()));
    c->editTrade(1);
    QCOMPARE(m_hud->dialogCount(), 0);
    QVERIFY(!c->editForm());
}

void TestTradelistController::deleteAsksFirst()
{
    auto c = makeController();
    c->deleteTrade(1);
    QCOMPARE(m_hud->dialogCount(), 1);
    const int dialog = m_hud->dialogIds().at(0);
    QCOMPARE(m_hud->data(m_hud->index(0), HudModel::TitleRole).toString(), Langs::text(u"querengdelete"));
    QCOMPARE(m_hud->data(m_hud->index(0), HudModel::MessageRole).toString(), QString());
    QCOMPARE(m_hud->data(m_hud->index(0), HudModel::ButtonsRole).toStringList(), (QStringList{u"取消"_qs, u"确认"_qs}));
    m_hud->pressButton(dialog, 0); // "取消"
    QTest::qWait(50);
    QCOMPARE(storedTrade(1).id, qint64(1));

    c->deleteTrade(1);
    // Button indexes follow the label order, 0 to cancel and 1 to confirm. The second dialog has
    // to be looked up afresh, as the id kept above belongs to the first.
    m_hud->pressButton(m_hud->dialogIds().at(0), 1); // "确认"
    QTRY_COMPARE(shownIds(*c), (QList<qint64>{5, 3, 2, 6}));
    QCOMPARE(storedTrade(1).id, qint64(0));
    QVERIFY(m_toasts.isEmpty());
}

void TestTradelistController::stockSheet()
{
    auto c = makeController();
    c->openStockSheet();
    QVERIFY(c->sheetAllChosen());
    QCOMPARE(c->sheetStocks().size(), 4);
    c->chooseSheetStock(3);
    QVERIFY(!c->sheetAllChosen());
    // Choosing in the sheet and applying are separate steps: the filter changes when the sheet is
    // confirmed.
    QVERIFY(!c->hasStockFilter()); // only the pending choice moved
    c->confirmStockSheet();
    QCOMPARE(c->stockFilterName(), u"贵州茅台"_qs);
    QCOMPARE(shownIds(*c), (QList<qint64>{3}));

    // The sheet opens on the filter stock.
    c->openStockSheet();
    QCOMPARE(c->sheetChoiceId(), qint64(3));
    c->chooseSheetAll();
    c->confirmStockSheet();
    QVERIFY(!c->hasStockFilter());

    // The filter stock's last open trade goes: the sheet no longer lists it and shows "all" chosen,
    // so that confirming applies what it shows.
    c->openStockSheet();
    c->chooseSheetStock(3);
    c->confirmStockSheet();
    // Closes the trade behind the controller's back, so the list has to be loaded again to notice
    // it.
    exec(u"UPDATE stock_trades SET close_shares = open_shares WHERE id = 3"_qs);
    QVERIFY(waitForFuture(c->loadTrades()));
    // The filter on stock 3 survives the reload although nothing matches it any more, which leaves
    // the list empty until the sheet is confirmed.
    QCOMPARE(shownIds(*c), QList<qint64>{});
    c->openStockSheet();
    QVERIFY(c->sheetAllChosen());
    c->confirmStockSheet();
    QVERIFY(!c->hasStockFilter());
    QCOMPARE(shownIds(*c), (QList<qint64>{5, 1, 2, 6}));
}

void TestTradelistController::openStock()
{
    auto c = makeController();
    c->openStockDetail(5);
    QCOMPARE(m_toasts, QStringList{Langs::text(u"gupiaobucunzai")});
    QCOMPARE(m_navigator->currentRoute(), u"/tabs"_qs);
    c->openStockDetail(1);
    QCOMPARE(m_navigator->currentRoute(), u"/stockedit"_qs);
    // The route argument carries the stock itself, not just its id, and must equal the stored row.
    QCOMPARE(m_navigator->currentArgument().value<StockItem>(), stock(1));
}

QTEST_MAIN(TestTradelistController)
#include "tst_tradelist_controller.moc"

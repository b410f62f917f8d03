#include "common/database/stock_item_ext.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "support/temp_home.h"
#include "support/value_helpers.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QTest>

namespace {

StockItem stock(qint64 id)
{
    StockItem item;
    item.id = id;
    item.marketType = "sh";
    item.name = "Test";
    item.code = "sh600000";
    return item;
}

StockItemTag tag(qint64 id, const QString &name)
{
    StockItemTag t;
    t.id = id;
    t.name = name;
    return t;
}

} // namespace

class TestStockItemExt : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ItemExtras::clear();
        Registry::global().clear();
        Langs::setCurrent(AppLang::Zh);
    }
    void holding_data();
    void holding();
    void conditions_data();
    void conditions();
    void conditionsFollowNearSetting();
    void copiesShareSideRecord();
    void homeConditionTarget_data();
    void homeConditionTarget();
    void cellConditionInfo();
    void cellTime_data();
    void cellTime();
    void tagNames();
};

void TestStockItemExt::holding_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<Text>("cost");
    QTest::addColumn<Text>("shares");
    QTest::addColumn<Text>("current");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("amount");
    QTest::addColumn<Text>("profitText");
    QTest::addColumn<Text>("rateText");
    QTest::addColumn<Text>("amountText");

    QTest::newRow("gain") << true << text("10") << text("100") << text("12") << 200.0 << 0.2 << 1200.0
                          << text("+200") << text("+20.0%") << text("1200");
    QTest::newRow("loss") << true << text("12") << text("100") << text("10") << -200.0 << -1.0 / 6 << 1000.0
                          << text("-200") << text("-16.7%") << text("1000");
    QTest::newRow("even") << true << text("10") << text("100") << text("10") << 0.0 << 0.0 << 1000.0
                          << text("0") << text("0.0%") << text("1000");
    QTest::newRow("half rounds up") << true << text("10") << text("1") << text("10.5") << 0.5 << 0.05 << 10.5
                                    << text("+1") << text("+5.0%") << text("11");
    QTest::newRow("2.5 rounds away from zero") << true << text("10") << text("5") << text("10.5") << 2.5 << 0.05
                                               << 52.5 << text("+3") << text("+5.0%") << text("53");
    QTest::newRow("negative half") << true << text("10.5") << text("5") << text("10") << -2.5 << -0.5 / 10.5
                                   << 50.0 << text("-3") << text("-4.8%") << text("50");
    QTest::newRow("cost zero") << true << text("0") << text("100") << text("12") << none << none << 1200.0
                               << text(nullptr) << text(nullptr) << text("1200");
    QTest::newRow("cost empty") << true << text("") << text("100") << text("12") << none << none << 1200.0
                                << text(nullptr) << text(nullptr) << text("1200");
    QTest::newRow("cost infinite") << true << text("inf") << text("100") << text("12") << none << none << 1200.0
                                   << text(nullptr) << text(nullptr) << text("1200");
    QTest::newRow("shares empty") << true << text("10") << text(nullptr) << text("12") << none << 0.2 << none
                                  << text(nullptr) << text("+20.0%") << text(nullptr);
    QTest::newRow("shares zero") << true << text("10") << text("0") << text("12") << none << 0.2 << none
                                 << text(nullptr) << text("+20.0%") << text(nullptr);
    QTest::newRow("shares with spaces") << true << text("10") << text(" 100 ") << text("12") << 200.0 << 0.2
                                        << 1200.0 << text("+200") << text("+20.0%") << text("1200");
    QTest::newRow("no current price") << true << text("10") << text("100") << text(nullptr) << none << none << none
                                      << text(nullptr) << text(nullptr) << text(nullptr);
    QTest::newRow("current not a number") << true << text("10") << text("100") << text("-") << none << none << none
                                          << text(nullptr) << text(nullptr) << text(nullptr);
    QTest::newRow("not held") << false << text("10") << text("100") << text("12") << none << none << none
                              << text(nullptr) << text(nullptr) << text(nullptr);
}

void TestStockItemExt::holding()
{
    QFETCH(bool, held);
    QFETCH(Text, cost);
    QFETCH(Text, shares);
    QFETCH(Text, current);
    QFETCH(double, profit);
    QFETCH(double, rate);
    QFETCH(double, amount);
    QFETCH(Text, profitText);
    QFETCH(Text, rateText);
    QFETCH(Text, amountText);

    StockItem item = stock(1);
    item.opBuy = held;
    item.rBuyPrice = cost;
    item.rHoldShares = shares;
    item.currentPrice = current;

    QVERIFY2(sameValue(StockItemExt::holdingProfit(item), profit),
             qPrintable(describe(StockItemExt::holdingProfit(item))));
    QVERIFY2(sameValue(StockItemExt::holdingYieldRate(item), rate),
             qPrintable(describe(StockItemExt::holdingYieldRate(item))));
    QVERIFY2(sameValue(StockItemExt::holdingAmount(item), amount),
             qPrintable(describe(StockItemExt::holdingAmount(item))));
    QCOMPARE(StockItemExt::holdingProfitText(item), profitText);
    QCOMPARE(StockItemExt::holdingYieldRateText(item), rateText);
    QCOMPARE(StockItemExt::holdingAmountText(item), amountText);
}

void TestStockItemExt::conditions_data()
{
    QTest::addColumn<double>("near");
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("marketCap");
    QTest::addColumn<int>("peTtm");

    QTest::newRow("near 3%") << 0.03 << 6 << 0 << 8;
    QTest::newRow("near 5%") << 0.05 << 6 << 1 << 8;
    QTest::newRow("near 1%") << 0.01 << 4 << 0 << 8;
}

void TestStockItemExt::conditions()
{
    QFETCH(double, near);
    QFETCH(int, price);
    QFETCH(int, marketCap);
    QFETCH(int, peTtm);

    StockItem item = stock(7);
    item.currentPrice = "10";
    item.pPriceBuy = "12";
    item.pPriceSale = "10.2";
    item.totalMarketCap = "1000";
    item.pMarketCapBuy = "960";
    item.pMarketCapSale = "abc";
    item.peRatioTtm = "20";
    item.pPeTtmSale = "18";
    const StockItem before = item;

    StockItemExt::setConditions(item, near);
    QCOMPARE(StockItemExt::priceCondition(item), price);
    QCOMPARE(StockItemExt::marketCapCondition(item), marketCap);
    QCOMPARE(StockItemExt::peTtmCondition(item), peTtm);
    // Computing never touches the row's stored statuses.
    QCOMPARE(item, before);
    QCOMPARE(item.cPriceCondition, 0);

    QVERIFY(sameValue(StockItemExt::pPriceBuyPoints(item), 0.2));
    QVERIFY(sameValue(StockItemExt::pMarketCapBuyPoints(item), -0.04));
    QVERIFY(sameValue(StockItemExt::pMarketCapSalePoints(item), none));
    QVERIFY(sameValue(StockItemExt::pPeTtmBuyPoints(item), none));
    QVERIFY(sameValue(StockItemExt::pPeTtmSalePoints(item), -0.1));
    // A loss-making P/E has no distance to any point.
    item.peRatioTtm = "-20";
    StockItemExt::setConditions(item, near);
    QCOMPARE(StockItemExt::peTtmCondition(item), 0);
    QVERIFY(sameValue(StockItemExt::pPeTtmSalePoints(item), none));
}

void TestStockItemExt::conditionsFollowNearSetting()
{
    TempHome home;
    YdCache::resetForTests();
    GlobalService *settings = Registry::global().put(new GlobalService(nullptr));
    settings->init();

    StockItem item = stock(3);
    item.currentPrice = "10";
    item.pPriceBuy = "9.6";

    StockItemExt::setConditions(item);
    QCOMPARE(StockItemExt::priceCondition(item), 0);

    QFuture<void> written = settings->changeNearBSPoint(0.05);
    // The new threshold counts at the next computation, stored or not.
    StockItemExt::setConditions(item);
    QCOMPARE(StockItemExt::priceCondition(item), 1);
    QVERIFY(QTest::qWaitFor([&] { return written.isFinished(); }, 5000));
    Registry::global().remove<GlobalService>();
    YdCache::resetForTests();
}

void TestStockItemExt::copiesShareSideRecord()
{
    StockItem item = stock(11);
    item.currentPrice = "10";
    item.pPriceBuy = "10";
    const StockItem copy = item.copyWith();
    StockItem other = stock(12);
    other.currentPrice = "10";
    other.pPriceBuy = "10";

    StockItemExt::setConditions(item, 0.03);
    QCOMPARE(StockItemExt::priceCondition(copy), 4);
    QCOMPARE(StockItemExt::priceCondition(other), 0);

    StockItemExt::setTagList(copy, {tag(1, "a")});
    QCOMPARE(StockItemExt::tagList(item).size(), 1);
    QVERIFY(StockItemExt::tagList(other).isEmpty());

    // Opening another data source drops the records: the same id names another row there.
    ItemExtras::clear();
    QVERIFY(StockItemExt::tagList(item).isEmpty());
    QCOMPARE(StockItemExt::priceCondition(item), 0);
}

void TestStockItemExt::homeConditionTarget_data()
{
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("marketCap");
    QTest::addColumn<int>("peTtm");
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("matches");

    QTest::newRow("any met by P/E") << 0 << 0 << 8 << 12 << true;
    QTest::newRow("near buy: only near sell") << 2 << 0 << 0 << 1 << false;
    QTest::newRow("near sell by market value") << 0 << 2 << 0 << 2 << true;
    QTest::newRow("any near: only met") << 4 << 8 << 12 << 3 << false;
    QTest::newRow("any near by P/E") << 4 << 0 << 1 << 3 << true;
    QTest::newRow("buy met by price") << 6 << 0 << 0 << 4 << true;
    QTest::newRow("sell met: none") << 6 << 1 << 2 << 8 << false;
    QTest::newRow("nothing") << 0 << 0 << 0 << 12 << false;
}

void TestStockItemExt::homeConditionTarget()
{
    QFETCH(int, price);
    QFETCH(int, marketCap);
    QFETCH(int, peTtm);
    QFETCH(int, selector);
    QFETCH(bool, matches);

    StockItem item = stock(5);
    item.cPriceCondition = price;
    item.cMarketCapCondition = marketCap;
    item.cPeTtmCondition = peTtm;
    // The freshly computed side statuses do not count, only the stored ones.
    item.currentPrice = "10";
    item.pPriceBuy = "10";
    item.pPriceSale = "10";
    item.totalMarketCap = "10";
    item.pMarketCapBuy = "10";
    item.pMarketCapSale = "10";
    StockItemExt::setConditions(item, 0.03);
    QCOMPARE(StockItemExt::homeConditionTarget(item, selector), matches);
}

void TestStockItemExt::cellConditionInfo()
{
    StockItem item = stock(6);
    item.cPriceCondition = 4;
    item.cPeTtmCondition = 2;
    QCOMPARE(StockItemExt::showCellConditionInfo(item), QString::fromUtf8("价格:满足B\n市盈:临近S"));
    Langs::setCurrent(AppLang::En);
    QCOMPARE(StockItemExt::showCellConditionInfo(item), "P:MeetB\nP/E:NearS");
    QCOMPARE(StockItemExt::showCellConditionInfo(stock(8)), QString());
}

void TestStockItemExt::cellTime_data()
{
    QTest::addColumn<bool>("byMeet");
    QTest::addColumn<bool>("byNear");
    QTest::addColumn<QString>("expected");

    QTest::newRow("met mode") << true << false << "m2024-03-05";
    QTest::newRow("met wins over near") << true << true << "m2024-03-05";
    QTest::newRow("near mode") << false << true << "n2024-02-01";
    QTest::newRow("edit date") << false << false << "2023-12-31";
}

void TestStockItemExt::cellTime()
{
    QFETCH(bool, byMeet);
    QFETCH(bool, byNear);
    QFETCH(QString, expected);

    StockItem item = stock(9);
    item.cMeetUpdateAt = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    item.cNearUpdateAt = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    item.updateAt = QDateTime(QDate(2023, 12, 31), QTime(12, 0));
    for (AppLang lang : {AppLang::Zh, AppLang::En}) {
        Langs::setCurrent(lang);
        QCOMPARE(StockItemExt::homeCellShowTime(item, byMeet, byNear), expected);
    }
}

void TestStockItemExt::tagNames()
{
    const StockItem item = stock(10);
    QCOMPARE(StockItemExt::homeCellShowTagNames(item), QString());
    StockItemExt::setTagList(item, {tag(2, QString::fromUtf8("短期")), tag(1, QString::fromUtf8("买"))});
    QCOMPARE(StockItemExt::homeCellShowTagNames(item), QString::fromUtf8("短期 · 买"));
    StockItemExt::setTagList(item, {tag(3, "one")});
    QCOMPARE(StockItemExt::homeCellShowTagNames(item), "one");
}

QTEST_GUILESS_MAIN(TestStockItemExt)
#include "tst_stock_item_ext.moc"

#include "common/database/tables.h"
#include "common/extension/trade_extension.h"
#include "support/value_helpers.h"

#include <QTest>

class TestTradeExtension : public QObject
{
    Q_OBJECT

private slots:
    void estimate_data();
    void estimate();
    void completed_data();
    void completed();
    void meetStatus_data();
    void meetStatus();
    void meetStatusText();
    void tradeRows();
};

void TestTradeExtension::estimate_data()
{
    QTest::addColumn<int>("tradeType");
    QTest::addColumn<Text>("openPrice");
    QTest::addColumn<Text>("openShares");
    QTest::addColumn<Text>("closePrice");
    QTest::addColumn<Text>("closeShares");
    QTest::addColumn<Text>("currentPrice");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("rate");

    QTest::newRow("long open at current")
        << 0 << text("10") << text("100") << text(nullptr) << text(nullptr) << text("12") << 200.0 << 0.2;
    QTest::newRow("long completed at close price")
        << 0 << text("10") << text("100") << text("11") << text("100") << text("30") << 100.0 << 0.1;
    QTest::newRow("long partly closed at current")
        << 0 << text("10") << text("100") << text("11") << text("50") << text("12") << 200.0 << 0.2;
    QTest::newRow("closed shares without close price")
        << 0 << text("10") << text("100") << text("") << text("100") << text("12") << 200.0 << 0.2;
    QTest::newRow("short gains when price falls")
        << 1 << text("10") << text("100") << text(nullptr) << text(nullptr) << text("8") << 200.0 << 0.2;
    QTest::newRow("short loses when price rises")
        << 1 << text("10") << text("100") << text(nullptr) << text(nullptr) << text("12") << -200.0 << -0.2;
    QTest::newRow("short completed")
        << 1 << text("10") << text("100") << text("9") << text("100") << text("30") << 100.0 << 0.1;
    // A type but 0 or 1 (from an older file) is sold first, as its card and its dialog show it.
    QTest::newRow("other type counts as short")
        << 2 << text("10") << text("100") << text(nullptr) << text(nullptr) << text("12") << -200.0 << -0.2;
    QTest::newRow("open shares empty: rate only")
        << 0 << text("10") << text("") << text(nullptr) << text(nullptr) << text("12") << none << 0.2;
    QTest::newRow("open shares zero: rate only")
        << 0 << text("10") << text("0") << text(nullptr) << text(nullptr) << text("12") << none << 0.2;
    QTest::newRow("open price zero")
        << 0 << text("0") << text("100") << text(nullptr) << text(nullptr) << text("12") << none << none;
    QTest::newRow("open price absent")
        << 0 << text(nullptr) << text("100") << text(nullptr) << text(nullptr) << text("12") << none << none;
    QTest::newRow("current price empty")
        << 0 << text("10") << text("100") << text("11") << text("100") << text("") << none << none;
    QTest::newRow("current price not a number")
        << 0 << text("10") << text("100") << text(nullptr) << text(nullptr) << text("abc") << none << none;
    QTest::newRow("current price infinite")
        << 0 << text("10") << text("100") << text(nullptr) << text(nullptr) << text("inf") << none << none;
}

void TestTradeExtension::estimate()
{
    QFETCH(int, tradeType);
    QFETCH(Text, openPrice);
    QFETCH(Text, openShares);
    QFETCH(Text, closePrice);
    QFETCH(Text, closeShares);
    QFETCH(Text, currentPrice);
    QFETCH(double, profit);
    QFETCH(double, rate);

    const TradeEstimate e = calculateTradeEstimateFromValues({.closePrice = closePrice,
                                                              .closeShares = closeShares,
                                                              .currentPrice = currentPrice,
                                                              .openPrice = openPrice,
                                                              .openShares = openShares,
                                                              .tradeType = tradeType});
    QVERIFY2(sameValue(e.profit, profit), qPrintable(describe(e.profit)));
    QVERIFY2(sameValue(e.rate, rate), qPrintable(describe(e.rate)));
}

void TestTradeExtension::completed_data()
{
    QTest::addColumn<Text>("openShares");
    QTest::addColumn<Text>("closeShares");
    QTest::addColumn<bool>("completed");

    QTest::newRow("all closed") << text("100") << text("100") << true;
    QTest::newRow("same amount written apart") << text("100") << text("100.0") << true;
    QTest::newRow("nothing opened") << text("0") << text("0") << false;
    QTest::newRow("close empty") << text("100") << text("") << false;
    QTest::newRow("close absent") << text("100") << text(nullptr) << false;
    QTest::newRow("partly closed") << text("100") << text("50") << false;
    QTest::newRow("open not a number") << text("abc") << text("abc") << false;
}

void TestTradeExtension::completed()
{
    QFETCH(Text, openShares);
    QFETCH(Text, closeShares);
    QFETCH(bool, completed);
    QCOMPARE(StockTradeExt::isCompleted(openShares, closeShares), completed);
}

void TestTradeExtension::meetStatus_data()
{
    QTest::addColumn<Text>("planBuy");
    QTest::addColumn<Text>("planSale");
    QTest::addColumn<Text>("current");
    QTest::addColumn<TradeMeetStatus>("expected");

    QTest::newRow("buy reached") << text("10") << text("12") << text("9.5") << TradeMeetStatus::b;
    QTest::newRow("both reached") << text("10") << text("9") << text("9.5") << TradeMeetStatus::bs;
    QTest::newRow("sale reached") << text("8") << text("9.5") << text("9.5") << TradeMeetStatus::s;
    QTest::newRow("buy at equal price") << text("9.5") << text(nullptr) << text("9.5") << TradeMeetStatus::b;
    QTest::newRow("neither") << text("9") << text("10") << text("9.5") << TradeMeetStatus::none;
    QTest::newRow("no plan prices") << text("") << text("") << text("9.5") << TradeMeetStatus::none;
    QTest::newRow("plan price letters") << text("x") << text("y") << text("9.5") << TradeMeetStatus::none;
    QTest::newRow("current empty") << text("10") << text("9") << text("") << TradeMeetStatus::none;
    QTest::newRow("current absent") << text("10") << text("9") << text(nullptr) << TradeMeetStatus::none;
}

void TestTradeExtension::meetStatus()
{
    QFETCH(Text, planBuy);
    QFETCH(Text, planSale);
    QFETCH(Text, current);
    QFETCH(TradeMeetStatus, expected);
    QCOMPARE(tradeMeetStatusText(StockTradeConditionExt::meetStatus(planBuy, planSale, current)),
             tradeMeetStatusText(expected));
}

void TestTradeExtension::meetStatusText()
{
    QCOMPARE(tradeMeetStatusText(TradeMeetStatus::none), "TradeMeetStatus.none");
    QCOMPARE(tradeMeetStatusText(TradeMeetStatus::b), "TradeMeetStatus.b");
    QCOMPARE(tradeMeetStatusText(TradeMeetStatus::s), "TradeMeetStatus.s");
    QCOMPARE(tradeMeetStatusText(TradeMeetStatus::bs), "TradeMeetStatus.bs");
}

void TestTradeExtension::tradeRows()
{
    // The rules read the newer opening, closing and plan columns, never the legacy price and shares.
    StockTrade trade;
    trade.price = "9";
    trade.shares = "100";
    trade.closeShares = "100";
    QVERIFY(!StockTradeExt::isCompleted(trade));
    trade.openShares = "100";
    QVERIFY(StockTradeExt::isCompleted(trade));

    trade.planBuyPrice = "10";
    trade.planSalePrice = "12";
    QCOMPARE(tradeMeetStatusText(StockTradeConditionExt::meetStatus(trade, QString("9.5"))),
             tradeMeetStatusText(TradeMeetStatus::b));
    QCOMPARE(tradeMeetStatusText(StockTradeConditionExt::meetStatus(trade, std::nullopt)),
             tradeMeetStatusText(TradeMeetStatus::none));
}

QTEST_GUILESS_MAIN(TestTradeExtension)
#include "tst_trade_extension.moc"

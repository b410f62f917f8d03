// What a trade card shows: type and plan chips by side, the opening and closing lines, the met tag, the
// estimate with its colour, the date of undated trades; and the card model under the model tester.
#include "common/widget/stock_trade_card.h"

#include "support/value_helpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks that TradeCardValues::of() turns a stored trade, an optional stock and an optional
// current price into the texts, keys and signs of a card, and that TradeCardModel hands these
// values out by row and role. The helpers trade() and stock() build fixed records, and the tests
// change the fields they are about. Most tests come in pairs: the _data slot fills a table and the
// slot of the same name runs once per row, fetching columns by name, so both must be changed
// together. The price is an argument of its own, apart from the price inside the stock.
StockTrade trade(qint64 type, Text openPrice, Text openShares, Text closePrice = {}, Text closeShares = {},
                 Text planBuy = {}, Text planSale = {})
{
    StockTrade t;
    // The model test relies on this id differing from the 8 it gives its second trade.
    t.id = 7;
    t.stockId = 3;
    t.tradeType = type;
    // Another day than tradeDate, with a time of day, so a shown date tells which of the two
    // fields it came from.
    t.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    t.tradeDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    t.openPrice = openPrice;
    t.openShares = openShares;
    t.closePrice = closePrice;
    t.closeShares = closeShares;
    t.planBuyPrice = planBuy;
    t.planSalePrice = planSale;
    return t;
}

StockItem stock()
{
    StockItem s;
    s.id = 3;
    s.name = QStringLiteral("平安银行");
    s.code = QStringLiteral("sz000001");
    // This price must not stand in for a missing price argument: the row "no current price"
    // expects "-" although 12 stands here.
    s.currentPrice = QStringLiteral("12");
    return s;
}

} // namespace

class TestStockTradeCard : public QObject
{
    Q_OBJECT
private slots:
    void estimate_data();
    void estimate();
    void sidesAndChips_data();
    void sidesAndChips();
    void lines();
    void olderColumns_data();
    void olderColumns();
    void headLineAndDate();
    void meetTag_data();
    void meetTag();
    void model();
};

void TestStockTradeCard::estimate_data()
{
    QTest::addColumn<StockTrade>("t");
    QTest::addColumn<Text>("price");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("profit");
    QTest::addColumn<int>("sign");

    // (11.234 - 10) / 10 = 0.1234, shown with one decimal as 12.3%; the profit is 1.234 * 100 =
    // 123.40, with two decimals.
    QTest::newRow("gain of 12.34 %") << trade(0, u"10"_qs, u"100"_qs) << Text(u"11.234"_qs) << u"12.3%"_qs
                                     << u"123.40"_qs << 1;
    // 12.34 * 4.602 = 56.78868, rounded to 56.79. The profit comes from the unrounded difference:
    // 12.3% of the stake of 460.2 would give 56.60.
    QTest::newRow("rate 0.1234, profit 56.789") << trade(0, u"100"_qs, u"4.602"_qs) << Text(u"112.34"_qs)
                                               << u"12.3%"_qs << u"56.79"_qs << 1;
    QTest::newRow("loss of 5 %") << trade(0, u"10"_qs, u"100"_qs) << Text(u"9.5"_qs) << u"-5.0%"_qs
                                 << u"-50.00"_qs << -1;
    // For a short the difference is turned round: (10 - 8) / 10 = 20.0%, and 2 * 100 = 200.00.
    QTest::newRow("short gains when the price falls") << trade(1, u"10"_qs, u"100"_qs) << Text(u"8"_qs)
                                                      << u"20.0%"_qs << u"200.00"_qs << 1;
    // A sign of 0 covers two cases told apart by the text: "0.0%" for an unchanged price, "-" when
    // nothing can be computed.
    QTest::newRow("unchanged price is grey") << trade(0, u"10"_qs, u"100"_qs) << Text(u"10"_qs) << u"0.0%"_qs
                                             << u"0.00"_qs << 0;
    QTest::newRow("no current price") << trade(0, u"10"_qs, u"100"_qs) << Text() << u"-"_qs << QString() << 0;
    QTest::newRow("unparsable current price") << trade(0, u"10"_qs, u"100"_qs) << Text(u"n/a"_qs) << u"-"_qs
                                              << QString() << 0;
    // The rate needs just the opening price, (12 - 10) / 10; the profit needs the shares as well
    // and stays empty without them.
    QTest::newRow("no shares: rate without profit") << trade(0, u"10"_qs, Text()) << Text(u"12"_qs) << u"20.0%"_qs
                                                    << QString() << 1;
    // Once closed, the trade is judged at its closing price: (11 - 10) / 10 = 10.0%. Using the
    // current price 20 would give 100.0% and 1000.00.
    QTest::newRow("completed trade at its close price")
        << trade(0, u"10"_qs, u"100"_qs, u"11"_qs, u"100"_qs) << Text(u"20"_qs) << u"10.0%"_qs << u"100.00"_qs << 1;
}

void TestStockTradeCard::estimate()
{
    QFETCH(StockTrade, t);
    QFETCH(Text, price);
    const TradeCardValues v = TradeCardValues::of(t, stock(), price);
    QTEST(v.rateText, "rate");
    QTEST(v.profitText, "profit");
    QTEST(v.rateSign, "sign");
}

void TestStockTradeCard::sidesAndChips_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("buyFirst");
    QTest::addColumn<QString>("buyKey");
    QTest::addColumn<bool>("buyRed");
    QTest::addColumn<QString>("saleKey");
    QTest::addColumn<bool>("saleRed");
    QTest::addColumn<QString>("rateAt12"); // opened at 10: the estimate reads the side the chip shows

    // With buy first the sale price is the one that takes profit. The rate is (12 - 10) / 10 =
    // 20.0%, and the sell-first rows expect the same number negated.
    QTest::newRow("buy first") << qint64(0) << true << u"zhisunjia"_qs << false << u"zhiyingjia"_qs << true
                               << u"20.0%"_qs;
    // The roles swap: the buy price now takes profit, under a key of its own instead of the
    // zhiyingjia used for the sale chip above.
    QTest::newRow("sell first") << qint64(1) << false << u"zhiyingjia_maihui"_qs << true << u"zhisunjia"_qs << false
                                << u"-20.0%"_qs;
    // Types 2 and 5 pin the rule down as "0 is buy first, anything else is sell first"; a
    // comparison with 1 would fail here.
    QTest::newRow("type 2 is sell first") << qint64(2) << false << u"zhiyingjia_maihui"_qs << true << u"zhisunjia"_qs
                                          << false << u"-20.0%"_qs;
    QTest::newRow("any other type is sell first") << qint64(5) << false << u"zhiyingjia_maihui"_qs << true
                                                  << u"zhisunjia"_qs << false << u"-20.0%"_qs;
}

void TestStockTradeCard::sidesAndChips()
{
    QFETCH(qint64, type);
    // Plan prices 9 and 12 are the same for each type, so the keys and colours can depend on the
    // side alone and not on how the prices compare.
    const TradeCardValues v =
        TradeCardValues::of(trade(type, u"10"_qs, u"100"_qs, {}, {}, u"9"_qs, u"12"_qs), stock(), u"10"_qs);
    QTEST(v.buyFirst, "buyFirst");
    QTEST(v.planBuyKey, "buyKey");
    QTEST(v.planBuyTakesProfit, "buyRed");
    QTEST(v.planSaleKey, "saleKey");
    QTEST(v.planSaleTakesProfit, "saleRed");
    QCOMPARE(v.planBuyPrice, u"9"_qs);
    QCOMPARE(v.planSalePrice, u"12"_qs);
    QTEST(TradeCardValues::of(trade(type, u"10"_qs, u"100"_qs), stock(), u"12"_qs).rateText, "rateAt12");

    // Empty plan prices show no chip.
    const TradeCardValues none = TradeCardValues::of(trade(type, u"10"_qs, u"100"_qs, {}, {}, u""_qs, {}), stock(), {});
    // The buy price is an empty text and the sale price is none; both ways of having no plan price
    // must also drop the label key.
    QCOMPARE(none.planBuyPrice, QString());
    QCOMPARE(none.planBuyKey, QString());
    QCOMPARE(none.planSaleKey, QString());
}

void TestStockTradeCard::lines()
{
    // No opening price: "-"; an empty one stays empty; no shares: no shares part.
    TradeCardValues v = TradeCardValues::of(trade(0, {}, {}), stock(), {});
    QCOMPARE(v.openPrice, u"-"_qs);
    // QString() compares equal to an empty text, so this check accepts a null or an empty string.
    QCOMPARE(v.openShares, QString());
    v = TradeCardValues::of(trade(0, u""_qs, u""_qs), stock(), {});
    QCOMPARE(v.openPrice, QString());
    QCOMPARE(v.openShares, QString());

    // An empty closing price shows no closing line, even with closing shares.
    v = TradeCardValues::of(trade(0, u"10"_qs, u"100"_qs, u""_qs, u"50"_qs), stock(), {});
    QVERIFY(!v.showClose);
    v = TradeCardValues::of(trade(0, u"10"_qs, u"100"_qs, u"11"_qs, u""_qs), stock(), {});
    // The closing price alone decides about the line; missing closing shares merely leave their
    // part of it empty.
    QVERIFY(v.showClose);
    QCOMPARE(v.closePrice, u"11"_qs);
    QCOMPARE(v.closeShares, QString());

    // The remark is passed on character for character, with no escaping or stripping of tags at
    // this level.
    StockTrade withRemark = trade(0, u"10"_qs, u"100"_qs);
    withRemark.remark = u"<b>not markup</b>"_qs;
    QCOMPARE(TradeCardValues::of(withRemark, stock(), {}).remark, u"<b>not markup</b>"_qs);
    withRemark.remark = u""_qs;
    QCOMPARE(TradeCardValues::of(withRemark, stock(), {}).remark, QString());
}

// Each newer column falls back to its older one separately, and the estimate uses the values that
// are shown. In the first row the price 10 against 8 gives 2 / 8 = 25.0% and 2 * 200 = 400.00.
void TestStockTradeCard::olderColumns_data()
{
    QTest::addColumn<Text>("openPrice");
    QTest::addColumn<Text>("openShares");
    QTest::addColumn<QString>("shownPrice");
    QTest::addColumn<QString>("shownShares");
    QTest::addColumn<QString>("rate"); // against a current price of 10
    QTest::addColumn<QString>("profit");

    // The older columns hold 8 and 200.
    QTest::newRow("only the older columns") << Text() << Text() << u"8"_qs << u"200"_qs << u"25.0%"_qs
                                            << u"400.00"_qs;
    // A mix of both generations: (10 - 5) / 5 = 100.0% from the newer price, and 5 * 200 = 1000.00
    // with the older shares.
    QTest::newRow("newer price, older shares") << text("5") << Text() << u"5"_qs << u"200"_qs << u"100.0%"_qs
                                               << u"1000.00"_qs;
    // Only none falls back. An empty text counts as a value, and since it holds no number there is
    // no rate or profit either.
    QTest::newRow("an empty newer price wins") << text("") << text("") << QString() << QString() << u"-"_qs
                                               << QString();
}

void TestStockTradeCard::olderColumns()
{
    QFETCH(Text, openPrice);
    QFETCH(Text, openShares);
    StockTrade t = trade(0, openPrice, openShares);
    // trade() leaves these two older columns unset, so they are filled here for each row.
    t.price = u"8"_qs;
    t.shares = u"200"_qs;
    const TradeCardValues v = TradeCardValues::of(t, stock(), u"10"_qs);
    QTEST(v.openPrice, "shownPrice");
    QTEST(v.openShares, "shownShares");
    QTEST(v.rateText, "rate");
    QTEST(v.profitText, "profit");
}

void TestStockTradeCard::headLineAndDate()
{
    StockTrade t = trade(0, u"10"_qs, u"100"_qs);
    TradeCardValues v = TradeCardValues::of(t, stock(), u"12.5"_qs);
    QVERIFY(v.hasStock);
    QCOMPARE(v.stockTitle, u"平安银行 (sz000001)"_qs);
    QCOMPARE(v.currentPrice, u"12.5"_qs);
    QCOMPARE(v.dateText, u"2024-04-01"_qs);

    // The stock editor's cards: no stock, so the type chip alone, whatever the price.
    v = TradeCardValues::of(t, std::nullopt, u"12.5"_qs);
    QVERIFY(!v.hasStock);
    QCOMPARE(v.stockTitle, QString());
    // The price passed in is 12.5, but without a stock there is no head line to show it in.
    QCOMPARE(v.currentPrice, QString());
    QCOMPARE(v.rateText, u"25.0%"_qs); // still judged against the price

    // An undated trade shows the day it was recorded.
    t.tradeDate = std::nullopt;
    QCOMPARE(TradeCardValues::of(t, stock(), {}).dateText, u"2024-03-05"_qs);

    // Times read from a file arrive in UTC: the date is the local day.
    t.tradeDate = QDateTime(QDate(2024, 4, 1), QTime(0, 0)).toUTC();
    QCOMPARE(TradeCardValues::of(t, stock(), {}).dateText, u"2024-04-01"_qs);
}

void TestStockTradeCard::meetTag_data()
{
    QTest::addColumn<Text>("planBuy");
    QTest::addColumn<Text>("planSale");
    QTest::addColumn<Text>("price");
    QTest::addColumn<QString>("letters");

    // A price of 9.5 has come down to the planned 10, which gives B; S needs a price that has
    // risen to the planned sale price, as 9.5 has to 9 in the next row.
    QTest::newRow("buy reached") << Text(u"10"_qs) << Text(u"12"_qs) << Text(u"9.5"_qs) << u"B"_qs;
    QTest::newRow("sale reached") << Text(u"8"_qs) << Text(u"9"_qs) << Text(u"9.5"_qs) << u"S"_qs;
    // Both conditions hold when the buy price lies above the sale price; B comes first.
    QTest::newRow("both") << Text(u"10"_qs) << Text(u"9"_qs) << Text(u"9.5"_qs) << u"BS"_qs;
    QTest::newRow("neither") << Text(u"8"_qs) << Text(u"12"_qs) << Text(u"9.5"_qs) << QString();
    QTest::newRow("no price") << Text(u"10"_qs) << Text(u"9"_qs) << Text() << QString();
    // An empty text and none are both treated as no plan, not as a price of 0, which 9.5 would
    // have reached as a sale.
    QTest::newRow("no plan prices") << Text(u""_qs) << Text() << Text(u"9.5"_qs) << QString();
}

void TestStockTradeCard::meetTag()
{
    QFETCH(Text, planBuy);
    QFETCH(Text, planSale);
    QFETCH(Text, price);
    const TradeCardValues v =
        TradeCardValues::of(trade(0, u"10"_qs, u"100"_qs, {}, {}, planBuy, planSale), stock(), price);
    QTEST(v.meetLetters, "letters");
}

void TestStockTradeCard::model()
{
    TradeCardModel model;
    // The tester listens to the model's signals and reports a broken model contract as a test
    // failure. It is attached before the first setEntries() so that each change below is watched.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy counts(&model, &TradeCardModel::countChanged);

    StockTrade a = trade(0, u"10"_qs, u"100"_qs);
    StockTrade b = trade(1, u"10"_qs, u"100"_qs);
    b.id = 8;
    // The second entry has neither stock nor price, as on the cards of the stock editor.
    model.setEntries({{a, stock(), u"12"_qs}, {b, std::nullopt, std::nullopt}});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(model.data(model.index(1), TradeCardModel::TradeIdRole).toLongLong(), 8);
    QCOMPARE(model.data(model.index(1), TradeCardModel::HasStockRole).toBool(), false);
    // One role carries the whole value object, which must equal what TradeCardValues::of()
    // computes from the same entry.
    const auto card = model.data(model.index(0), TradeCardModel::CardRole).value<TradeCardValues>();
    QCOMPARE(card, TradeCardValues::of(a, stock(), u"12"_qs));
    // entryOf() looks up by trade id, not by row, and its result tests false for an unknown id.
    QVERIFY(model.entryOf(8));
    QVERIFY(!model.entryOf(99));

    // Same entries, other order: the rows must follow the new order although the count gives no
    // signal.
    model.setEntries({{b, std::nullopt, std::nullopt}, {a, stock(), u"12"_qs}});
    QCOMPARE(counts.size(), 1); // the same count
    QCOMPARE(model.data(model.index(0), TradeCardModel::TradeIdRole).toLongLong(), 8);
    model.setEntries({});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(counts.size(), 2);
}

// Supplies main() with an application object. The moc file is included below because a class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestStockTradeCard)
#include "tst_stock_trade_card.moc"

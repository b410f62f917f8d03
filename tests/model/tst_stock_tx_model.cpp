#include "model/stock_tx_model.h"
#include "model/stock_tx_model_ext.h"
#include "support/value_helpers.h"

#include <QTest>

#include <atomic>
#include <thread>

class TestStockTxModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { StockTxModelExt::clearExtras(); }
    void fromJson_data();
    void fromJson();
    void newRecord();
    void typeError();
    void sharedStatusesByCode();
    void quoteConditions_data();
    void quoteConditions();
    void sideRecordsAcrossThreads();
};

void TestStockTxModel::fromJson_data()
{
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("text");

    // Records as the quote client makes them for each market.
    QTest::newRow("sh") << QVariantMap{{"market_type", "sh"},     {"name", QString::fromUtf8("浦发银行")},
                                       {"code", "sh600000"},      {"current_price", "8.52"},
                                       {"pe_ratio_ttm", "5.31"},  {"total_market_cap", "2500.12"},
                                       {"pb_ratio", "0.40"}}
                        << QString::fromUtf8("StockTxModel{marketType: sh, name: 浦发银行, code: sh600000, "
                                             "currentPrice: 8.52, peRatioTtm: 5.31, totalMarketCap: 2500.12, "
                                             "pbRatio: 0.40}");
    QTest::newRow("sz") << QVariantMap{{"market_type", "sz"},    {"name", "PAB"},     {"code", "sz000001"},
                                       {"current_price", "10.1"}, {"pe_ratio_ttm", "-3.20"},
                                       {"total_market_cap", "1960"}, {"pb_ratio", "0.55"}}
                        << "StockTxModel{marketType: sz, name: PAB, code: sz000001, currentPrice: 10.1, "
                           "peRatioTtm: -3.20, totalMarketCap: 1960, pbRatio: 0.55}";
    QTest::newRow("bj") << QVariantMap{{"market_type", "bj"}, {"name", "BJ"}, {"code", "bj920001"},
                                       {"current_price", "12.00"}, {"pe_ratio_ttm", "30"},
                                       {"total_market_cap", "40.5"}, {"pb_ratio", "2"}}
                        << "StockTxModel{marketType: bj, name: BJ, code: bj920001, currentPrice: 12.00, "
                           "peRatioTtm: 30, totalMarketCap: 40.5, pbRatio: 2}";
    QTest::newRow("hk") << QVariantMap{{"market_type", "hk"},      {"name", "TC"},
                                       {"code", "hk00700"},        {"current_price", "371.40"},
                                       {"pe_ratio_ttm", "18.22"},  {"total_market_cap", "34567.89"},
                                       {"pb_ratio", "3.61"}}
                        << "StockTxModel{marketType: hk, name: TC, code: hk00700, currentPrice: 371.40, "
                           "peRatioTtm: 18.22, totalMarketCap: 34567.89, pbRatio: 3.61}";
    // A short US record carries a P/E but neither market value nor P/B.
    QTest::newRow("us") << QVariantMap{{"market_type", "us"},     {"name", "Apple"},   {"code", "usAAPL"},
                                       {"current_price", "190.3"}, {"pe_ratio_ttm", "29.10"},
                                       {"total_market_cap", QVariant()}, {"pb_ratio", QVariant()}}
                        << "StockTxModel{marketType: us, name: Apple, code: usAAPL, currentPrice: 190.3, "
                           "peRatioTtm: 29.10, totalMarketCap: null, pbRatio: null}";
    QTest::newRow("unknown market") << QVariantMap{{"market_type", "unknown"}, {"name", "X"}, {"code", "xx1"},
                                                   {"current_price", "1"}}
                                    << "StockTxModel{marketType: unknown, name: X, code: xx1, currentPrice: 1, "
                                       "peRatioTtm: null, totalMarketCap: null, pbRatio: null}";
}

void TestStockTxModel::fromJson()
{
    QFETCH(QVariantMap, record);
    QFETCH(QString, text);

    const StockTxModel model = StockTxModel::fromJson(record);
    QCOMPARE(model.toString(), text);

    // Back to a map: every key, the absent ones null, the present ones unchanged.
    const QVariantMap json = model.toJson();
    QCOMPARE(json.keys().size(), 7);
    for (const QString &key : StockTxModel::jsonKeys()) {
        QVERIFY2(json.contains(key), qPrintable(key));
        const QVariant expected = record.value(key);
        QCOMPARE(json.value(key).isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(json.value(key).toString(), expected.toString());
    }
    QCOMPARE(StockTxModel::fromJson(json), model);
}

void TestStockTxModel::newRecord()
{
    const StockTxModel empty;
    const QVariantMap json = empty.toJson();
    QCOMPARE(json.size(), 7);
    for (const QString &key : StockTxModel::jsonKeys())
        QVERIFY2(json.contains(key) && json.value(key).isNull(), qPrintable(key));
    QCOMPARE(empty.toString(), "StockTxModel{marketType: null, name: null, code: null, currentPrice: null, "
                               "peRatioTtm: null, totalMarketCap: null, pbRatio: null}");
    QVERIFY(!empty.hasCode());
    // A present empty text stays present.
    const StockTxModel blank = StockTxModel::fromJson({{"code", ""}});
    QVERIFY(blank.code.has_value());
    QVERIFY(!blank.hasCode());
}

void TestStockTxModel::typeError()
{
    QVERIFY_THROWS_EXCEPTION(StockTxModelTypeError, StockTxModel::fromJson({{"current_price", 12.5}}));
    QVERIFY_THROWS_EXCEPTION(StockTxModelTypeError, StockTxModel::fromJson({{"name", QStringList{"a"}}}));
    // Keys the model does not know are ignored whatever they hold.
    QCOMPARE(StockTxModel::fromJson({{"other", 1}}), StockTxModel());
}

void TestStockTxModel::sharedStatusesByCode()
{
    StockTxModel first;
    first.code = "sh600000";
    first.currentPrice = "10";
    StockTxModel second = first;
    second.currentPrice = "11";
    StockTxModel other;
    other.code = "sz000001";
    other.currentPrice = "10";

    StockTxModelExt::setConditions(first, {.pPriceBuy = "10"}, 0.03);
    QCOMPARE(StockTxModelExt::priceCondition(second), 4);
    QCOMPARE(StockTxModelExt::priceCondition(other), 0);

    // A quote made again later for the same code still sees (and changes) the same record.
    StockTxModelExt::setConditions(second, {.pPriceSale = "11.2"}, 0.03);
    QCOMPARE(StockTxModelExt::priceCondition(first), 2);

    // Quotes without a code share the record of "0".
    StockTxModel noCode;
    noCode.peRatioTtm = "20";
    StockTxModelExt::setConditions(noCode, {.pPeTtmBuy = "25"}, 0.03);
    StockTxModel zero;
    zero.code = "0";
    QCOMPARE(StockTxModelExt::peTtmCondition(zero), 4);
}

void TestStockTxModel::quoteConditions_data()
{
    QTest::addColumn<double>("near");
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("marketCap");
    QTest::addColumn<int>("peTtm");

    QTest::newRow("near 3%") << 0.03 << 6 << 0 << 8;
    QTest::newRow("near 5%") << 0.05 << 6 << 1 << 8;
    QTest::newRow("near 1%") << 0.01 << 4 << 0 << 8;
}

void TestStockTxModel::quoteConditions()
{
    QFETCH(double, near);
    QFETCH(int, price);
    QFETCH(int, marketCap);
    QFETCH(int, peTtm);

    const StockTxModel quote = StockTxModel::fromJson({{"code", "sh600519"},
                                                       {"current_price", "10"},
                                                       {"total_market_cap", "1000"},
                                                       {"pe_ratio_ttm", "20"}});
    // Market value buy point 4% below; P/E sell point passed; price buy met, sell 2% above.
    const StockTxPoints points{.pMarketCapBuy = "960",
                               .pMarketCapSale = "abc",
                               .pPeTtmBuy = QString(),
                               .pPeTtmSale = "18",
                               .pPriceBuy = "12",
                               .pPriceSale = "10.2"};
    StockTxModelExt::setConditions(quote, points, near);
    QCOMPARE(StockTxModelExt::priceCondition(quote), price);
    QCOMPARE(StockTxModelExt::marketCapCondition(quote), marketCap);
    QCOMPARE(StockTxModelExt::peTtmCondition(quote), peTtm);

    QVERIFY(sameValue(StockTxModelExt::pPriceBuyPoints(quote, text("12")), 0.2));
    QVERIFY(sameValue(StockTxModelExt::pPriceBuyPoints(quote, text("9.8")), -0.02));
    QVERIFY(sameValue(StockTxModelExt::pMarketCapBuyPoints(quote, text("abc")), none));
    QVERIFY(sameValue(StockTxModelExt::pPeTtmBuyPoints(quote, text("30")), 0.5));
    // A loss-making P/E and a price of 0 have no distance, so their kinds get no status.
    const StockTxModel loss = StockTxModel::fromJson(
        {{"code", "sz000001"}, {"current_price", "0"}, {"pe_ratio_ttm", "-20"}});
    StockTxModelExt::setConditions(loss, {.pPeTtmBuy = "10", .pPriceBuy = "5"}, near);
    QCOMPARE(StockTxModelExt::peTtmCondition(loss), 0);
    QCOMPARE(StockTxModelExt::priceCondition(loss), 0);
    QVERIFY(sameValue(StockTxModelExt::pPeTtmBuyPoints(StockTxModel(), text("20")), none));
}

void TestStockTxModel::sideRecordsAcrossThreads()
{
    // Quote records follow the contract of every side record: copies out, changes under the store's lock,
    // so quotes of new codes may be computed on two threads while another reads and clears.
    auto work = [](int offset) {
        for (int i = 0; i < 2000; ++i) {
            StockTxModel quote;
            quote.code = QStringLiteral("sz%1").arg(offset + i, 6, 10, QLatin1Char('0'));
            quote.currentPrice = QStringLiteral("10");
            StockTxModelExt::setConditions(quote, {.pPriceBuy = "10"}, 0.03);
            if (StockTxModelExt::priceCondition(quote) != 4 && StockTxModelExt::priceCondition(quote) != 0)
                return false;
        }
        return true;
    };
    std::atomic<bool> ok{true};
    std::thread a([&] { ok = work(0) && ok; });
    std::thread b([&] { ok = work(100000) && ok; });
    for (int i = 0; i < 200; ++i) {
        const StockTxModelExtraState copy = StockTxModelExt::extra(StockTxModel());
        if (copy.priceCondition != 0)
            ok = false;
        if (i % 50 == 0)
            StockTxModelExt::clearExtras();
    }
    a.join();
    b.join();
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestStockTxModel)
#include "tst_stock_tx_model.moc"

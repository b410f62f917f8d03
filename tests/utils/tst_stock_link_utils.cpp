#include "common/richtext/rich_text_document.h"
#include "utils/stock_link_utils.h"

#include <QJsonDocument>
#include <QTest>

namespace {

StockItem stock(qint64 id, const QString &code, const QString &name)
{
    StockItem s{};
    s.id = id;
    s.code = code;
    s.name = name;
    return s;
}

// The stored stocks of every case, in the order the table read gives them.
QList<StockItem> fixtureStocks()
{
    return {
        stock(1, "sh600036", "招商银行"),
        stock(2, "sh600000", "浦发银行"),
        stock(3, "usAAPL", "苹果"),
        stock(4, "hk00700", "腾讯控股"),
        stock(5, "sz000001", "平安银行"),
        stock(6, "sh601318", "平安"),
        stock(7, "SH600036", "重复代码"), // the code of stock 1 in another case: not used
        stock(9, "sz300002", "同名"),     // equal names: the lower id (8) wins
        stock(8, "sz300001", "同名"),
        stock(10, "", "空代码"),           // no code: never linked
        stock(11, "sh688001", "  "),      // blank name: only its code is searched
        stock(12, "sz300200", "商银"),
    };
}

QJsonArray ops(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

QString link(const char *code)
{
    return StockLinkUtils::stockLink(QString::fromUtf8(code));
}

} // namespace

class TestStockLinkUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrap_data()
    {
        QTest::addColumn<QJsonArray>("input");
        QTest::addColumn<QJsonArray>("expected");
        const auto L = [](const char *code) { return QJsonObject{{"link", link(code)}}; };
        const QJsonObject bold{{"bold", true}};

        QTest::newRow("name between words")
            << ops(R"([{"insert":"买入招商银行两手\n"}])")
            << QJsonArray{QJsonObject{{"insert", "买入"}}, QJsonObject{{"insert", "招商银行"}, {"attributes", L("sh600036")}},
                          QJsonObject{{"insert", "两手\n"}}};
        QTest::newRow("bold name: only the link on the name")
            << ops(R"([{"insert":"看好招商银行!","attributes":{"bold":true}}])")
            << QJsonArray{QJsonObject{{"insert", "看好"}, {"attributes", bold}},
                          QJsonObject{{"insert", "招商银行"}, {"attributes", L("sh600036")}},
                          QJsonObject{{"insert", "!"}, {"attributes", bold}}};
        QTest::newRow("old links rebuilt from the stored stocks")
            << ops(R"([{"insert":"招商银行","attributes":{"link":"pelomar:\/\/stock/sh600036","bold":true}},)"
                   R"({"insert":"旧股票","attributes":{"link":"pelomar:\/\/stock/sz999999"}},{"insert":"\n"}])")
            << QJsonArray{QJsonObject{{"insert", "招商银行"}, {"attributes", L("sh600036")}},
                          QJsonObject{{"insert", "旧股票"}}, QJsonObject{{"insert", "\n"}}};
        QTest::newRow("longer name with a shared beginning wins")
            << ops(R"([{"insert":"平安银行和平安"}])")
            << QJsonArray{QJsonObject{{"insert", "平安银行"}, {"attributes", L("sz000001")}}, QJsonObject{{"insert", "和"}},
                          QJsonObject{{"insert", "平安"}, {"attributes", L("sh601318")}}};
        QTest::newRow("overlap: the earlier start wins")
            << ops(R"([{"insert":"招商银行"}])")
            << QJsonArray{QJsonObject{{"insert", "招商银行"}, {"attributes", L("sh600036")}}};
        QTest::newRow("codes in another case, bare codes, digits touching")
            << ops(R"([{"insert":"SH600000, 600000 or 6000001"}])")
            << QJsonArray{QJsonObject{{"insert", "SH600000"}, {"attributes", L("sh600000")}}, QJsonObject{{"insert", ", "}},
                          QJsonObject{{"insert", "600000"}, {"attributes", L("sh600000")}},
                          QJsonObject{{"insert", " or 6000001"}}};
        QTest::newRow("US code in any case, not its four-letter bare code")
            << ops(R"([{"insert":"USaapl and AAPL"}])")
            << QJsonArray{QJsonObject{{"insert", "USaapl"}, {"attributes", L("usAAPL")}},
                          QJsonObject{{"insert", " and AAPL"}}};
        QTest::newRow("Hong Kong bare code") << ops(R"([{"insert":"00700."}])")
                                             << QJsonArray{QJsonObject{{"insert", "00700"}, {"attributes", L("hk00700")}},
                                                           QJsonObject{{"insert", "."}}};
        QTest::newRow("embed and web link unchanged")
            << ops(R"([{"insert":{"image":"x.png"}},{"insert":"官网","attributes":{"link":"https:\/\/a.com"}},{"insert":"\n"}])")
            << ops(R"([{"insert":{"image":"x.png"}},{"insert":"官网","attributes":{"link":"https:\/\/a.com"}},{"insert":"\n"}])");
        QTest::newRow("web link text naming a stock")
            << ops(R"([{"insert":"招商银行官网","attributes":{"link":"https:\/\/cmb"}}])")
            << QJsonArray{QJsonObject{{"insert", "招商银行"}, {"attributes", L("sh600036")}},
                          QJsonObject{{"insert", "官网"}, {"attributes", QJsonObject{{"link", "https://cmb"}}}}};
        QTest::newRow("code differing only in case: the first stock only")
            << ops(R"([{"insert":"重复代码"}])") << ops(R"([{"insert":"重复代码"}])");
        QTest::newRow("equal names: the lowest id")
            << ops(R"([{"insert":"同名"}])") << QJsonArray{QJsonObject{{"insert", "同名"}, {"attributes", L("sz300001")}}};
        QTest::newRow("dotted capital I before a name")
            << ops(R"([{"insert":"İİ招商银行 ok"}])")
            << QJsonArray{QJsonObject{{"insert", "İİ"}}, QJsonObject{{"insert", "招商银行"}, {"attributes", L("sh600036")}},
                          QJsonObject{{"insert", " ok"}}};
        QTest::newRow("empty code and blank name")
            << ops(R"([{"insert":"空代码   688001"}])")
            << QJsonArray{QJsonObject{{"insert", "空代码   "}}, QJsonObject{{"insert", "688001"}, {"attributes", L("sh688001")}}};
        QTest::newRow("not a map, empty text")
            << ops(R"([5,{"insert":""},{"insert":"x\n"}])") << ops(R"([5,{"insert":""},{"insert":"x\n"}])");
    }

    void wrap()
    {
        QFETCH(QJsonArray, input);
        QFETCH(QJsonArray, expected);
        const QJsonArray before = input;
        const QJsonArray out = StockLinkUtils::wrapStockCodesInDelta(input, fixtureStocks());
        QCOMPARE(RichText::toJsonText(out), RichText::toJsonText(expected));
        QCOMPARE(input, before);
        // A second save gives the same links again.
        QCOMPARE(RichText::toJsonText(StockLinkUtils::wrapStockCodesInDelta(out, fixtureStocks())),
                 RichText::toJsonText(expected));
    }

    void withoutStocks()
    {
        const QJsonArray in = ops(R"([{"insert":"招商银行","attributes":{"link":"pelomar:\/\/stock/sh600036","bold":true}}])");
        QCOMPARE(RichText::toJsonText(StockLinkUtils::wrapStockCodesInDelta(in, {})),
                 R"([{"attributes":{"bold":true},"insert":"招商银行"}])");
    }

    void parseLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("isStock");
        QTest::addColumn<QString>("code");
        QTest::newRow("stock link") << "pelomar://stock/sh600000" << true << "sh600000";
        QTest::newRow("code kept in its case") << "pelomar://stock/SH600000" << true << "SH600000";
        QTest::newRow("web address") << "https://example.com" << false << "";
        QTest::newRow("prefix in upper case") << "PELOMAR://stock/sh600000" << false << "";
        QTest::newRow("leading blank") << " pelomar://stock/sh600000" << false << "";
        QTest::newRow("prefix only") << "pelomar://stock/" << true << "";
    }

    void parseLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, isStock);
        QFETCH(QString, code);
        const auto parsed = StockLinkUtils::parseStockCodeFromLink(link);
        QCOMPARE(bool(parsed), isStock);
        if (parsed)
            QCOMPARE(*parsed, code);
    }
};

QTEST_MAIN(TestStockLinkUtils)
#include "tst_stock_link_utils.moc"

/*
 * Tests how a stock symbol and a link table entry become either an outside address or the text of
 * a bundled page, and how the user's order and selection of links are stored and read back. Around
 * each test row, init builds a temporary home and opens the cache, and cleanup takes them down in
 * reverse. The address tests first write hosts to the settings, then let the helpers carry a table
 * entry through buildLoadResource to a plain string. The list tests write to the cache and compare
 * the ids that come out.
 */
#include "common/global_service.h"
#include "common/web/stock_ext_links.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"

#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <memory>

class TstStockExtLinks : public QObject
{
    Q_OBJECT

private:
    // Lives for one test row: made in init, and released in cleanup after the cache has been
    // reset.
    std::unique_ptr<TempHome> m_home;

    // Settings as a run would read them; the outside pages' hosts point at loopback.
    void startSettings(const QString &host)
    {
        // The hosts are written before GlobalService is initialised, so whatever init reads from
        // the settings already holds them.
        KeyValueFile *prefs = SharedPreferences::getInstance();
        // Every table entry gets the same host, so a test may pick any outside link afterwards.
        for (const StockExtLink &l : StockExtLinks::links())
            prefs->setValue(StockExtLinks::hostKey(l.id), host);
        Registry::global().put(new GlobalService(nullptr))->init();
    }

    static QString resource(const StockExtLink &link, const QString &symbol)
    {
        const auto future = StockExtLinks::buildLoadResource(link, symbol);
        // On failure QVERIFY executes a bare return, which does not compile in a function
        // returning QString, so it sits in a lambda of its own. A failure is recorded, but this
        // function still goes on to result().
        [&] { QVERIFY(future.isFinished()); }();
        const std::optional<QString> r = future.result();
        return r ? *r : QStringLiteral("<none>");
    }

    static StockExtLink link(const char *id)
    {
        // The id must be in the table, since the optional is dereferenced unchecked.
        return *StockExtLinks::byId(QString::fromLatin1(id));
    }

private Q_SLOTS:
    void init()
    {
        // The home comes first, so that a cache path derived from the home directory lands in the
        // temporary one.
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        YdCache::resetForTests();
        QVERIFY(YdCache::preInit());
    }

    void cleanup()
    {
        // Reverse order of setup: the services go while the cache still stands, and the directory
        // goes last.
        Registry::global().clear();
        YdCache::resetForTests();
        m_home.reset();
    }

    void isAStock_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("aShare");
        // The exchange prefix alone does not decide: sh600000 is a share while sh510300, a fund
        // with the same prefix, is not.
        QTest::newRow("shanghai") << "sh600000" << true;
        QTest::newRow("shenzhen") << "sz000001" << true;
        QTest::newRow("beijing") << "bj830799" << true;
        QTest::newRow("star market") << "sh688981" << true;
        QTest::newRow("shanghai fund") << "sh510300" << false;
        QTest::newRow("shenzhen fund") << "sz159915" << false;
        QTest::newRow("hong kong") << "hk00700" << false;
        QTest::newRow("us") << "usAAPL" << false;
        // The prefix is matched by case, and a bare code without one is refused.
        QTest::newRow("upper-case prefix") << "SH600000" << false;
        QTest::newRow("bare code") << "600000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isAStock()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, aShare);
        QCOMPARE(StockExtLinks::isAStock(symbol), aShare);
    }

    void tableOrderAndKinds()
    {
        QStringList ids;
        for (const StockExtLink &l : StockExtLinks::links()) {
            ids << l.id;
            // The three flags choose how the market is written into the code, so at most one may
            // be set. None set means the bare six digits.
            QVERIFY2(int(l.upperPrefix) + int(l.lowerPrefix) + int(l.suffixMarket) <= 1, qPrintable(l.id));
            if (l.isAsset) {
                // Asset paths carry no leading slash, so putting ":/" in front gives the Qt
                // resource path.
                QVERIFY2(QFile::exists(QStringLiteral(":/") + l.url), qPrintable(l.url));
            } else {
                // The host is put straight in front of the path, hence the leading slash. The
                // xxxxxx marks where the code goes.
                QVERIFY2(l.url.startsWith(u'/') && l.url.contains(QStringLiteral("xxxxxx")), qPrintable(l.id));
                QVERIFY2(StockExtLinks::defaultHost(l.id).startsWith(QStringLiteral("https://")), qPrintable(l.id));
            }
        }
        // The table order is behaviour: it is the order shown when nothing is stored. The ids are
        // also what the cache holds, so a renamed id would be dropped as unknown from a user's
        // saved lists.
        QCOMPARE(ids, QStringList({"kline_baidu", "jiankuan", "saolei_ths", "saolei_essence", "gainian_ths",
                                   "dashi_em", "fenxi_stockstar", "zongping_ths", "zongping_em",
                                   "zongping_sina", "caiwu_ths"}));
        QCOMPARE(link("dashi_em").label, QStringLiteral("大事东"));
        QCOMPARE(link("caiwu_ths").icon, 61281);
        QVERIFY(!StockExtLinks::byId(QStringLiteral("nope")));
    }

    // The four code forms, with the hosts from the settings; for six-digit codes exactly the templates.
    void outsideAddress_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("path");
        QTest::newRow("bare") << "kline_baidu" << "sh600000"
                              << "/pages/quote/quote?market=ab&type=stock&code=600000";
        // The market prefix is kept and upper-cased: sh600000 becomes SH600000.
        QTest::newRow("upper prefix") << "dashi_em" << "sh600000" << "/html/detail.html?fc=SH600000#/gsds";
        // The market moves behind the code in capitals: sh600000 becomes 600000.SH.
        QTest::newRow("suffix market") << "zongping_em" << "sh600000"
                                       << "/znzg/stockDiagnosis?stockCode=600000.SH";
        QTest::newRow("lower prefix") << "zongping_sina" << "sh600000"
                                      << "/app/zg_detail_2023.shtml?symbol=sh600000&isBlackTheme=1";
        QTest::newRow("suffix shenzhen") << "zongping_em" << "sz000001"
                                         << "/znzg/stockDiagnosis?stockCode=000001.SZ";
        QTest::newRow("upper beijing") << "dashi_em" << "bj830799" << "/html/detail.html?fc=BJ830799#/gsds";
        // The placeholder sits after the #, so replacing it must cover the whole template and not
        // just path and query.
        QTest::newRow("code in a fragment") << "saolei_essence" << "sz300750"
            << "/zixun/sweep-car/index.html#/pages/sweepDetails/index?StockCode=300750";
        QTest::newRow("code in the path") << "zongping_ths" << "sh688981"
                                          << "/advancediagnosestock/html/688981/index.html";
    }
    void outsideAddress()
    {
        QFETCH(QString, id);
        QFETCH(QString, symbol);
        QFETCH(QString, path);
        // The blanks and the closing slash are deliberate: both must be cut from the host, or the
        // joined address would contain a double slash before the path.
        startSettings(QStringLiteral(" http://127.0.0.1:8123/ "));
        QCOMPARE(resource(link(qPrintable(id)), symbol), QStringLiteral("http://127.0.0.1:8123") + path);
    }

    void defaultHostWithoutSetting()
    {
        // The service starts with no host written, so the address must use the built-in default.
        Registry::global().put(new GlobalService(nullptr))->init();
        QCOMPARE(resource(link("caiwu_ths"), QStringLiteral("sh600000")),
                 QStringLiteral("https://basic.10jqka.com.cn/astockph/briefinfo/financen.html?code=600000"));
    }

    void notAnAShareBuildsNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        // The fund has an A-share prefix, so this row fails if the prefix is the sole check. The
        // other rows show that bundled pages are refused in the same way as outside ones.
        QTest::newRow("outside, fund") << "kline_baidu" << "sh510300";
        QTest::newRow("local, hong kong") << "jiankuan" << "hk00700";
        QTest::newRow("local, us") << "gainian_ths" << "usAAPL";
    }
    void notAnAShareBuildsNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, symbol);
        QCOMPARE(resource(link(qPrintable(id)), symbol), QStringLiteral("<none>"));
    }

    void injectCode_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        const QString s = QStringLiteral("<script>window.APP_STOCK_CODE=\"600000\";</script>");
        // The script goes directly behind the opening head tag, ahead of the page's own scripts,
        // so the variable is set by the time they run.
        QTest::newRow("after head") << "<html><head><title>t</title></head><body></body></html>" << "600000"
                                    << "<html><head>\n" + s + "<title>t</title></head><body></body></html>";
        QTest::newRow("first head only") << "<head></head><head></head>" << "600000"
                                         << "<head>\n" + s + "</head><head></head>";
        // With no exact <head> to anchor to, the script becomes the first line of the text.
        QTest::newRow("no head: first line") << "<p>x</p>" << "600000" << s + "\n<p>x</p>";
        QTest::newRow("upper-case HEAD is not <head>") << "<HEAD></HEAD>" << "600000" << s + "\n<HEAD></HEAD>";
        // The quote in the code is escaped with a backslash, so the string literal does not end
        // early and alert stays text.
        QTest::newRow("quote stays in the string") << "<head>" << "1\";alert(1)//"
            << "<head>\n<script>window.APP_STOCK_CODE=\"1\\\";alert(1)//\";</script>";
        QTest::newRow("end tag stays in the string") << "<head>" << "1</script><script>alert(1)"
            << "<head>\n<script>window.APP_STOCK_CODE=\"1\\u003c/script>\\u003cscript>alert(1)\";</script>";
        // The code here is 1, a backslash, a line break and 2. A raw line break would be a syntax
        // error in the string, so it must come out as \n, and the backslash must be doubled.
        QTest::newRow("backslash and line break") << "<head>" << "1\\\n2"
            << "<head>\n<script>window.APP_STOCK_CODE=\"1\\\\\\n2\";</script>";
    }
    void injectCode()
    {
        QFETCH(QString, html);
        QFETCH(QString, code);
        QFETCH(QString, result);
        QCOMPARE(StockExtLinks::injectCode(html, code), result);
    }

    void localPageCarriesTheCode()
    {
        QFile asset(QStringLiteral(":/assets/html/jiankuan.html"));
        QVERIFY(asset.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(asset.readAll());
        // The page must read the variable itself, or injecting it would have no effect.
        QVERIFY(html.contains(QStringLiteral("window.APP_STOCK_CODE")));
        // The expectation uses injectCode, whose exact output the rows above pin, so this checks
        // the path from table entry to file to injection. The market prefix is dropped: sz000001
        // gives 000001.
        QCOMPARE(resource(link("jiankuan"), QStringLiteral("sz000001")),
                 StockExtLinks::injectCode(html, QStringLiteral("000001")));
        QVERIFY(resource(link("gainian_ths"), QStringLiteral("sh600000"))
                    .contains(QStringLiteral("<head>\n<script>window.APP_STOCK_CODE=\"600000\";</script>")));
    }

    // The pages are composed from the shared head and their own part: each is one whole document.
    void localPagesAreWhole_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("overview") << "jiankuan" << "简况";
        QTest::newRow("concepts") << "gainian_ths" << "概念";
    }
    void localPagesAreWhole()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        const std::optional<StockExtLink> page = StockExtLinks::byId(id);
        QVERIFY(page && page->isAsset);
        QFile asset(QStringLiteral(":/") + page->url);
        QVERIFY(asset.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(asset.readAll());
        // The text must begin with the doctype and carry a lower-case <head>, which is the exact
        // spelling injectCode looks for.
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">")));
        QCOMPARE(html.count(QStringLiteral("<head>")), 1);
        QCOMPARE(html.count(QStringLiteral("<title>")), 1);
        QVERIFY(html.contains(QStringLiteral("<title>") + title + QStringLiteral("</title>\n<style>\n  :root {")));
        QVERIFY(html.contains(QStringLiteral("@media (prefers-color-scheme: dark)")));
        // A composed page may not keep an unfilled placeholder. The marker is joined from two
        // pieces, so it does not occur whole in this source.
        QVERIFY(!html.contains(QLatin1Char('@') + QStringLiteral("PAGE_")));
        QCOMPARE(html.count(QStringLiteral("<style>")), 1);
        QCOMPARE(html.count(QStringLiteral("</style>\n</head>\n<body>")), 1);
        QVERIFY(html.endsWith(QStringLiteral("</script>\n</body>\n</html>\n")));
    }

    void missingLocalPageFails()
    {
        // A copy of the entry, so the table itself keeps its right path.
        StockExtLink broken = link("jiankuan");
        broken.url = QStringLiteral("assets/html/missing.html");
        auto future = StockExtLinks::buildLoadResource(broken, QStringLiteral("sh600000"));
        QVERIFY(future.isFinished());
        // The call returns normally and the error travels inside the finished future until
        // result() rethrows it. This differs from a refused symbol, which gives an empty optional.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, future.result());
    }

    // Hostile codes stay text: percent-encoded in addresses, and the address reads back to the same code.
    void hostileCodeInAddress_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("script") << "sh1\";alert(1)//";
        QTest::newRow("end tag") << "sh1</script>";
        // Unencoded, this code would add a second code item to the query and start a fragment.
        QTest::newRow("query and fragment") << "sh1&code=2#x";
        QTest::newRow("path escape") << "sh../../x";
        QTest::newRow("blank") << "sh1 2";
    }
    void hostileCodeInAddress()
    {
        QFETCH(QString, symbol);
        startSettings(QStringLiteral("http://127.0.0.1:8123"));
        const QString address = resource(link("kline_baidu"), symbol);
        // Strict mode rejects characters that do not belong in an address, where the default mode
        // would quietly correct them and hide missing encoding.
        const QUrl url(address, QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(address));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url.path(), QStringLiteral("/pages/quote/quote"));
        QVERIFY(url.fragment().isNull());
        const QUrlQuery query(url);
        // Asking for all values catches an injected second code item, which would make the list
        // longer. The mid(2) takes off the sh prefix.
        QCOMPARE(query.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded), QStringList{symbol.mid(2)});

        // In a path the code stays one segment.
        const QString path = resource(link("zongping_ths"), symbol);
        // The path is split while still encoded. Decoding first would turn %2F into a slash, and
        // the code ../../x would seem to be three segments.
        const QStringList segments = QUrl(path, QUrl::StrictMode).path(QUrl::FullyEncoded).split(u'/');
        // The leading slash gives an empty first segment, followed by two fixed names, the code
        // and the file name.
        QCOMPARE(segments.size(), 5);
        QCOMPARE(segments.mid(0, 3), QStringList({"", "advancediagnosestock", "html"}));
        QCOMPARE(QUrl::fromPercentEncoding(segments[3].toLatin1()), symbol.mid(2));
        QCOMPARE(segments[4], QStringLiteral("index.html"));
    }

    void orderedIds_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("ordered");
        const QStringList all = {"kline_baidu", "jiankuan", "saolei_ths", "saolei_essence", "gainian_ths",
                                 "dashi_em", "fenxi_stockstar", "zongping_ths", "zongping_em",
                                 "zongping_sina", "caiwu_ths"};
        // What is left, still in table order, once the two ids used by the rows below are taken
        // out.
        QStringList rest = all;
        rest.removeOne("caiwu_ths");
        rest.removeOne("jiankuan");
        QTest::newRow("nothing stored") << QVariant() << all;
        QTest::newRow("stored first, unknown dropped, the rest in table order")
            << QVariant(QStringList{"caiwu_ths", "jiankuan", "no_such_page"})
            << QStringList{"caiwu_ths", "jiankuan"} + rest;
        // Qt itself would convert a single string to a list of one entry, so this row pins that
        // such a value counts as no order at all.
        QTest::newRow("not a list") << QVariant(QStringLiteral("caiwu_ths")) << all;
        QTest::newRow("empty list") << QVariant(QStringList{}) << all;
        QTest::newRow("an id twice counts once") << QVariant(QStringList{"caiwu_ths", "jiankuan", "caiwu_ths"})
                                                  << QStringList{"caiwu_ths", "jiankuan"} + rest;
        // The number 5 becomes the text "5", which is no known id and is dropped, while the
        // entries after it still count.
        QTest::newRow("entries taken as texts") << QVariant(QVariantList{5, "jiankuan", "caiwu_ths"})
                                                << QStringList{"jiankuan", "caiwu_ths"} + rest;
    }
    void orderedIds()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, ordered);
        // An invalid variant stands for nothing stored, so the cache is left untouched for that
        // row.
        if (stored.isValid())
            YdCache::set(CacheKeys::stock_ext_link_order, stored);
        QCOMPARE(StockExtLinks::orderedIds(), ordered);
    }

    void selectedIds_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QVariant>("selection");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("default choice, table order") << QStringList() << QVariant()
                                                     << QStringList{"kline_baidu", "jiankuan", "saolei_ths"};
        // The default choice is a set of three ids arranged by the user's order: caiwu_ths is
        // ordered but not chosen, and jiankuan, not in the stored order, follows behind.
        QTest::newRow("default choice follows the user's order")
            << QStringList{"saolei_ths", "caiwu_ths", "kline_baidu"} << QVariant()
            << QStringList{"saolei_ths", "kline_baidu", "jiankuan"};
        QTest::newRow("stored choice in the user's order, unknown dropped")
            << QStringList{"caiwu_ths"} << QVariant(QStringList{"jiankuan", "no_such_page", "caiwu_ths"})
            << QStringList{"caiwu_ths", "jiankuan"};
        // A stored empty list means the user chose nothing. This differs from nothing stored,
        // which gives the default choice, and from an empty order, which gives the whole table.
        QTest::newRow("nothing chosen") << QStringList() << QVariant(QStringList{}) << QStringList();
        QTest::newRow("not a list: default choice") << QStringList() << QVariant(7)
                                                    << QStringList{"kline_baidu", "jiankuan", "saolei_ths"};
    }
    void selectedIds()
    {
        QFETCH(QStringList, order);
        QFETCH(QVariant, selection);
        QFETCH(QStringList, selected);
        if (!order.isEmpty())
            StockExtLinks::saveOrderedIds(order);
        // Written to the cache directly because saveSelectedIds takes a string list and could not
        // store the 7 of the last row.
        if (selection.isValid())
            YdCache::set(CacheKeys::stock_ext_link_selection, selection);
        QCOMPARE(StockExtLinks::selectedIds(), selected);
    }

    void savedListsAreStoredUnchangedAndSurviveARestart()
    {
        // Holds an unknown id and a duplicate on purpose: saving must not filter, because that
        // happens on reading.
        const QStringList order = {"no_such_page", "caiwu_ths", "caiwu_ths"};
        const QStringList selection = {"jiankuan", "no_such_page"};
        StockExtLinks::saveOrderedIds(order);
        StockExtLinks::saveSelectedIds(selection);
        // Reopening the cache over the same home plays the restart, so the lists below must come
        // from what was written there.
        YdCache::resetForTests();
        QVERIFY(YdCache::preInit());
        QCOMPARE(YdCache::get<QStringList>(CacheKeys::stock_ext_link_order), order);
        QCOMPARE(YdCache::get<QStringList>(CacheKeys::stock_ext_link_selection), selection);
        // The stored list still has the unknown id, but the reading side leaves it out.
        QCOMPARE(StockExtLinks::selectedIds(), QStringList{"jiankuan"});
    }
};

QTEST_GUILESS_MAIN(TstStockExtLinks)
#include "tst_stock_ext_links.moc"

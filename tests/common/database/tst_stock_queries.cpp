// The queries of stocks, stock tags and trades on a small fixture file.

#include "common/database/app_database.h"
#include "common/database/extra_state.h"

#include <QTemporaryDir>
#include "support/row_helpers.h"

#include <QTest>

#include <algorithm>

namespace {

} // namespace

class TestStockQueries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void homeLists_data();
    void homeLists();
    void listRowsAreTheNarrowedRows_data();
    void listRowsAreTheNarrowedRows();
    void lookups();
    void attachTags();
    void attachTagsOfManyStocks();
    void attachTagsOfAListLongerThanAnInList();
    void attachTagsToNothingRunsNoQuery();
    void flagWriteKeepsNewerValues();
    void softDeleteAndRestore();
    void saveTimes();
    void addThenFindWithoutWaiting();
    void noteAndAlias();
    void deleteForGood();
    void quoteWritesWithMessages();
    void quoteWritesEveryRowOfTheCode_data();
    void quoteWritesEveryRowOfTheCode();
    void tagWrites();
    void replaceLinksIsAllOrNothing();
    void tradeOrder();
    void tradeWrites();

private:
    void exec(const QString &sql);
    StockItem stock(qint64 id);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppDatabase> m_db;
};

void TestStockQueries::exec(const QString &sql)
{
    m_db->customStatement(sql).waitForFinished();
}

StockItem TestStockQueries::stock(qint64 id)
{
    const QList<StockItem> rows = m_db->getStockItemsByIds({id}).result();
    if (rows.size() != 1)
        qFatal("no stock %lld", qlonglong(id));
    return rows.first();
}

void TestStockQueries::init()
{
    ItemExtras::clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<AppDatabase>(m_dir->filePath(QStringLiteral("stocks.sqlite")));
    // id, code, pinned, collected, deleted, held, edit time, met time, neared time
    exec(QStringLiteral(
        "INSERT INTO stock_items (id, market_type, name, code, op_top, op_collect, op_delete, op_buy, update_at, "
        "c_meet_update_at, c_near_update_at, current_price) VALUES "
        "(1, '1', 'A', 'sh600001', 0, 0, 0, 1, 1000, 500, 700, '10'),"
        "(2, '1', 'B', 'sh600002', 1, 1, 0, 0, 100, 100, 900, '11'),"
        "(3, '1', 'C', 'sh600003', 0, 1, 0, 1, 3000, 300, 300, '12'),"
        "(4, '0', 'D', 'sz000004', 0, 1, 1, 1, 2000, 2000, 2000, '13'),"
        "(5, '51', 'E', 'hk00005', 0, 0, 0, 0, 500, 900, 50, '14')"));
}

void TestStockQueries::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestStockQueries::homeLists_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("byMeet");
    QTest::addColumn<bool>("byNear");
    QTest::addColumn<QList<qint64>>("ids");

    QTest::newRow("all: pinned first, then newest edit") << "all" << false << false << QList<qint64>{2, 3, 1, 5};
    QTest::newRow("all by time met") << "all" << true << false << QList<qint64>{2, 5, 1, 3};
    QTest::newRow("all by time neared") << "all" << false << true << QList<qint64>{2, 1, 3, 5};
    QTest::newRow("met wins over neared") << "all" << true << true << QList<qint64>{2, 5, 1, 3};
    QTest::newRow("held, not deleted") << "buy" << false << false << QList<qint64>{3, 1};
    QTest::newRow("collected, not deleted") << "collect" << false << false << QList<qint64>{2, 3};
    QTest::newRow("recycle bin") << "delete" << false << false << QList<qint64>{4};
}

void TestStockQueries::homeLists()
{
    QFETCH(QString, mode);
    QFETCH(bool, byMeet);
    QFETCH(bool, byNear);
    QFETCH(QList<qint64>, ids);

    QFuture<QList<StockItem>> rows;
    using List = AppDatabase::StockList;
    List list = List::Home;
    if (mode == QLatin1String("all")) {
        rows = m_db->getStockItemsOnHome(byMeet, byNear);
    } else if (mode == QLatin1String("buy")) {
        rows = m_db->getStockItemsOnHomeWithBuy(byMeet, byNear);
        list = List::Held;
    } else if (mode == QLatin1String("collect")) {
        rows = m_db->getStockItemsOnHomeWithCollect(byMeet, byNear);
        list = List::Collected;
    } else {
        rows = m_db->getStockItemsOnHomeWithDelete(byMeet, byNear);
        list = List::RecycleBin;
    }
    QCOMPARE(idsOf(rows.result()), ids);
    // The stock list's own rows: the same rows in the same order, each the list's columns of the whole row.
    const QList<StockListRow> listRows = m_db->getStockListRows(list, byMeet, byNear).result();
    QCOMPARE(idsOf(listRows), ids);
    for (qsizetype i = 0; i < listRows.size(); ++i)
        QVERIFY(listRows.at(i) == StockListRow(rows.result().at(i)));
}

// Each list row read on its own holds what the whole row's reader makes of the same stored values.
void TestStockQueries::listRowsAreTheNarrowedRows_data()
{
    QTest::addColumn<QString>("update");

    QTest::newRow("every held column its own value")
        << "name = 'n', code = 'c', alias = 'al', current_price = '1.5', p_price_buy = '1', p_price_sale = '2', "
           "p_market_cap_buy = '3', p_market_cap_sale = '4', p_pe_ttm_buy = '5', p_pe_ttm_sale = '6', "
           "r_buy_price = '7', r_hold_shares = '8', r_hold_status = 2, c_price_condition = 1, "
           "c_market_cap_condition = 4, c_pe_ttm_condition = 8, op_top = 1, op_collect = 1, op_buy = 1";
    QTest::newRow("empty texts are not NULL") << "alias = '', current_price = '', p_price_buy = '', r_hold_shares = ''";
    QTest::newRow("NULL texts") << "alias = NULL, current_price = NULL, p_pe_ttm_sale = NULL, r_buy_price = NULL";
    QTest::newRow("wide characters") << "name = '招商银行😀', alias = 'ü', p_market_cap_sale = '１２'";
    QTest::newRow("a byte order mark, broken UTF-8")
        << "name = CAST(x'efbbbf41' AS TEXT), alias = CAST(x'41ff42e282' AS TEXT), "
           "current_price = CAST(x'e2' AS TEXT), p_price_buy = CAST(x'efbbbf' AS TEXT)";
    QTest::newRow("numbers stored as numbers") << "current_price = 10.25, r_hold_shares = 300, name = 7";
    QTest::newRow("a blob in a nullable text: no value") << "p_price_buy = x'00ff', alias = x'41'";
}

void TestStockQueries::listRowsAreTheNarrowedRows()
{
    QFETCH(QString, update);
    exec(QStringLiteral("UPDATE stock_items SET ") + update + QStringLiteral(" WHERE id = 1"));
    const QList<StockItem> whole = m_db->getStockItemsOnHome(false, false).result();
    const QList<StockListRow> rows = m_db->getStockListRows(AppDatabase::StockList::Home, false, false).result();
    QCOMPARE(idsOf(rows), idsOf(whole));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StockListRow expected(whole.at(i));
        // Each text on its own, and NULL told from empty.
        for (int t = 0; t < StockListRow::TextCount; ++t) {
            const auto text = StockListRow::Text(t);
            QCOMPARE(rows.at(i).text(text), expected.text(text));
            QCOMPARE(rows.at(i).has(text), expected.text(text).has_value());
        }
        QVERIFY(rows.at(i) == expected);
    }
    const StockItem first = *std::find_if(whole.cbegin(), whole.cend(), [](const StockItem &s) { return s.id == 1; });
    const StockListRow row = *std::find_if(rows.cbegin(), rows.cend(), [](const StockListRow &s) { return s.id == 1; });
    QCOMPARE(row.name(), first.name);
    QCOMPARE(row.code(), first.code);
    QCOMPARE(row.text(StockListRow::Alias), first.alias);
    QCOMPARE(row.text(StockListRow::CurrentPrice), first.currentPrice);
    QCOMPARE(row.text(StockListRow::PPriceBuy), first.pPriceBuy);
    QCOMPARE(row.text(StockListRow::PPeTtmSale), first.pPeTtmSale);
    QCOMPARE(row.text(StockListRow::RHoldShares), first.rHoldShares);
    QCOMPARE(row.opTop, first.opTop);
    QCOMPARE(row.rHoldStatus, first.rHoldStatus);
    QCOMPARE(qint64(row.cMarketCapCondition), first.cMarketCapCondition);

    // A required text that holds no text fails both reads alike.
    exec(QStringLiteral("UPDATE stock_items SET name = x'00' WHERE id = 2"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             m_db->getStockListRows(AppDatabase::StockList::Home, false, false).waitForFinished());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->getStockItemsOnHome(false, false).waitForFinished());
}

void TestStockQueries::lookups()
{
    // A stock in the recycle bin is found by its code too.
    const std::optional<StockItem> deleted = m_db->getStockItem(QStringLiteral("sz000004")).result();
    QVERIFY(deleted.has_value());
    QCOMPARE(deleted->id, 4);
    QVERIFY(deleted->opDelete);
    QVERIFY(!m_db->getStockItem(QStringLiteral("sh999999")).result().has_value());
    QVERIFY(!m_db->getStockItemWithTagsByCode(QStringLiteral("sh999999")).result().has_value());
    // A code is matched as a value, never as SQL.
    QVERIFY(!m_db->getStockItem(QStringLiteral("x' OR '1'='1")).result().has_value());

    QList<qint64> ids = idsOf(m_db->getStockItemsByIds({5, 1, 99}).result());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<qint64>{1, 5}));
    QVERIFY(m_db->getStockItemsByIds({}).result().isEmpty());

    // Of two rows with one code (written by other software), the older one.
    exec(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code) VALUES (9, '1', 'again', 'sh600001')"));
    QCOMPARE(m_db->getStockItem(QStringLiteral("sh600001")).result()->id, 1);
}

void TestStockQueries::attachTags()
{
    // Seeded tags 1..5 have the sort orders 0..4; tag 6 comes with sort order 0 after them.
    QCOMPARE(m_db->addStockItemTag(StockItemTagsCompanion::insert(QStringLiteral("X"))).result(), 6);
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (1, 5), (1, 1), (1, 6), (3, 2), (3, 99)"));

    // Attached to rows read before, or read with the rows of a home list: the same tags.
    for (const bool inTheRead : {false, true}) {
        ItemExtras::clear();
        ItemExtras::updateStock(2, [](StockItemExtraState &s) { s.tagList = {StockItemTag{.id = 1, .name = "old"}}; });
        const QList<StockItem> home = m_db->getStockItemsOnHome(false, false, inTheRead).result();
        if (inTheRead) {
            QCOMPARE(idsOf(home), idsOf(m_db->getStockItemsOnHome(false, false).result()));
        } else {
            QVERIFY(ItemExtras::stock(1).tagList.isEmpty());
            QCOMPARE(m_db->getStockItemsWithTagsByStockItems(home).result(), home);
        }
        QCOMPARE(namesOf(ItemExtras::stock(1).tagList), QStringList({"短期", "X", "卖"}));
        // A link to a tag that is gone shows nothing.
        QCOMPARE(namesOf(ItemExtras::stock(3).tagList), QStringList({"中期"}));
        // A stock without links gets an empty list, whatever it held before.
        QVERIFY(ItemExtras::stock(2).tagList.isEmpty());
        QVERIFY(ItemExtras::stock(5).tagList.isEmpty());
    }
    // The recycle bin's list reads its tags too.
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (4, 2)"));
    m_db->getStockItemsOnHomeWithDelete(false, false, true).waitForFinished();
    QCOMPARE(namesOf(ItemExtras::stock(4).tagList), QStringList({"中期"}));

    ItemExtras::clear();
    const std::optional<StockItem> one = m_db->getStockItemWithTagsByCode(QStringLiteral("sh600001")).result();
    QVERIFY(one.has_value());
    QCOMPARE(namesOf(ItemExtras::stock(one->id).tagList), QStringList({"短期", "X", "卖"}));

    QList<StockTag> links = m_db->getStockTagsByStockItemId(3).result();
    QCOMPARE(links.size(), 2);
}

void TestStockQueries::attachTagsOfManyStocks()
{
    // Stocks 1 and 4 carry the same tags, stock 5 the first two of them, stock 3 one other; the tags of
    // different stocks do not mix, however many stocks share them.
    QCOMPARE(m_db->addStockItemTag(StockItemTagsCompanion::insert(QStringLiteral("X"))).result(), 6);
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (1, 5), (1, 1), (1, 6), (4, 6), (4, 5), "
                        "(4, 1), (5, 6), (5, 1), (3, 2)"));
    const QList<StockItem> rows = m_db->getStockItemsByIds({1, 2, 3, 4, 5}).result();
    QCOMPARE(m_db->getStockItemsWithTagsByStockItems(rows).result(), rows);
    QCOMPARE(namesOf(ItemExtras::stock(1).tagList), QStringList({"短期", "X", "卖"}));
    QCOMPARE(namesOf(ItemExtras::stock(4).tagList), QStringList({"短期", "X", "卖"}));
    QCOMPARE(namesOf(ItemExtras::stock(5).tagList), QStringList({"短期", "X"}));
    QCOMPARE(namesOf(ItemExtras::stock(3).tagList), QStringList({"中期"}));
    QVERIFY(ItemExtras::stock(2).tagList.isEmpty());
    // A renamed tag reads under its new name on every stock at the next load.
    exec(QStringLiteral("UPDATE stock_item_tags SET name = '长期' WHERE id = 1"));
    m_db->getStockItemsWithTagsByStockItems(rows).waitForFinished();
    QCOMPARE(namesOf(ItemExtras::stock(4).tagList), QStringList({"长期", "X", "卖"}));
    QCOMPARE(namesOf(ItemExtras::stock(5).tagList), QStringList({"长期", "X"}));
}

void TestStockQueries::attachTagsOfAListLongerThanAnInList()
{
    // 700 more stocks: a home list of them reads the whole link table at once, a single stock reads its own
    // links; both give each stock its tags in tag order, then id, without the links to a tag that is gone
    // and without reading tags that nothing links to.
    QCOMPARE(m_db->addStockItemTag(StockItemTagsCompanion::insert(QStringLiteral("X"))).result(), 6);
    exec(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code) WITH RECURSIVE n(i) AS "
                        "(SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 799) "
                        "SELECT i, '1', 'S' || i, 'sh7' || printf('%05d', i) FROM n"));
    exec(QStringLiteral("INSERT OR IGNORE INTO stock_tags (stock_id, tag_id) WITH RECURSIVE n(i) AS "
                        "(SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 799) "
                        "SELECT i, i % 5 + 1 FROM n UNION ALL SELECT i, i * 7 % 6 + 1 FROM n WHERE i % 3 > 0 "
                        "UNION ALL SELECT i, 99 FROM n WHERE i % 50 = 0"));
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (4, 2)"));
    // From a file written by other software: a link whose tag id is text, which the join never matched,
    // and a tag that nothing links to and that cannot be read.
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (102, '2abc')"));
    exec(QStringLiteral("INSERT INTO stock_item_tags (id, name, sort_order) VALUES (7, 'unread', 'x')"));

    const QList<StockItem> home = m_db->getStockItemsOnHome(false, false, true).result();
    QCOMPARE(home.size(), 704);
    QHash<qint64, QStringList> inTheList;
    for (const StockItem &s : home)
        inTheList.insert(s.id, namesOf(ItemExtras::stock(s.id).tagList));
    // Tag 1 (sort order 0), tag 5 (sort order 4) and a link to tag 99, which is gone.
    QCOMPARE(inTheList.value(100), QStringList({"短期", "卖"}));
    // Tag 6 has the sort order of tag 1 and a greater id: before tag 2, after tag 1.
    QCOMPARE(inTheList.value(101), QStringList({"X", "中期"}));
    QCOMPARE(inTheList.value(105), QStringList({"短期"}));
    QCOMPARE(inTheList.value(102).size(), 1);
    QVERIFY(inTheList.value(2).isEmpty());
    // The recycle bin's stock is not in the list and gets no tags from it.
    QVERIFY(!inTheList.contains(4));
    QVERIFY(ItemExtras::stock(4).tagList.isEmpty());

    // A list that holds a stock twice gives it its tags once.
    ItemExtras::clear();
    QList<StockItem> twice = home;
    twice << *std::find_if(home.cbegin(), home.cend(), [](const StockItem &s) { return s.id == 100; });
    m_db->getStockItemsWithTagsByStockItems(twice).waitForFinished();
    QCOMPARE(namesOf(ItemExtras::stock(100).tagList), QStringList({"短期", "卖"}));

    for (const qint64 id : {100, 101, 102, 150, 333, 799}) {
        ItemExtras::clear();
        const QString code = QStringLiteral("sh7%1").arg(id, 5, 10, QLatin1Char('0'));
        const std::optional<StockItem> one = m_db->getStockItemWithTagsByCode(code).result();
        QVERIFY(one.has_value());
        QCOMPARE(namesOf(ItemExtras::stock(id).tagList), inTheList.value(id));
    }
}

void TestStockQueries::attachTagsToNothingRunsNoQuery()
{
    // Even a closed database answers: nothing is issued.
    m_db->close().waitForFinished();
    QVERIFY(m_db->getStockItemsWithTagsByStockItems({}).result().isEmpty());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_db->getStockItemTags().waitForFinished());
}

void TestStockQueries::flagWriteKeepsNewerValues()
{
    const StockItem stale = stock(1);
    // A quote refresh and a save happen after the copy was loaded.
    QCOMPARE(m_db->updateStock(QStringLiteral("sh600001"), StockItemsCompanion{.currentPrice = QStringLiteral("20")})
                 .result(),
             1);
    m_db->addStockOnConflictUpdate(StockItemsCompanion{.id = 1, .marketType = QStringLiteral("1"),
                                                       .name = QStringLiteral("A renamed"),
                                                       .code = QStringLiteral("sh600001")});
    const StockItem fresh = stock(1);

    QVERIFY(m_db->updateStockWithOp(stale.copyWith({.opTop = true, .rHoldStatus = qint64(2)})).result());
    const StockItem after = stock(1);
    QVERIFY(after.opTop);
    QCOMPARE(after.rHoldStatus, 2);
    QCOMPARE(after.currentPrice, std::optional<QString>(QStringLiteral("20")));
    QCOMPARE(after.name, QStringLiteral("A renamed"));
    QCOMPARE(after.updateAt, fresh.updateAt);

    m_db->updateBatchStockWithOp({stale.copyWith({.opCollect = true}), stock(5).copyWith({.opBuy = true})});
    QVERIFY(stock(1).opCollect);
    QVERIFY(!stock(1).opTop); // the stale copy's own flags are written whole
    QVERIFY(stock(5).opBuy);
    QCOMPARE(stock(1).currentPrice, std::optional<QString>(QStringLiteral("20")));
    QVERIFY(!m_db->updateStockWithOp(stale.copyWith({.id = 77})).result());
}

void TestStockQueries::softDeleteAndRestore()
{
    const StockItem c = stock(3);
    m_db->updateStockWithOp(c.copyWith({.opDelete = true}));
    QCOMPARE(idsOf(m_db->getStockItemsOnHome(false, false).result()), (QList<qint64>{2, 1, 5}));
    QCOMPARE(idsOf(m_db->getStockItemsOnHomeWithDelete(false, false).result()), (QList<qint64>{3, 4}));
    QCOMPARE(idsOf(m_db->getStockItemsOnHomeWithCollect(false, false).result()), (QList<qint64>{2}));

    m_db->updateStockWithOp(c.copyWith({.opDelete = false}));
    QCOMPARE(idsOf(m_db->getStockItemsOnHome(false, false).result()), (QList<qint64>{2, 3, 1, 5}));
    QCOMPARE(stock(3).updateAt, c.updateAt);
}

void TestStockQueries::saveTimes()
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    m_db->addStockOnConflictUpdate(StockItemsCompanion{.id = 5, .marketType = QStringLiteral("51"),
                                                       .name = QStringLiteral("E"), .code = QStringLiteral("hk00005"),
                                                       .pPriceBuy = QStringLiteral("300")});
    const StockItem saved = stock(5);
    QVERIFY(saved.updateAt.toSecsSinceEpoch() >= before);
    QCOMPARE(saved.createdAt, stock(5).createdAt);
    QCOMPARE(saved.currentPrice, std::optional<QString>(QStringLiteral("14")));
    QCOMPARE(saved.pPriceBuy, std::optional<QString>(QStringLiteral("300")));

    m_db->addStockOnConflictUpdateWithNoUpdateTime(
        StockItemsCompanion{.id = 2, .marketType = QStringLiteral("1"), .name = QStringLiteral("B2"),
                            .code = QStringLiteral("sh600002"), .currentPrice = QStringLiteral("15")});
    QCOMPARE(stock(2).updateAt.toSecsSinceEpoch(), 100);
    QCOMPARE(stock(2).name, QStringLiteral("B2"));
    QVERIFY(stock(2).opTop);
}

void TestStockQueries::addThenFindWithoutWaiting()
{
    m_db->addStock(StockItemsCompanion::insert(QStringLiteral("1"), QStringLiteral("F"), QStringLiteral("sh600006")));
    const std::optional<StockItem> found = m_db->getStockItem(QStringLiteral("sh600006")).result();
    QVERIFY(found.has_value());
    QCOMPARE(found->id, 6);
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             m_db->addStock(StockItemsCompanion{.name = "no code"}).waitForFinished());
}

void TestStockQueries::noteAndAlias()
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(m_db->updateStockRNote(1, QStringLiteral("[{\"insert\":\"n\\n\"}]")).result(), 1);
    QCOMPARE(m_db->updateStockAlias(1, QStringLiteral("bank")).result(), 1);
    StockItem s = stock(1);
    QCOMPARE(s.rNote, std::optional<QString>(QStringLiteral("[{\"insert\":\"n\\n\"}]")));
    QCOMPARE(s.alias, std::optional<QString>(QStringLiteral("bank")));
    QVERIFY(s.updateAt.toSecsSinceEpoch() >= before);

    m_db->updateStockRNote(1, std::nullopt);
    m_db->updateStockAlias(1, std::nullopt);
    s = stock(1);
    QVERIFY(!s.rNote.has_value());
    QVERIFY(!s.alias.has_value());
    QCOMPARE(m_db->updateStockAlias(42, QStringLiteral("none")).result(), 0);
}

void TestStockQueries::deleteForGood()
{
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (4, 1), (4, 2)"));
    m_db->addStockTrade(StockTradesCompanion::insert(4, 0));
    QCOMPARE(m_db->deleteStock(stock(4)).result(), 1);
    QVERIFY(m_db->getStockItemsOnHomeWithDelete(false, false).result().isEmpty());
    // Nothing cascades.
    QCOMPARE(m_db->getAllStockTrades().result().size(), 1);
    QCOMPARE(m_db->getStockTagsByStockItemId(4).result().size(), 2);

    QCOMPARE(m_db->deleteStockList({stock(1), stock(5)}).result(), 2);
    QCOMPARE(idsOf(m_db->getStockItemsOnHome(false, false).result()), (QList<qint64>{2, 3}));
    QCOMPARE(m_db->deleteStockList({}).result(), 0);
}

void TestStockQueries::quoteWritesWithMessages()
{
    const auto quote = [](const QString &name, const char *price) {
        StockItemsCompanion c;
        c.name = name;
        c.currentPrice = QString::fromLatin1(price);
        return c;
    };
    const auto message = [](const char *code, qint64 type) {
        return MessageItemsCompanion::insert(QString::fromLatin1(code), QStringLiteral("A"), type, 1);
    };
    // Already written today: not again.
    m_db->addMessage(message("sh600001", 2)).waitForFinished();
    const int refused = m_db
                            ->updateStocksByCode({{QStringLiteral("sh600001"), quote(QStringLiteral("A2"), "9")},
                                                  {QStringLiteral("sh600003"), quote(QStringLiteral("C"), "7")}},
                                                 {message("sh600001", 1), message("sh600001", 1), // once a day
                                                  message("sh600001", 2),
                                                  MessageItemsCompanion{.stockCode = "x"}, // refused: no type
                                                  message("sh600003", 1)})
                            .result();
    QCOMPARE(refused, 1);
    QCOMPARE(stock(1).currentPrice, QStringLiteral("9"));
    QCOMPARE(stock(1).name, QStringLiteral("A2"));
    QCOMPARE(stock(2).currentPrice, QStringLiteral("11")); // no update of its code
    QCOMPARE(stock(3).currentPrice, QStringLiteral("7"));
    QStringList written;
    for (const MessageItem &m : m_db->getMessages().result())
        written << m.stockCode + QLatin1Char('/') + QString::number(m.msgType);
    written.sort();
    QCOMPARE(written, QStringList({"sh600001/1", "sh600001/2", "sh600003/1"}));
}

void TestStockQueries::quoteWritesEveryRowOfTheCode_data()
{
    // The fixture's rows 1-5, then rows 6, 7, ... of these codes at price 0. A record is "code=price", or
    // "code=price>code" to change the code too; prices are every row's after the write, by id.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("prices");

    QTest::newRow("one row each") << QStringList{} << QStringList{"sh600001=1", "hk00005=5"}
                                  << QStringList{"1", "11", "12", "13", "5"};
    QTest::newRow("every row of a duplicated code")
        << QStringList{"sh600002", "sh600003", "sh600002"} << QStringList{"sh600002=2"}
        << QStringList{"10", "2", "12", "13", "14", "2", "0", "2"};
    QTest::newRow("deleted rows too") << QStringList{"sz000004"} << QStringList{"sz000004=4"}
                                      << QStringList{"10", "11", "12", "4", "14", "4"};
    QTest::newRow("codes by their exact text") << QStringList{"SH600001", "sh6000011", " sh600001"}
                                               << QStringList{"sh600001=1"}
                                               << QStringList{"1", "11", "12", "13", "14", "0", "0", "0"};
    QTest::newRow("an empty code") << QStringList{"", "sh600002"} << QStringList{"=7"}
                                   << QStringList{"10", "11", "12", "13", "14", "7", "0"};
    QTest::newRow("a code that no row has") << QStringList{"sh600002"} << QStringList{"sh699999=9"}
                                            << QStringList{"10", "11", "12", "13", "14", "0"};
    QTest::newRow("the later record of a code wins") << QStringList{"sh600002"}
                                                     << QStringList{"sh600002=2", "sh600002=3"}
                                                     << QStringList{"10", "3", "12", "13", "14", "3"};
    QTest::newRow("a changed code is found by the new one")
        << QStringList{"sh600002"} << QStringList{"sh600002=2>sh600001", "sh600002=8", "sh600001=3"}
        << QStringList{"3", "3", "12", "13", "14", "3"};
}

void TestStockQueries::quoteWritesEveryRowOfTheCode()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, records);
    QFETCH(QStringList, prices);

    QList<qint64> ids{1, 2, 3, 4, 5};
    for (const QString &code : added) {
        ids << ids.size() + 1;
        exec(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code, current_price) "
                            "VALUES (%1, '1', 'X', '%2', '0')")
                 .arg(ids.last())
                 .arg(code));
    }
    QList<std::pair<QString, StockItemsCompanion>> updates;
    for (const QString &r : records) {
        const qsizetype eq = r.indexOf(u'=');
        const qsizetype to = r.indexOf(u'>');
        StockItemsCompanion c;
        c.currentPrice = r.mid(eq + 1, to < 0 ? -1 : to - eq - 1);
        if (to >= 0)
            c.code = r.mid(to + 1);
        updates.append({r.left(eq), c});
    }
    QCOMPARE(m_db->updateStocksByCode(updates, {}).result(), 0);

    QStringList after;
    for (const qint64 id : ids)
        after << stock(id).currentPrice.value_or(QStringLiteral("null"));
    QCOMPARE(after, prices);
}

void TestStockQueries::tagWrites()
{
    QList<StockItemTag> tags = m_db->getStockItemTags().result();
    QCOMPARE(namesOf(tags), QStringList({"短期", "中期", "长期", "买", "卖"}));

    // C, A, B: the list is the new order; tags not in it keep theirs.
    m_db->updateStockItemTagsSortOrder({tags[2], tags[0], tags[1]});
    tags = m_db->getStockItemTags().result();
    QCOMPARE(namesOf(tags), QStringList({"长期", "短期", "中期", "买", "卖"}));
    QCOMPARE(tags[0].sortOrder, 0);
    QCOMPARE(tags[2].sortOrder, 2);
    QCOMPARE(tags[3].sortOrder, 3);

    // Rename by id; the tag is found by its new name.
    m_db->addStockItemTagOnConflictUpdate(StockItemTagsCompanion{.id = 4, .name = QStringLiteral("加仓")});
    const std::optional<StockItemTag> renamed = m_db->getStockItemTag(QStringLiteral("加仓")).result();
    QVERIFY(renamed.has_value());
    QCOMPARE(renamed->id, 4);
    QCOMPARE(renamed->sortOrder, 3);
    QVERIFY(!m_db->getStockItemTag(QStringLiteral("买")).result().has_value());

    // Deleting a tag leaves its links, which then show nothing.
    exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (1, 4), (1, 1)"));
    QCOMPARE(m_db->deleteStockItemTag(*renamed).result(), 1);
    QCOMPARE(m_db->getStockTagsByStockItemId(1).result().size(), 2);
    m_db->getStockItemsWithTagsByStockItems({stock(1)}).waitForFinished();
    QCOMPARE(namesOf(ItemExtras::stock(1).tagList), QStringList({"短期"}));
}

void TestStockQueries::replaceLinksIsAllOrNothing()
{
    const QList<StockItemTag> tags = m_db->getStockItemTags().result();
    m_db->updateStockTagsByStockItemId(1, {tags[4], tags[0]});
    m_db->getStockItemWithTagsByCode(QStringLiteral("sh600001")).waitForFinished();
    QCOMPARE(namesOf(ItemExtras::stock(1).tagList), QStringList({"短期", "卖"}));

    // A tag twice breaks the key: the whole batch fails and the old links stay.
    QVERIFY_THROWS_EXCEPTION(SqliteError, m_db->updateStockTagsByStockItemId(1, {tags[1], tags[1]}).waitForFinished());
    QCOMPARE(m_db->getStockTagsByStockItemId(1).result().size(), 2);

    m_db->updateStockTagsByStockItemId(1, {});
    QVERIFY(m_db->getStockTagsByStockItemId(1).result().isEmpty());
}

void TestStockQueries::tradeOrder()
{
    const qint64 day = QDateTime(QDate(2024, 1, 2), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 later = QDateTime(QDate(2024, 2, 1), QTime(0, 0)).toSecsSinceEpoch();
    exec(QStringLiteral("INSERT INTO stock_trades (id, stock_id, trade_type, trade_date, created_at) VALUES "
                        "(1, 1, 0, %1, 100), (2, 1, 1, %1, 200), (3, 3, 0, NULL, 300), (4, 3, 0, %2, 50), "
                        "(5, 1, 0, NULL, 10)")
             .arg(day)
             .arg(later));
    QList<qint64> ids;
    for (const StockTrade &t : m_db->getAllStockTrades().result())
        ids << t.id;
    QCOMPARE(ids, (QList<qint64>{4, 2, 1, 3, 5}));
    ids.clear();
    for (const StockTrade &t : m_db->getStockTradesByStockId(1).result())
        ids << t.id;
    QCOMPARE(ids, (QList<qint64>{2, 1, 5}));
}

void TestStockQueries::tradeWrites()
{
    exec(QStringLiteral("INSERT INTO stock_trades (id, stock_id, trade_type, price, shares, created_at, update_at) "
                        "VALUES (1, 1, 0, '9.9', '100', 100, 100)"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    StockTradesCompanion edit{.id = 1, .stockId = 1, .tradeType = qint64(1), .openPrice = QStringLiteral("10"),
                              .openShares = QStringLiteral("100")};
    QVERIFY(m_db->updateStockTrade(edit).result());
    const StockTrade t = m_db->getAllStockTrades().result().first();
    QVERIFY(t.createdAt.toSecsSinceEpoch() >= before);
    QVERIFY(t.updateAt.toSecsSinceEpoch() >= before);
    QCOMPARE(t.tradeType, 1);
    QCOMPARE(t.price, std::optional<QString>(QStringLiteral("9.9")));
    QCOMPARE(t.shares, std::optional<QString>(QStringLiteral("100")));
    QCOMPARE(t.openPrice, std::optional<QString>(QStringLiteral("10")));

    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             m_db->addStockTrade(StockTradesCompanion{.stockId = 1}).waitForFinished());
    StockTradesCompanion added = StockTradesCompanion::insert(3, 0);
    added.remark = QStringLiteral("first lot");
    const qint64 id = m_db->addStockTrade(added).result();
    QCOMPARE(m_db->getStockTradesByStockId(3).result().first().remark,
             std::optional<QString>(QStringLiteral("first lot")));
    QCOMPARE(m_db->deleteStockTrade(m_db->getStockTradesByStockId(3).result().first()).result(), 1);
    QCOMPARE(id, 2);
    QVERIFY(m_db->getStockTradesByStockId(3).result().isEmpty());
}

QTEST_GUILESS_MAIN(TestStockQueries)
#include "tst_stock_queries.moc"

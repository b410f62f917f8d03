// The stock list's controller on a fixture file with a fake quote service: list modes with the condition
// and tag filters, sorting, search, swipe actions, multi-select by id, the data-source switch and the
// quote refresh with its writes and condition messages.
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/stock_item_ext.h"
#include "common/event_bus.h"
#include "common/famous_data_help.h"
#include "common/global_service.h"
#include "common/https/yd_api.h"
#include "common/langs/langs.h"
#include "support/row_helpers.h"
#include "support/stock_list_fixture.h"
#include "support/test_http_server.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// id, name, code, alias, price, op_top, op_collect, op_delete, op_buy, buy price, shares, hold status,
// statuses (price, market value, P/E), edit time, price buy point
const char *kFixture = R"sql(
INSERT INTO stock_items (id, market_type, name, code, alias, current_price, op_top, op_collect, op_delete, op_buy,
  r_buy_price, r_hold_shares, r_hold_status, c_price_condition, c_market_cap_condition, c_pe_ttm_condition,
  update_at, c_meet_update_at, c_near_update_at, p_price_buy, p_pe_ttm_sale) VALUES
 (1, 'sh', 'Alpha Bank', 'sh600000', NULL,      '10',  0, 0, 0, 1, '8',  '100', 0, 4, 0, 0, 1000, 1000, 1000, '9', NULL),
 (2, 'sz', 'Beta',       'sz000002', 'My Beta', '20',  1, 0, 0, 1, '25', '10',  2, 0, 0, 2, 3000, 3000, 3000, NULL, NULL),
 (3, 'sh', 'Gamma',      'sh600003', '',        NULL,  0, 1, 0, 0, NULL, NULL,  0, 0, 8, 0, 2000, 2000, 2000, NULL, NULL),
 (4, 'hk', 'Delta',      'hk00004',  NULL,      'abc', 0, 0, 0, 1, '5',  NULL,  0, 1, 0, 0, 4000, 4000, 4000, NULL, NULL),
 (5, 'us', 'Epsilon',    'usEPS',    NULL,      '5',   0, 0, 1, 0, NULL, NULL,  0, 0, 0, 0, 500,  500,  500,  '6', NULL),
 (6, 'sz', 'Ze ta',      'sz000006', NULL,      '30',  0, 0, 0, 1, '30', '10',  0, 0, 0, 0, 100,  100,  100,  NULL, NULL)
)sql";

using Ids = QList<qint64>;

StockTxModel quote(const QString &code, const std::optional<QString> &name, const QString &price,
                   const std::optional<QString> &pe = std::nullopt)
{
    StockTxModel q;
    q.code = code;
    q.name = name;
    q.currentPrice = price;
    q.peRatioTtm = pe;
    return q;
}

} // namespace

class TestHomestockController : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_f;
    TabsController *m_tabs = nullptr;
    HomestockController *m_c = nullptr;
    // The fake quote service: what it answers and what it was asked.
    HomestockController::Quotes m_answer;
    QList<QStringList> m_asked;

    std::shared_ptr<AppDatabase> db() const { return m_f->db(); }
    void exec(const QString &sql) { QVERIFY(m_f->exec(sql)); }

    void open()
    {
        m_tabs = m_f->openTabs([this](const QStringList &codes) {
            m_asked << codes;
            return QtFuture::makeReadyFuture(m_answer);
        });
        QVERIFY(m_tabs);
        m_c = m_tabs->homestockController();
        load();
    }
    void load() { QVERIFY(waitForFuture(m_c->getDatas())); }
    Ids shown() const { return idsOf(m_c->showItems()->rows()); }
    StockItem stored(qint64 id) const { return db()->getStockItemsByIds({id}).result().value(0); }
    int messageCount() const { return int(db()->getMessages().result().size()); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StockListFixture>(QStringList{QString::fromLatin1(kFixture)});
        QVERIFY(m_f->isReady());
        m_answer = QList<StockTxModel>();
        m_asked.clear();
    }
    void cleanup() { m_f.reset(); }

    void modeConditionSideTag_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QList<qint64>>("tags");
        QTest::addColumn<Ids>("ids");

        QTest::newRow("all, by edit time, pin keeps no place") << 0 << -1 << "all" << Ids{} << Ids{4, 2, 3, 1, 6};
        QTest::newRow("held") << 1 << -1 << "all" << Ids{} << Ids{4, 2, 1, 6};
        QTest::newRow("collected") << 2 << -1 << "all" << Ids{} << Ids{3};
        QTest::newRow("recycle bin") << 3 << -1 << "all" << Ids{} << Ids{5};
        QTest::newRow("met") << 0 << 0 << "all" << Ids{} << Ids{3, 1};
        QTest::newRow("met, buy side") << 0 << 0 << "bug" << Ids{} << Ids{1};
        QTest::newRow("met, sell side") << 0 << 0 << "sale" << Ids{} << Ids{3};
        QTest::newRow("near") << 0 << 1 << "all" << Ids{} << Ids{4, 2};
        QTest::newRow("near, buy side") << 0 << 1 << "bug" << Ids{} << Ids{4};
        QTest::newRow("near, sell side") << 0 << 1 << "sale" << Ids{} << Ids{2};
        QTest::newRow("held and near") << 1 << 1 << "all" << Ids{} << Ids{4, 2};
        QTest::newRow("collected and met") << 2 << 0 << "bug" << Ids{} << Ids{};
        QTest::newRow("tag A") << 0 << -1 << "all" << Ids{101} << Ids{2, 1};
        QTest::newRow("tag A or C") << 0 << -1 << "all" << Ids{101, 103} << Ids{2, 3, 1};
        QTest::newRow("tag A and met") << 0 << 0 << "all" << Ids{101} << Ids{1};
        QTest::newRow("tag B, recycle bin") << 3 << -1 << "all" << Ids{102} << Ids{};
    }
    void modeConditionSideTag()
    {
        QFETCH(int, mode);
        QFETCH(int, condition);
        QFETCH(QString, side);
        QFETCH(QList<qint64>, tags);
        QFETCH(Ids, ids);

        open();
        m_c->changeSelectedOrderIndex(mode);
        if (condition >= 0) {
            m_c->onTapSelCondition(m_c->conditionOptions().at(condition));
            m_c->onTapSelConditionSegment(side);
        }
        for (qint64 tag : tags)
            m_c->onTapSelTag(tag);
        load();
        QCOMPARE(shown(), ids);
        QCOMPARE(m_c->hasFilter(), condition >= 0 || !tags.isEmpty());

        // Clearing the filters shows the whole mode again.
        m_c->clickFilterClose();
        load();
        QCOMPARE(m_c->conditionIndex(), -1);
        QCOMPARE(m_c->conditionSide(), QStringLiteral("all"));
        QVERIFY(m_c->selectedTags().isEmpty());
        QCOMPARE(shown().size(), m_c->dbItems().size());
    }

    void conditionChip()
    {
        open();
        const QString met = m_c->conditionOptions().at(0);
        m_c->onTapSelCondition(met);
        m_c->onTapSelConditionSegment(QStringLiteral("sale"));
        load();
        QCOMPARE(m_c->conditionText(), met);
        QCOMPARE(shown(), Ids({3}));
        // The met dates show in the cells while the met condition is selected.
        QCOMPARE(m_c->showItems()->data(m_c->showItems()->index(0), HomestockListModel::DateTextRole).toString().left(1),
                 QStringLiteral("m"));
        // Tapping the selected chip again clears the condition and the side.
        m_c->onTapSelCondition(met);
        load();
        QCOMPARE(m_c->conditionIndex(), -1);
        QCOMPARE(m_c->conditionText(), QString());
        QCOMPARE(m_c->conditionSide(), QStringLiteral("all"));
        QCOMPARE(shown(), Ids({4, 2, 3, 1, 6}));

        // The deep link selects the met condition with side "all", also when it is selected already.
        m_c->onTapSelCondition(met);
        m_c->onTapSelConditionSegment(QStringLiteral("sale"));
        m_c->deeplinkMeetBS();
        load();
        QCOMPARE(m_c->conditionIndex(), 0);
        QCOMPARE(m_c->conditionSide(), QStringLiteral("all"));
        QCOMPARE(shown(), Ids({3, 1}));
        m_c->deeplinkNearBS();
        load();
        QCOMPARE(m_c->conditionIndex(), 1);
        QCOMPARE(shown(), Ids({4, 2}));
    }

    void tagBar()
    {
        open();
        QSignalSpy scrolls(m_c, &HomestockController::tagBarScrollRequested);
        m_c->onTapSelTag(101);
        m_c->onTapSelTag(102);
        load();
        QVERIFY(m_c->allTagLit()); // two tags: "all" is lit, neither tag
        QCOMPARE(scrolls.last().at(0).toString(), QStringLiteral("all"));
        // A tap on a selected tag in the bar empties the filter; on another tag selects it alone.
        m_c->onTapTagTab(101);
        QVERIFY(m_c->selectedTags().isEmpty());
        QCOMPARE(shown().size(), 5);
        m_c->onTapTagTab(103);
        QCOMPARE(idsOf(m_c->selectedTags()), Ids({103}));
        QVERIFY(!m_c->allTagLit());
        QCOMPARE(shown(), Ids({3}));
        QCOMPARE(scrolls.last().at(0).toString(), QStringLiteral("103"));
        m_c->onTapTagTab(-1);
        QVERIFY(m_c->selectedTags().isEmpty());

        // A selected tag renamed elsewhere keeps filtering: tags count by id.
        m_c->onTapTagTab(103);
        exec(QStringLiteral("UPDATE stock_item_tags SET name = 'C2', sort_order = 9 WHERE id = 103"));
        load();
        QCOMPARE(shown(), Ids({3}));
        QCOMPARE(m_c->allTags().last().name, QStringLiteral("C2"));
    }

    void tagPopup()
    {
        open();
        exec(QStringLiteral("INSERT INTO stock_item_tags (id, name, sort_order) VALUES (104, 'D', 3)"));
        QVERIFY(waitForFuture(m_c->clickFilterPop()));
        QVERIFY(m_c->tagPopupOpen());
        QCOMPARE(m_c->allTags().size(), 4); // read again before it opens
        m_c->onTapSelTag(103);
        QVERIFY(!m_c->tagPopupOpen());
        load();
        QCOMPARE(shown(), Ids({3}));
    }

    void sort_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<Ids>("ids");

        // The query order is pinned first, then newest edit: 2, 4, 3, 1, 6; equal rows keep it.
        QTest::newRow("edit time, newest first") << 0 << false << Ids{4, 2, 3, 1, 6};
        QTest::newRow("edit time, oldest first") << 0 << true << Ids{6, 1, 3, 2, 4};
        QTest::newRow("price, missing and unparsable last") << 1 << false << Ids{6, 2, 1, 4, 3};
        QTest::newRow("price ascending, missing still last") << 1 << true << Ids{1, 2, 6, 4, 3};
        QTest::newRow("amount: held with value, held without, others") << 2 << false << Ids{1, 6, 2, 4, 3};
        QTest::newRow("amount ascending") << 2 << true << Ids{2, 6, 1, 4, 3};
        QTest::newRow("yield descending") << 3 << false << Ids{1, 6, 2, 4, 3};
        QTest::newRow("yield ascending") << 3 << true << Ids{2, 6, 1, 4, 3};
        QTest::newRow("profit descending") << 4 << false << Ids{1, 6, 2, 4, 3};
        QTest::newRow("profit ascending") << 4 << true << Ids{2, 6, 1, 4, 3};
        QTest::newRow("code A to Z") << 5 << true << Ids{4, 1, 3, 2, 6};
        QTest::newRow("code Z to A") << 5 << false << Ids{6, 2, 3, 1, 4};
    }
    void sort()
    {
        QFETCH(int, field);
        QFETCH(bool, ascending);
        QFETCH(Ids, ids);

        open();
        m_c->onSortChanged(field);
        QCOMPARE(m_c->ascending(), field == 5);
        if (m_c->ascending() != ascending)
            m_c->toggleSortDirection();
        QCOMPARE(shown(), ids);
    }

    void sortWithoutFiniteNumbers()
    {
        // Overflowing and non-numeric prices read as no value and sort last, in query order.
        QList<StockListRow> rows;
        const QStringList prices = {"1e999", "3", "nan", "inf", "2", "-1"};
        for (int i = 0; i < prices.size(); ++i) {
            StockItem s;
            s.id = i + 1;
            s.currentPrice = prices.at(i);
            rows << s;
        }
        HomestockController::applySortToList(rows, 1, false);
        QCOMPARE(idsOf(rows), Ids({2, 5, 6, 1, 3, 4}));
        HomestockController::applySortToList(rows, 1, true);
        QCOMPARE(idsOf(rows), Ids({6, 5, 2, 1, 3, 4}));
    }

    void sortAndModeSurviveARestart()
    {
        open();
        m_c->onSortChanged(3);
        m_c->toggleSortDirection();
        m_c->changeSelectedOrderIndex(2);
        YdCache::resetForTests(); // written and read again, as at the next start
        YdCache::preInit();
        m_f->navigator().offAllNamed(QStringLiteral("/splash"));
        open();
        QCOMPARE(m_c->sortField(), 3);
        QCOMPARE(m_c->ascending(), true);
        QCOMPARE(m_c->selectedOrderIndex(), 2);
        // Choosing a field again resets its direction.
        m_c->onSortChanged(3);
        QCOMPARE(m_c->ascending(), false);
    }

    void storedValuesAreClamped()
    {
        YdCache::set(CacheKeys::homestockSelectedOrderIndexKey, 7);
        YdCache::set(CacheKeys::homestockSelectedSortIndexKeyV2, -2);
        open();
        QCOMPARE(m_c->selectedOrderIndex(), 3);
        QCOMPARE(m_c->sortField(), 0);
        QCOMPARE(shown(), Ids({5}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ids>("ids");
        QTest::newRow("part of a code") << "600" << Ids{3, 1};
        QTest::newRow("case counts") << "SH600" << Ids{};
        QTest::newRow("name") << "Beta" << Ids{2};
        QTest::newRow("alias") << "My" << Ids{2};
        QTest::newRow("a leading blank counts") << " ta" << Ids{6};
        QTest::newRow("without the blank") << "ta" << Ids{4, 2, 6};
        QTest::newRow("empty: everything") << "" << Ids{4, 2, 3, 1, 6};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(Ids, ids);
        open();
        m_c->filterItems(text);
        QCOMPARE(shown(), ids);
        QCOMPARE(m_c->searchText(), text);
        QSignalSpy cleared(m_c, &HomestockController::searchFieldCleared);
        m_c->clickSearchClose();
        load();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(shown(), Ids({4, 2, 3, 1, 6}));
    }

    void swipeActions()
    {
        open();
        const StockItem before = stored(3);
        // Each action writes the row as its cell holds it; the list reloads before the next one.
        m_c->clickOpBuy(3);
        load();
        m_c->clickOpTop(3);
        load();
        m_c->clickOpCollect(3);
        load();
        StockItem after = stored(3);
        QCOMPARE(after.opBuy, true);
        QCOMPARE(after.opTop, true);
        QCOMPARE(after.opCollect, false);
        QCOMPARE(after.updateAt, before.updateAt);
        QCOMPARE(shown().first(), qint64(4)); // a pin gets no place of its own

        m_c->clickOpDelete(1);
        load();
        QVERIFY(stored(1).opDelete);
        QVERIFY(!shown().contains(1));

        m_c->changeSelectedOrderIndex(3);
        load();
        QCOMPARE(shown(), Ids({1, 5}));
        QVERIFY(m_c->isCurrentDeleteList());
        m_c->clickOpRestore(5);
        m_c->clickOpDelete(1); // in the recycle bin: for good
        load();
        QCOMPARE(shown(), Ids{});
        QVERIFY(!stored(5).opDelete);
        QCOMPARE(db()->getStockItemsByIds({1}).result().size(), 0);
    }

    void multiSelect()
    {
        open();
        m_c->longPressCell(1);
        QVERIFY(m_c->isOperate());
        QVERIFY(m_tabs->isOpMode());
        m_c->clickTabOpAllCheck();
        QCOMPARE(m_c->selectedIds(), Ids({1, 4, 2, 3, 6})); // X once, then the rest in list order
        m_c->clickCell(1);
        QCOMPARE(m_c->selectedIds(), Ids({4, 2, 3, 6}));
        QCOMPARE(m_c->showItems()->data(m_c->showItems()->index(0), HomestockListModel::SelectedRole).toBool(), true);
        // A tap in multi-select mode toggles instead of opening the stock.
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/tabs"));
        m_c->clickTabOpBack();
        QVERIFY(!m_c->isOperate());
        QVERIFY(m_c->selectedIds().isEmpty());

        // A long press outside multi-select starts a fresh selection.
        m_c->longPressCell(2);
        m_c->clickCell(6);
        QCOMPARE(m_c->selectedIds(), Ids({2, 6}));
        m_c->clickTabOpBatchDelete();
        load();
        QVERIFY(!m_c->isOperate());
        QVERIFY(!m_tabs->isOpMode());
        QVERIFY(stored(2).opDelete && stored(6).opDelete);
        QCOMPARE(shown(), Ids({4, 3, 1}));

        m_c->changeSelectedOrderIndex(3);
        load();
        m_c->longPressCell(2);
        m_c->clickCell(5);
        m_c->clickTabOpBatchDelete();
        load();
        QCOMPARE(shown(), Ids({6}));
        QCOMPARE(db()->getStockItemsByIds({2, 5}).result().size(), 0);
    }

    // Ctrl+click starts multi-select with one row, then toggles rows; Shift+click adds the shown rows from
    // the row last clicked to this one, in either direction.
    void modifierClicks()
    {
        open();
        QCOMPARE(shown(), Ids({4, 2, 3, 1, 6}));
        m_c->clickCellWith(2, false);
        QVERIFY(m_c->isOperate());
        QVERIFY(m_tabs->isOpMode());
        QCOMPARE(m_c->selectedIds(), Ids({2}));
        m_c->clickCellWith(1, true);
        QCOMPARE(m_c->selectedIds(), Ids({2, 3, 1}));
        m_c->clickCellWith(3, false);
        QCOMPARE(m_c->selectedIds(), Ids({2, 1}));
        // Upwards from the row last clicked (3).
        m_c->clickCellWith(4, true);
        QCOMPARE(m_c->selectedIds(), Ids({2, 1, 4, 3}));
        // A plain click in the mode moves the start of the next run.
        m_c->clickCell(1);
        QCOMPARE(m_c->selectedIds(), Ids({2, 4, 3}));
        m_c->clickCellWith(6, true);
        QCOMPARE(m_c->selectedIds(), Ids({2, 4, 3, 1, 6}));
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/tabs"));
        m_c->clickTabOpBack();

        // Shift+click outside the mode starts it with that row alone.
        m_c->clickCellWith(3, true);
        QCOMPARE(m_c->selectedIds(), Ids({3}));
    }

    void selectionKeepsIdsStillLoaded()
    {
        open();
        m_c->longPressCell(1);
        m_c->clickCell(3);
        exec(QStringLiteral("UPDATE stock_items SET op_delete = 1 WHERE id = 3"));
        load();
        QCOMPARE(m_c->selectedIds(), Ids({1}));
        // The batch writes the row as loaded now, not as it was when selected.
        exec(QStringLiteral("UPDATE stock_items SET current_price = '11', op_collect = 1 WHERE id = 1"));
        load();
        m_c->clickTabOpBatchDelete();
        load();
        const StockItem row = stored(1);
        QVERIFY(row.opDelete);
        QVERIFY(row.opCollect);
        QCOMPARE(row.currentPrice, QStringLiteral("11"));
    }

    // The list holds only some columns of a row. Every write it makes names its columns: a column it does not
    // hold keeps what was stored after the list was loaded (no stale value written back, nothing emptied).
    void writesNameTheirColumns_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("id");
        QTest::newRow("hold") << "buy" << qint64(3);
        QTest::newRow("pin") << "top" << qint64(1);
        QTest::newRow("collect") << "collect" << qint64(2);
        QTest::newRow("to the recycle bin") << "delete" << qint64(4);
        QTest::newRow("restore") << "restore" << qint64(5);
        QTest::newRow("batch to the recycle bin") << "batch" << qint64(2);
        QTest::newRow("quote refresh") << "refresh" << qint64(1);
    }
    void writesNameTheirColumns()
    {
        QFETCH(QString, action);
        QFETCH(qint64, id);
        open();
        if (action == QLatin1String("restore")) {
            m_c->changeSelectedOrderIndex(3);
            load();
        }
        QVERIFY(m_c->loadedRow(id));
        // Written elsewhere (the stock editor) after the load: every column the list does not hold.
        exec(QStringLiteral("UPDATE stock_items SET market_type = 'mt', created_at = 77, total_market_cap = '5e9', "
                            "pe_ratio_ttm = '12', pb_ratio = '1.5', dividend_ratio = '0.03', p_price_remark = 'pr', "
                            "p_market_remark = 'mr', p_pe_ttm_remark = 'er', r_all_remark = 'all', "
                            "r_event_remark = 'event', r_note = 'note'"));
        QList<StockItem> before;
        for (qint64 i = 1; i <= 6; ++i)
            before << stored(i);

        if (action == QLatin1String("buy")) {
            m_c->clickOpBuy(id);
        } else if (action == QLatin1String("top")) {
            m_c->clickOpTop(id);
        } else if (action == QLatin1String("collect")) {
            m_c->clickOpCollect(id);
        } else if (action == QLatin1String("delete")) {
            m_c->clickOpDelete(id);
        } else if (action == QLatin1String("restore")) {
            m_c->clickOpRestore(id);
        } else if (action == QLatin1String("batch")) {
            m_c->longPressCell(id);
            m_c->clickCell(6);
            m_c->clickTabOpBatchDelete();
        } else {
            m_answer = QList<StockTxModel>{quote("sh600000", QStringLiteral("Alpha New"), "8.5", "7")};
            QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        }
        load();

        bool changed = false;
        for (const StockItem &was : std::as_const(before)) {
            StockItem now = stored(was.id);
            changed = changed || now != was;
            // What the action writes, taken back; the rest must be as stored before it.
            if (action == QLatin1String("refresh")) {
                now = now.copyWith({.name = was.name, .currentPrice = was.currentPrice, .peRatioTtm = was.peRatioTtm,
                                    .totalMarketCap = was.totalMarketCap, .pbRatio = was.pbRatio,
                                    .cMeetUpdateAt = was.cMeetUpdateAt, .cNearUpdateAt = was.cNearUpdateAt,
                                    .cPriceCondition = was.cPriceCondition,
                                    .cMarketCapCondition = was.cMarketCapCondition,
                                    .cPeTtmCondition = was.cPeTtmCondition});
            } else {
                now = now.copyWith({.opTop = was.opTop, .opCollect = was.opCollect, .opDelete = was.opDelete,
                                    .opBuy = was.opBuy, .rHoldStatus = was.rHoldStatus});
            }
            QCOMPARE(now, was);
        }
        QVERIFY(changed);
    }

    void dataSourceSwitchEndsMultiSelect()
    {
        open();
        m_c->onReady();
        m_c->longPressCell(1);
        m_c->clickCell(2);
        const QString other = AppPaths::current().documents() + QStringLiteral("/pelomar_other.db");
        {
            AppDatabase second(other);
            second.customStatement(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code) VALUES "
                                                  "(1, 'sh', 'Other', 'sh601111')"))
                .waitForFinished();
        }
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("other"));
        QVERIFY(waitForFuture(m_f->manager().switchDatabase(other)));
        eventBus().fire(EventNames::eventBusDbChanged);
        QVERIFY(!m_c->isOperate());
        QVERIFY(m_c->selectedIds().isEmpty());
        load();
        QCOMPARE(namesOf(m_c->showItems()->rows()), QStringList({"Other"}));
        QCOMPARE(m_c->dateSourceName(), QStringLiteral("other"));
        // A batch delete now has nothing to act on in the new file.
        m_c->clickTabOpBatchDelete();
        load();
        QCOMPARE(shown(), Ids({1}));
    }

    void openingAStock()
    {
        open();
        m_c->paneOpened(2);
        QSignalSpy closes(m_c, &HomestockController::closeSwipePanesRequested);
        // A tap on the cell whose pane is open only closes the pane.
        m_c->clickCell(2);
        QCOMPARE(closes.size(), 1);
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/tabs"));
        m_c->paneClosed(2);
        // The editor gets the whole row, read as stored now; a second tap while it is read opens nothing more.
        exec(QStringLiteral("UPDATE stock_items SET r_note = 'written by the editor' WHERE id = 2"));
        const int depth = m_f->navigator().depth();
        m_c->clickCell(2);
        m_c->clickCell(2);
        QTRY_COMPARE(m_f->navigator().currentRoute(), QStringLiteral("/stockedit"));
        QCOMPARE(m_f->navigator().currentArgument().value<StockItem>(), stored(2));
        QCOMPARE(m_f->navigator().currentArgument().value<StockItem>().rNote, QStringLiteral("written by the editor"));
        QTest::qWait(50);
        QCOMPARE(m_f->navigator().depth(), depth + 1);
    }

    void openingAStockAcrossASwitch()
    {
        open();
        m_c->onReady();
        const QString other = AppPaths::current().documents() + QStringLiteral("/pelomar_other.db");
        {
            AppDatabase second(other);
            second.customStatement(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code) VALUES "
                                                  "(2, 'sh', 'Other', 'sh601111')"))
                .waitForFinished();
        }
        const std::shared_ptr<AppDatabase> old = db();
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("other"));
        QVERIFY(waitForFuture(m_f->manager().switchDatabase(other)));
        // The tap reads the row from the file the list came from and the switch lands before the answer,
        // while another page still holds the old file: no row of it reaches the editor.
        m_c->clickCell(2);
        eventBus().fire(EventNames::eventBusDbChanged);
        load();
        QTest::qWait(50);
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/tabs"));
        QCOMPARE(namesOf(m_c->showItems()->rows()), QStringList({"Other"}));
        // The list of the new file opens its own row.
        m_c->clickCell(2);
        QTRY_COMPARE(m_f->navigator().currentRoute(), QStringLiteral("/stockedit"));
        QCOMPARE(m_f->navigator().currentArgument().value<StockItem>().name, QStringLiteral("Other"));
    }

    void refreshWritesQuotesStatusesTimesAndMessages()
    {
        exec(QStringLiteral("UPDATE stock_items SET c_price_condition = 0, c_meet_update_at = 0 WHERE id = 1"));
        open();
        const StockItem before = stored(1);
        m_answer = QList<StockTxModel>{quote("sh600000", std::nullopt, "8.5", "7"),
                                       quote("sh600003", QStringLiteral("Gamma New"), "3")};
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        QCOMPARE(m_asked, QList<QStringList>({{"sz000002", "hk00004", "sh600003", "sh600000", "sz000006"}}));

        StockItem row = stored(1);
        QCOMPARE(row.currentPrice, QStringLiteral("8.5"));
        QCOMPARE(row.peRatioTtm, QStringLiteral("7"));
        QCOMPARE(row.totalMarketCap, std::nullopt);
        QCOMPARE(row.name, QStringLiteral("Alpha Bank")); // a record without a name keeps the stored one
        QCOMPARE(row.cPriceCondition, 4);
        QVERIFY(row.cMeetUpdateAt >= start);
        QCOMPARE(row.cNearUpdateAt, before.cNearUpdateAt);
        QCOMPARE(row.updateAt, before.updateAt);
        QCOMPARE(row.rHoldShares, before.rHoldShares);
        QCOMPARE(stored(3).name, QStringLiteral("Gamma New"));
        QCOMPARE(stored(3).cMarketCapCondition, 0);
        // A row without a record is not changed.
        QCOMPARE(stored(2).currentPrice, QStringLiteral("20"));
        QCOMPARE(messageCount(), 1);
        QCOMPARE(m_c->unreadCount(), 1);
        QVERIFY(m_c->showMessageDot());
        QVERIFY(m_f->settings().changeMsgRedDotEnabled(false).isValid());
        QVERIFY(!m_c->showMessageDot());

        // The same status later on the same day: the time stays and no message is written.
        const QDateTime metAt = row.cMeetUpdateAt;
        QTest::qWait(1100);
        QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        QCOMPARE(stored(1).cMeetUpdateAt, metAt);
        QCOMPARE(messageCount(), 1);
        // When the status falls to 0 both times stay.
        m_answer = QList<StockTxModel>{quote("sh600000", QStringLiteral("Alpha Bank"), "12")};
        QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        QCOMPARE(stored(1).cPriceCondition, 0);
        QCOMPARE(stored(1).cMeetUpdateAt, metAt);
        QCOMPARE(stored(1).cNearUpdateAt, before.cNearUpdateAt);
    }

    void refreshStampsNearTimeForANewKind()
    {
        // Near its price buy point already; the P/E becomes near its sell point.
        exec(QStringLiteral("UPDATE stock_items SET c_price_condition = 1, c_near_update_at = 0, p_price_buy = '9.8', "
                            "p_pe_ttm_sale = '10' WHERE id = 1"));
        open();
        m_answer = QList<StockTxModel>{quote("sh600000", QStringLiteral("Alpha Bank"), "10", "9.9")};
        QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        const StockItem row = stored(1);
        QCOMPARE(row.cPriceCondition, 1);
        QCOMPARE(row.cPeTtmCondition, 2);
        QVERIFY(row.cNearUpdateAt.toSecsSinceEpoch() > 0);
        QCOMPARE(messageCount(), 0);
    }

    void refreshOfAModeAndTheRecycleBin()
    {
        open();
        m_c->changeSelectedOrderIndex(1);
        load();
        m_answer = QList<StockTxModel>{quote("sh600003", QStringLiteral("Gamma"), "99")};
        QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        QCOMPARE(m_asked.last(), QStringList({"sz000002", "hk00004", "sh600000", "sz000006"}));
        QCOMPARE(stored(3).currentPrice, std::nullopt); // not held: not asked, not written

        // The recycle bin gets quote values and statuses, but no messages.
        m_c->changeSelectedOrderIndex(3);
        load();
        m_answer = QList<StockTxModel>{quote("usEPS", QStringLiteral("Epsilon"), "5.5")};
        QVERIFY(waitForFuture(m_c->dbSyncSerData(false)));
        QCOMPARE(stored(5).currentPrice, QStringLiteral("5.5"));
        QCOMPARE(stored(5).cPriceCondition, 4);
        QCOMPARE(messageCount(), 0);
    }

    void refreshButton()
    {
        open();
        m_answer = QList<StockTxModel>{quote("sh600000", QStringLiteral("Alpha Bank"), "8")};
        QFuture<void> first = m_c->dbSyncSerData(false);
        QVERIFY(m_c->refreshing());
        m_c->clickRefresh(); // joins the running refresh and shows the indicator
        QVERIFY(m_f->hud().loadingVisible());
        QVERIFY(waitForFuture(first));
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(!m_f->hud().loadingVisible());
        QVERIFY(!m_c->refreshing());
        QCOMPARE(messageCount(), 1);

        // No rows in the mode: the toast and nothing else.
        m_c->changeSelectedOrderIndex(2);
        exec(QStringLiteral("UPDATE stock_items SET op_collect = 0"));
        load();
        m_c->clickRefresh();
        QCOMPARE(m_f->hud().toastText(), Langs::text(u"noData"));
        QVERIFY(!m_f->hud().loadingVisible());
        QCOMPARE(m_asked.size(), 1);
    }

    void refreshFailureWritesNothing()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        server.setDefaultReply(TestHttpServer::status(500));
        YdApi api;
        api.setBaseUrl(server.baseUrl());
        open();
        m_c->setQuoteRequest([&api](const QStringList &codes) { return api.requestStockData(codes); });
        QSignalSpy toasts(&m_f->hud(), &HudModel::toastChanged);
        const QList<StockItem> before = db()->getStockItemsOnHome(false, false).result();
        m_c->clickRefresh();
        QVERIFY(m_f->hud().loadingVisible());
        QVERIFY(QTest::qWaitFor([&] { return !m_c->refreshing(); }, 5000));
        QCOMPARE(server.targets().size(), 1);
        QCOMPARE(m_f->hud().toastText(), QStringLiteral("Tx") + Langs::text(u"sererror"));
        QCOMPARE(toasts.size(), 1);
        QVERIFY(!m_f->hud().loadingVisible());
        QCOMPARE(db()->getStockItemsOnHome(false, false).result(), before);
        QCOMPARE(messageCount(), 0);
    }

    void firstRefreshAfterReady_data()
    {
        QTest::addColumn<bool>("loadOnItsWay");
        QTest::newRow("after the showing's load") << false;
        QTest::newRow("while the showing's load is on its way") << true;
    }

    // The drawer head's saying: the selected one, again after a choice or an edit (the event), the default
    // one in the current language.
    void famousTextFollowsTheSelection()
    {
        open();
        FamousDataHelp *help = FamousDataHelp::to(&m_f->registry());
        help->loadFamous();
        m_c->onReady();
        QCOMPARE(m_c->famousText(), QStringLiteral("股票天天涨"));
        Lang::instance()->setLanguage(QStringLiteral("en"));
        QCOMPARE(m_c->famousText(), QStringLiteral("stocks to rise every day"));
        Lang::instance()->setLanguage(QStringLiteral("zh"));
        help->addFamous(QStringLiteral("slow and steady"));
        help->setSelected(QStringLiteral("slow and steady"));
        QCOMPARE(m_c->famousText(), QStringLiteral("股票天天涨"));
        eventBus().fire(EventNames::eventBusFamous);
        QCOMPARE(m_c->famousText(), QStringLiteral("slow and steady"));
        help->updateFamous(QStringLiteral("slow and steady"), QStringLiteral("buy low"));
        eventBus().fire(EventNames::eventBusFamous);
        QCOMPARE(m_c->famousText(), QStringLiteral("buy low"));
    }

    void firstRefreshAfterReady()
    {
        QFETCH(bool, loadOnItsWay);
        open();
        m_c->setFirstRefreshDelay(10);
        m_answer = QList<StockTxModel>{quote("sh600000", QStringLiteral("Alpha Bank"), "8.9")};
        const QFuture<void> showing = loadOnItsWay ? m_c->getDatas() : QFuture<void>();
        m_c->onReady();
        // The refresh follows the load: it asks for every loaded row's code once.
        QVERIFY(QTest::qWaitFor([&] { return m_asked.size() == 1 && !m_c->refreshing(); }, 5000));
        if (loadOnItsWay)
            QVERIFY(showing.isFinished());
        QCOMPARE(m_asked.constFirst().size(), m_c->dbItems().size());
        QVERIFY(!m_f->hud().loadingVisible());
        QCOMPARE(stored(1).currentPrice, QStringLiteral("8.9"));
    }

    void refreshItemTags()
    {
        open();
        m_c->onTapTagTab(103);
        QCOMPARE(shown(), Ids({3}));
        ItemExtras::updateStock(6, [](StockItemExtraState &state) {
            state.tagList = {StockItemTag{.id = 103, .name = QStringLiteral("C"), .sortOrder = 2}};
        });
        m_c->refreshItemTags(6);
        QCOMPARE(shown(), Ids({3, 6}));
    }

    void modelIsConsistent()
    {
        open();
        QAbstractItemModelTester tester(m_c->showItems(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_c->filterItems(QStringLiteral("600"));
        m_c->filterItems(QString());
        m_c->onSortChanged(5);
        m_c->clickOpDelete(4);
        load();
        m_c->changeSelectedOrderIndex(3);
        load();
        m_c->changeSelectedOrderIndex(0);
        load();
        QCOMPARE(shown(), Ids({1, 3, 2, 6}));
    }
};

QTEST_MAIN(TestHomestockController)
#include "tst_homestock_controller.moc"

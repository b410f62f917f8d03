// The stock list's first read issued at start-up: the list's first load takes it when it asks the same
// file for the same mode, and reads afresh otherwise; either way it is used at most once.
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/homestock/controllers/homestock_first_load.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "common/database/app_database.h"
#include "support/row_helpers.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char *kFixture = R"sql(
INSERT INTO stock_items (id, market_type, name, code, alias, current_price, op_top, op_collect, op_delete, op_buy,
  r_buy_price, r_hold_shares, r_hold_status, c_price_condition, c_market_cap_condition, c_pe_ttm_condition,
  update_at, c_meet_update_at, c_near_update_at, p_price_buy, p_pe_ttm_sale) VALUES
 (1, 'sh', 'Alpha', 'sh600000', NULL, '10', 0, 0, 0, 0, NULL, NULL, 0, 0, 0, 0, 1000, 1000, 1000, NULL, NULL),
 (2, 'sz', 'Beta',  'sz000002', NULL, '20', 0, 0, 0, 0, NULL, NULL, 0, 0, 0, 0, 2000, 2000, 2000, NULL, NULL)
)sql";

const char *kLaterRow = R"sql(
INSERT INTO stock_items (id, market_type, name, code, alias, current_price, op_top, op_collect, op_delete, op_buy,
  r_buy_price, r_hold_shares, r_hold_status, c_price_condition, c_market_cap_condition, c_pe_ttm_condition,
  update_at, c_meet_update_at, c_near_update_at, p_price_buy, p_pe_ttm_sale) VALUES
 (3, 'sh', 'Gamma', 'sh600003', NULL, '30', 0, 0, 0, 0, NULL, NULL, 0, 0, 0, 0, 3000, 3000, 3000, NULL, NULL)
)sql";

using Ids = QList<qint64>;

} // namespace

class TestHomestockFirstLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstLoadTakesItOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sameFile");
        QTest::addColumn<bool>("taken");

        QTest::newRow("same file and mode") << 0 << true << true;
        QTest::newRow("another mode") << 3 << true << false;
        QTest::newRow("another file") << 0 << false << false;
    }

    void firstLoadTakesItOnce()
    {
        QFETCH(int, mode);
        QFETCH(bool, sameFile);
        QFETCH(bool, taken);

        StockListFixture f({QString::fromLatin1(kFixture)});
        QVERIFY(f.isReady());
        QTemporaryDir other;
        std::shared_ptr<AppDatabase> otherDb;
        if (!sameFile)
            otherDb = std::make_shared<AppDatabase>(other.filePath(QStringLiteral("other.sqlite")));
        f.registry().put(new HomestockFirstLoad(sameFile ? f.db() : otherDb, mode));
        // Written after the early read was issued: a list built from that read does not hold it.
        QVERIFY(f.exec(QString::fromLatin1(kLaterRow)));

        TabsController *tabs = f.openTabs([](const QStringList &) {
            return QtFuture::makeReadyFuture(HomestockController::Quotes());
        });
        QVERIFY(tabs);
        HomestockController *list = tabs->homestockController();
        QTRY_VERIFY(!list->showItems()->rows().isEmpty());
        Ids shown = idsOf(list->showItems()->rows());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, taken ? Ids({1, 2}) : Ids({1, 2, 3}));
        QVERIFY(!f.registry().find<HomestockFirstLoad>());
        // Either way the rows come with their tags (the fixture's "A" and "B"), and the tag bar with every tag.
        const HomestockListModel *model = list->showItems();
        QStringList tagsOfBeta;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex i = model->index(row);
            if (model->data(i, HomestockListModel::DisplayNameRole).toString() == QLatin1String("Beta"))
                tagsOfBeta = model->data(i, HomestockListModel::TagNamesRole).toStringList();
        }
        QCOMPARE(tagsOfBeta, QStringList({"A", "B"}));
        QVERIFY(namesOf(list->allTags()).contains(QStringLiteral("B")));

        // Every later load reads the file as it is now.
        QVERIFY(waitForFuture(list->getDatas()));
        shown = idsOf(list->showItems()->rows());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, Ids({1, 2, 3}));
    }
};

QTEST_MAIN(TestHomestockFirstLoad)
#include "tst_homestock_first_load.moc"

// Stock tags on a fixture file: the tag manager's operations of the stock list (create, rename, delete,
// reorder, with the tag bar and the filter following) and the stock tag sheet (chips, name dialog, storing
// the links, double taps, failed stores and answers after close).
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/modules/tagsedit/controllers/tagsedit_controller.h"
#include "common/database/app_database.h"
#include "common/database/stock_item_ext.h"
#include "common/langs/langs.h"
#include "support/app_database_internals.h"
#include "support/row_helpers.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Ids = QList<qint64>;
using Names = QStringList;

// Three stocks with falling update_at, which the list shows as 1, 2, 3. The tags are not inserted
// here; the tests count on the fixture having A (101), B (102) and C (103) at sort orders 0 to 2,
// with stock 1 linked to A, stock 2 to A and B, and stock 3 to C.
const char *const kStocks[] = {
    "INSERT INTO stock_items (id, market_type, name, code, op_delete, update_at) VALUES (1, 'sh', 'Alpha', "
    "'sh600000', 0, 3000), (2, 'sz', 'Beta', 'sz000002', 0, 2000), (3, 'sh', 'Gamma', 'sh600003', 0, 1000)",
};

// Keeps the order of the tags, so comparing the result checks their sequence as well as their
// names.
Names namesOf(const QList<StockItemTag> &tags)
{
    Names out;
    for (const StockItemTag &t : tags)
        out << t.name;
    return out;
}

Ids tagIdsOf(const QList<StockItemTag> &tags)
{
    Ids out;
    for (const StockItemTag &t : tags)
        out << t.id;
    return out;
}

} // namespace

// The tests act through the list controller or the sheet it opens, then compare up to three views
// of the result: the rows in the database, the controller's own tag list and the tags shown in a
// stock's cell. A change that updates one view and forgets another fails here.
class TestStockTags : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_f;
    // Not owned. Set by open(), so a test that uses the list calls open() first; dropIndex does
    // without because tagDropIndex is static.
    HomestockController *m_c = nullptr;

    std::shared_ptr<AppDatabase> db() const { return m_f->db(); }
    void exec(const QString &sql) { QVERIFY(m_f->exec(sql)); }
    // Reads the database rather than the controller's copy; result() blocks until the read has
    // finished.
    QList<StockItemTag> storedTags() const { return db()->getStockItemTags().result(); }
    // Sorted, so that a test can name the expected links without depending on the order in which
    // the rows come back.
    Ids links(qint64 stockId) const
    {
        Ids out;
        for (const StockTag &l : db()->getStockTagsByStockItemId(stockId).result())
            out << l.tagId;
        std::sort(out.begin(), out.end());
        return out;
    }
    Ids shown() const { return idsOf(m_c->showItems()->rows()); }
    // The quotes callback answers at once with an empty result, so no test depends on prices or a
    // network. Waiting for getDatas() means rows and tags are loaded when the test goes on.
    void open()
    {
        TabsController *tabs =
            m_f->openTabs([](const QStringList &) { return QtFuture::makeReadyFuture(HomestockController::Quotes()); });
        QVERIFY(tabs);
        m_c = tabs->homestockController();
        QVERIFY(waitForFuture(m_c->getDatas()));
    }
    // Opens the sheet for a stock and waits for its load, so the chips and the stored choice are
    // there when it returns. The result is null when the list cannot open a sheet for that id.
    TagseditController *sheet(qint64 stockId)
    {
        TagseditController *s = m_c->openTagSheet(stockId);
        if (s)
            waitForFuture(s->getData());
        return s;
    }
    // Deleting in the sheet asks first; button 1 of the dialog is the one that lets it go ahead.
    void confirmTopDialog()
    {
        const QList<int> ids = m_f->hud().dialogIds();
        QVERIFY(!ids.isEmpty());
        m_f->hud().pressButton(ids.last(), 1);
    }
    // Makes SQLite refuse each insert into the table while reads, updates and deletes on it still
    // work. The trigger has a fixed name so that a test can drop it to let inserts through again.
    void failInserts(const char *table)
    {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(table)));
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StockListFixture>(QStringList(std::begin(kStocks), std::end(kStocks)));
        QVERIFY(m_f->isReady());
    }
    void cleanup() { m_f.reset(); }

    // ---- the tag manager ----

    void reorderTable_data()
    {
        // "to" is a gap in the list as it stands before the move, from 0 above the first tag to 3
        // below the last. Taking the tag out shifts the later gaps up by one: 0 to 2 on A, B, C
        // removes A, and gap 2 becomes position 1, giving B, A, C. Gaps "from" and "from + 1" both
        // touch the tag itself and change nothing.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<Names>("order");
        QTest::newRow("first below the last") << 0 << 3 << Names{"B", "C", "A"};
        QTest::newRow("first below the second") << 0 << 2 << Names{"B", "A", "C"};
        QTest::newRow("drop on its own lower edge") << 0 << 1 << Names{"A", "B", "C"};
        QTest::newRow("last to the top") << 2 << 0 << Names{"C", "A", "B"};
        QTest::newRow("middle up") << 1 << 0 << Names{"B", "A", "C"};
        QTest::newRow("same place") << 1 << 1 << Names{"A", "B", "C"};
        // An index outside the list leaves the order alone, and the returned future still has to
        // finish.
        QTest::newRow("from out of range") << 3 << 0 << Names{"A", "B", "C"};
        QTest::newRow("to out of range") << 0 << 4 << Names{"A", "B", "C"};
    }
    void reorderTable()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(Names, order);
        open();
        QVERIFY(waitForFuture(m_c->reorderTag(from, to)));
        const QList<StockItemTag> stored = storedTags();
        QCOMPARE(namesOf(stored), order);
        QCOMPARE(namesOf(m_c->allTags()), order);
        // Each tag's sort order is its position.
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(stored.at(i).sortOrder, qint64(i));
    }

    void dropIndex_data()
    {
        // The result is a gap as reorderTag takes it. The expected values fit rounding to the
        // nearest row, adding one when moving down, and clamping to 0 to 3. From row 0, 0.6 rounds
        // to 1 and gives gap 2, below the second tag; 0.3 rounds to 0 and gives gap 1, the tag's
        // own lower edge, so the order stays.
        QTest::addColumn<int>("from");
        QTest::addColumn<qreal>("rows"); // the drag, in rows (down positive)
        QTest::addColumn<int>("drop");
        QTest::newRow("first dragged past the last") << 0 << 2.6 << 3;
        QTest::newRow("first nudged down") << 0 << 0.3 << 1;
        QTest::newRow("first onto the second") << 0 << 0.6 << 2;
        QTest::newRow("last to the top") << 2 << -2.0 << 0;
        QTest::newRow("last nudged up") << 2 << -0.3 << 2;
        QTest::newRow("not moved") << 1 << 0.0 << 1;
        QTest::newRow("above the list") << 0 << -1.5 << 0;
        QTest::newRow("below the list") << 1 << 5.0 << 3;
    }
    void dropIndex()
    {
        QFETCH(int, from);
        QFETCH(qreal, rows);
        QFETCH(int, drop);
        // The function takes the drag as a distance and the row height in the same unit: 0.6 rows
        // are 28.8 at a height of 48. The last argument is the number of tags.
        QCOMPARE(HomestockController::tagDropIndex(from, rows * 48, 48, 3), drop);
    }

    void createInManager_data()
    {
        // The manager trims the name before comparing and storing it, and drops a blank one
        // without a toast. The sheet's dialog has other rules, see sheetNameDialog_data.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Names>("tags");
        QTest::addColumn<bool>("toast");
        QTest::newRow("new name, last") << "长期" << Names{"A", "B", "C", "长期"} << false;
        QTest::newRow("blanks trimmed") << "  长期 " << Names{"A", "B", "C", "长期"} << false;
        QTest::newRow("name exists") << "B" << Names{"A", "B", "C"} << true;
        QTest::newRow("existing name with blanks") << " B  " << Names{"A", "B", "C"} << true;
        QTest::newRow("blank") << "   " << Names{"A", "B", "C"} << false;
    }
    void createInManager()
    {
        QFETCH(QString, typed);
        QFETCH(Names, tags);
        QFETCH(bool, toast);
        open();
        QVERIFY(waitForFuture(m_c->createNewTag(typed)));
        QCOMPARE(namesOf(storedTags()), tags);
        QCOMPARE(namesOf(m_c->allTags()), tags);
        // Visibility and text are checked together, so some other toast is not taken for the one
        // about an existing name.
        QCOMPARE(m_f->hud().toastVisible() && m_f->hud().toastText() == Langs::text(u"biaoqianmingyicunzai"), toast);
        // Four names mean that a tag was made. It goes to the end, at position 3 after 0, 1 and 2.
        if (tags.size() == 4)
            QCOMPARE(storedTags().last().sortOrder, 3);
    }

    void createTwiceAtOnce()
    {
        open();
        // Both calls start before either is waited for, so the second cannot rely on a tag list
        // already refreshed by the first. One N has to come out of it.
        const QFuture<void> first = m_c->createNewTag(QStringLiteral("N"));
        const QFuture<void> second = m_c->createNewTag(QStringLiteral("N"));
        QVERIFY(waitForFuture(first));
        QVERIFY(waitForFuture(second));
        QCOMPARE(namesOf(storedTags()), Names({"A", "B", "C", "N"}));
    }

    void renameInManager_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Names>("tags");
        QTest::addColumn<bool>("toast");
        QTest::newRow("new name") << "Long" << Names{"Long", "B", "C"} << false;
        // Keeping the same name is not a clash with itself, so no toast is expected.
        QTest::newRow("its own name") << "A" << Names{"A", "B", "C"} << false;
        QTest::newRow("another tag's name") << "B" << Names{"A", "B", "C"} << true;
    }
    void renameInManager()
    {
        QFETCH(QString, name);
        QFETCH(Names, tags);
        QFETCH(bool, toast);
        open();
        // A is the filter's tag: it keeps filtering under its new name and the cells show it.
        m_c->onTapTagTab(101);
        QVERIFY(waitForFuture(m_c->renameTag(101, name)));
        // Reloads from the database, so the checks below also cover what a later load makes of the
        // renamed tag.
        QVERIFY(waitForFuture(m_c->getDatas()));
        QCOMPARE(namesOf(storedTags()), tags);
        QCOMPARE(storedTags().first().sortOrder, 0);
        QCOMPARE(m_f->hud().toastVisible(), toast);
        // The filter goes by tag id, so the same two stocks stay shown, while the picked tag's
        // copy has to carry the new name.
        QCOMPARE(tagIdsOf(m_c->selectedTags()), Ids({101}));
        QCOMPARE(m_c->selectedTags().first().name, tags.first());
        QCOMPARE(shown(), Ids({1, 2}));
        QCOMPARE(namesOf(StockItemExt::tagList(*m_c->loadedRow(1))), Names({tags.first()}));
    }

    void moveKeepsFilter()
    {
        open();
        m_c->onTapTagTab(103);
        // Moves C from position 2 to the top. The filter holds its own copy of the tag, and the
        // sort order 0 checked below shows that the copy was refreshed and not left at 2.
        QVERIFY(waitForFuture(m_c->reorderTag(2, 0)));
        QVERIFY(waitForFuture(m_c->getDatas()));
        QCOMPARE(tagIdsOf(m_c->selectedTags()), Ids({103}));
        QCOMPARE(m_c->selectedTags().first().sortOrder, 0);
        QCOMPARE(shown(), Ids({3}));
        QVERIFY(!m_c->allTagLit());
    }

    void deletePickedTag()
    {
        open();
        // Picked tags widen the filter: a stock shows when it has at least one of them. A brings 1
        // and 2, C brings 3, so all three are listed.
        m_c->onTapSelTag(101);
        m_c->onTapSelTag(103);
        QVERIFY(waitForFuture(m_c->getDatas()));
        QCOMPARE(shown(), Ids({1, 2, 3}));
        // No reload follows, so by the time this future finishes the tag list, the filter and the
        // shown rows must already agree.
        QVERIFY(waitForFuture(m_c->deleteTag(101)));
        QCOMPARE(namesOf(m_c->allTags()), Names({"B", "C"}));
        QCOMPARE(tagIdsOf(m_c->selectedTags()), Ids({103}));
        QCOMPARE(shown(), Ids({3}));
        // The links stay in the file but no longer show.
        QCOMPARE(links(1), Ids({101}));
        QVERIFY(StockItemExt::tagList(*m_c->loadedRow(1)).isEmpty());
        // Deleting the last picked tag leaves no filter.
        QVERIFY(waitForFuture(m_c->deleteTag(103)));
        QVERIFY(!m_c->hasFilter());
        QCOMPARE(shown(), Ids({1, 2, 3}));
    }

    // ---- the stock tag sheet ----

    void sheetStoresChosenTags()
    {
        open();
        // A guarded pointer, since a successful save closes the sheet and the object is deleted
        // afterwards. It turns null by itself at that point.
        QPointer<TagseditController> s = sheet(2);
        QVERIFY(s);
        QVERIFY(m_f->registry().isRegistered<TagseditController>());
        QCOMPARE(tagIdsOf(s->selectedTags()), Ids({101, 102}));
        // Each tap toggles a tag. From A and B, the first takes B out and the second puts C in, so
        // 101 and 103 are to be stored.
        s->onTapSelTag(102);
        s->onTapSelTag(103);
        QCOMPARE(s->chips().at(2).toMap().value(QStringLiteral("selected")).toBool(), true);
        // A double tap stores once.
        const QFuture<bool> first = s->save();
        // Started while the first save is still running; it ends with false and must not write the
        // links again.
        const QFuture<bool> second = s->save();
        QVERIFY(waitForFuture(first));
        QVERIFY(first.result());
        QVERIFY(!second.result());
        QCOMPARE(links(2), Ids({101, 103}));
        // The list's cell shows them at once, and the sheet left the registry.
        QCOMPARE(namesOf(StockItemExt::tagList(*m_c->loadedRow(2))), Names({"A", "C"}));
        QVERIFY(!m_f->registry().isRegistered<TagseditController>());
        // The object may outlive the finished save for a moment, so this keeps the event loop
        // running until it is gone.
        QTRY_VERIFY(s.isNull());
    }

    // Closed while "queren" stores: the close waits, so the list's cell still shows the stored tags.
    void sheetCloseWhileStoringWaits()
    {
        open();
        QPointer<TagseditController> s = sheet(2);
        QVERIFY(s);
        s->onTapSelTag(101);
        // The worker is held, so the store is under way when the sheet is closed.
        QSemaphore gate;
        // Occupies the database worker until the gate opens, so work queued after it cannot start.
        // The job holds the gate by reference and has to be finished before this function returns,
        // which is why the release comes ahead of the checks.
        const QFuture<bool> held = AppDatabaseInternals::run<bool>(*db(), [&gate](DatabaseConnection &) {
            gate.acquire();
            return true;
        });
        const QFuture<bool> stored = s->save();
        s->close();
        // Kept in a variable because a check at this point could return early with the worker
        // still waiting.
        const bool closedAtOnce = s->isClosed();
        gate.release(); // before any check, so a failing one cannot leave the worker held
        QVERIFY(waitForFuture(held));
        QVERIFY(!closedAtOnce);
        QVERIFY(waitForFuture(stored));
        QVERIFY(stored.result());
        QCOMPARE(links(2), Ids({102}));
        QCOMPARE(namesOf(StockItemExt::tagList(*m_c->loadedRow(2))), Names({"B"}));
        QVERIFY(!m_f->registry().isRegistered<TagseditController>());
        QTRY_VERIFY(s.isNull());
    }

    void sheetCloseStoresNothing()
    {
        open();
        QPointer<TagseditController> s = sheet(1);
        QVERIFY(s);
        // This choice is only in the sheet and is lost on close, because links are written by
        // save(). The tag made in the name dialog below is written at once and so survives the
        // close.
        s->onTapSelTag(102);
        s->updateTag();
        s->setNameText(QStringLiteral("New"));
        QVERIFY(waitForFuture(s->updateTagToDb()));
        s->close();
        QCOMPARE(links(1), Ids({101}));
        QVERIFY(namesOf(storedTags()).contains(QStringLiteral("New")));
        QVERIFY(!m_f->registry().isRegistered<TagseditController>());
        QTRY_VERIFY(s.isNull());
    }

    void sheetNameDialog_data()
    {
        // Unlike the manager, the dialog neither trims nor refuses blanks, so " B " does not clash
        // with "B" and an empty name is stored. Tags are ordered by sort order and then id: a new
        // N with order 0 and a higher id than A lands between A (0) and B (1).
        QTest::addColumn<qint64>("item"); // -1: create
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Names>("tags");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("toast");
        // A made tag has sort order 0: among the first, by id.
        QTest::newRow("create") << qint64(-1) << "N" << Names{"A", "N", "B", "C"} << true << "";
        QTest::newRow("create with blanks, stored as typed") << qint64(-1) << " B " << Names{"A", " B ", "B", "C"}
                                                            << true << "";
        QTest::newRow("create an existing name") << qint64(-1) << "B" << Names{"A", "B", "C"} << false
                                                << "biaoqianmingyicunzai";
        QTest::newRow("create blank, stored as typed") << qint64(-1) << "  " << Names{"A", "  ", "B", "C"} << true << "";
        QTest::newRow("create empty") << qint64(-1) << "" << Names{"A", "", "B", "C"} << true << "";
        QTest::newRow("rename") << qint64(102) << "Z" << Names{"A", "Z", "C"} << true << "";
        // Counts as stored and closes the dialog, although nothing about the tag changes.
        QTest::newRow("rename to its own name") << qint64(102) << "B" << Names{"A", "B", "C"} << true << "";
        QTest::newRow("rename to an existing name") << qint64(102) << "C" << Names{"A", "B", "C"} << false
                                                   << "biaoqianmingyicunzai";
        QTest::newRow("rename to empty") << qint64(102) << "" << Names{"A", "", "C"} << true << "";
    }
    void sheetNameDialog()
    {
        QFETCH(qint64, item);
        QFETCH(QString, typed);
        QFETCH(Names, tags);
        QFETCH(bool, stored);
        QFETCH(QString, toast);
        open();
        TagseditController *s = sheet(2);
        QVERIFY(s);
        s->onTapSelTag(101); // a choice not stored is replaced by the stored links on reload
        s->updateTag(item);
        QVERIFY(s->dialogOpen());
        // Creating starts with an empty field, while renaming starts with the tag's present name.
        QCOMPARE(s->nameText(), item < 0 ? QString() : QStringLiteral("B"));
        QCOMPARE(s->dialogTitle(), Langs::text(item < 0 ? u"xingjianbiaoqian" : u"xugaibiaoqian"));
        s->setNameText(typed);
        const QFuture<bool> done = s->updateTagToDb();
        QVERIFY(waitForFuture(done));
        QCOMPARE(done.result(), stored);
        QVERIFY(waitForFuture(s->getData()));
        QCOMPARE(namesOf(storedTags()), tags);
        QCOMPARE(namesOf(s->allTags()), tags);
        // A stored name closes the dialog. A refused one leaves it open with the typed text, so
        // the user can correct it.
        QCOMPARE(s->dialogOpen(), !stored);
        if (!stored)
            QCOMPARE(s->nameText(), typed);
        QCOMPARE(m_f->hud().toastVisible() ? m_f->hud().toastText() : QString(),
                 toast.isEmpty() ? QString() : Langs::text(toast));
        QCOMPARE(tagIdsOf(s->selectedTags()), Ids({101, 102}));
        // Renaming B keeps its place: it still has sort order 1, unlike a newly made tag.
        if (item > 0)
            QCOMPARE(s->selectedTags().at(1).sortOrder, 1);
    }

    void sheetCreateTwiceAtOnce()
    {
        open();
        TagseditController *s = sheet(3);
        s->updateTag();
        s->setNameText(QStringLiteral("N"));
        const QFuture<bool> first = s->updateTagToDb();
        // The second confirm comes while the first is running and ends with false, so a double tap
        // makes one tag.
        const QFuture<bool> second = s->updateTagToDb();
        QVERIFY(waitForFuture(first));
        QVERIFY(first.result());
        QVERIFY(!second.result());
        QCOMPARE(namesOf(storedTags()).count(QStringLiteral("N")), 1);
    }

    void sheetDeleteTag()
    {
        open();
        TagseditController *s = sheet(2);
        // Menu entry 1 deletes and entry 0 edits. Deleting goes on after the dialog's button and
        // gives no future to wait for, hence the polling below.
        s->onTapOp(s->menuOptions().at(1), 102);
        QCOMPARE(m_f->hud().dialogCount(), 1);
        confirmTopDialog();
        QTRY_COMPARE(namesOf(s->allTags()), Names({"A", "C"}));
        QCOMPARE(namesOf(storedTags()), Names({"A", "C"}));
        // The deleted tag also leaves the sheet's choice, so a later save cannot link the stock to
        // it again.
        QCOMPARE(tagIdsOf(s->selectedTags()), Ids({101}));
        // "edit" opens the rename dialog of the tag.
        s->onTapOp(s->menuOptions().at(0), 103);
        QVERIFY(s->dialogOpen());
        QCOMPARE(s->dialogItemId(), qint64(103));
        QCOMPARE(s->nameText(), QStringLiteral("C"));
    }

    // A tag deleted in the sheet while it is the list's filter leaves the filter at once; one deleted in
    // the file behind the list's back leaves it at the next load. Either way the list shows every stock.
    void deletedTagLeavesTheFilter_data()
    {
        QTest::addColumn<bool>("inSheet");
        QTest::newRow("deleted in the sheet") << true;
        QTest::newRow("gone at the next load") << false;
    }
    void deletedTagLeavesTheFilter()
    {
        QFETCH(bool, inSheet);
        open();
        m_c->onTapTagTab(101);
        QCOMPARE(shown(), Ids({1, 2}));
        QVERIFY(!m_c->allTagLit());
        if (inSheet) {
            TagseditController *s = sheet(2);
            QVERIFY(s);
            s->onTapOp(s->menuOptions().at(1), 101);
            confirmTopDialog();
            QTRY_COMPARE(namesOf(s->allTags()), Names({"B", "C"}));
            // Polled separately because the list may follow the sheet a little later, and its
            // cells later still.
            QTRY_VERIFY(m_c->selectedTags().isEmpty());
            // The cells no longer show it.
            QTRY_COMPARE(namesOf(StockItemExt::tagList(*m_c->loadedRow(2))), Names({"B"}));
        } else {
            // Plain SQL goes round the controller, which learns of the missing tag only through
            // the load that follows.
            exec(QStringLiteral("DELETE FROM stock_item_tags WHERE id = 101"));
            QVERIFY(waitForFuture(m_c->getDatas()));
        }
        QVERIFY(m_c->selectedTags().isEmpty());
        QVERIFY(!m_c->hasFilter());
        QVERIFY(m_c->allTagLit());
        QCOMPARE(namesOf(m_c->allTags()), Names({"B", "C"}));
        QCOMPARE(shown(), Ids({1, 2, 3}));
        // One more load shows that the removed filter does not come back.
        QVERIFY(waitForFuture(m_c->getDatas()));
        QCOMPARE(shown(), Ids({1, 2, 3}));
    }

    void sheetFailedStoreStaysOpen()
    {
        open();
        TagseditController *s = sheet(1);
        // Set after the sheet has loaded, so that storing the links is what fails.
        failInserts("stock_tags");
        s->onTapSelTag(102);
        const QFuture<bool> done = s->save();
        QVERIFY(waitForFuture(done));
        QVERIFY(!done.result());
        QCOMPARE(m_f->hud().toastText(), Langs::text(u"fails"));
        QVERIFY(!s->isClosed());
        QVERIFY(m_f->registry().isRegistered<TagseditController>());
        // The old link is still there, so a failed save must not leave the stock with its links
        // half replaced.
        QCOMPARE(links(1), Ids({101}));
        QCOMPARE(namesOf(StockItemExt::tagList(*m_c->loadedRow(1))), Names({"A"}));
        // After the failure another tap may store.
        exec(QStringLiteral("DROP TRIGGER refuse"));
        // The sheet kept the choice of A and B through the failure, so the retry needs no new tap.
        QVERIFY(waitForFuture(s->save()));
        QCOMPARE(links(1), Ids({101, 102}));
    }

    void sheetFailedCreateStaysOpen()
    {
        open();
        TagseditController *s = sheet(1);
        failInserts("stock_item_tags");
        s->updateTag();
        s->setNameText(QStringLiteral("N"));
        // The refused insert ends in false with the dialog still open, and the general failure
        // toast appears in place of the one about an existing name.
        const QFuture<bool> done = s->updateTagToDb();
        QVERIFY(waitForFuture(done));
        QVERIFY(!done.result());
        QVERIFY(s->dialogOpen());
        QCOMPARE(m_f->hud().toastText(), Langs::text(u"fails"));
    }

    void answersAfterCloseDropped()
    {
        open();
        QPointer<TagseditController> s = m_c->openTagSheet(2);
        QVERIFY(s);
        QVERIFY(waitForFuture(s->getData()));
        // Made after the first load has finished, so it counts only signals from the work started
        // below.
        QSignalSpy changed(s.data(), &TagseditController::tagsChanged);
        // The worker is held, so the load and the create are on their way when the sheet closes.
        QSemaphore gate;
        const QFuture<bool> held = AppDatabaseInternals::run<bool>(*db(), [&gate](DatabaseConnection &) {
            gate.acquire();
            return true;
        });
        const QFuture<void> load = s->getData();
        s->updateTag();
        s->setNameText(QStringLiteral("N"));
        const QFuture<bool> create = s->updateTagToDb();
        // The load and the create are both queued behind the held job when the sheet closes.
        // Neither may signal a change afterwards, and the create must not leave its tag in the
        // database.
        s->close();
        const bool dialogOpen = s->dialogOpen();
        gate.release(); // before any check, so a failing one cannot leave the worker held
        QVERIFY(!dialogOpen);
        QVERIFY(waitForFuture(held));
        QVERIFY(waitForFuture(load));
        QVERIFY(waitForFuture(create));
        QCOMPARE(changed.count(), 0);
        // The dropped create may end without a result or with false. The tests run in this order
        // because result() may be called only on a future that has one.
        QVERIFY(!create.isValid() || !create.resultCount() || !create.result());
        QTRY_VERIFY(s.isNull());
        QCOMPARE(namesOf(storedTags()), Names({"A", "B", "C"}));
    }

    void sheetNotifiesEditorWhileItLives()
    {
        open();
        int heard = 0;
        auto editor = std::make_unique<QObject>();
        TagseditController *s = sheet(3);
        // The object given here bounds the life of the callback: it is called after a successful
        // save as long as that object exists. The save notifies even though no tag was changed.
        s->setEditor(editor.get(), [&heard] { ++heard; });
        QVERIFY(waitForFuture(s->save()));
        QCOMPARE(heard, 1);

        TagseditController *again = sheet(3);
        again->setEditor(editor.get(), [&heard] { ++heard; });
        // The editor goes before the save, so the second callback must stay silent and the count
        // remains 1.
        editor.reset();
        QVERIFY(waitForFuture(again->save()));
        QCOMPARE(heard, 1);
    }

    void openingAnotherSheetClosesTheFirst()
    {
        open();
        QPointer<TagseditController> first = sheet(1);
        TagseditController *second = sheet(2);
        // The first sheet may already be deleted or still be waiting for deletion, and both count
        // as closed. The registry has room for one sheet, which is now the second.
        QVERIFY(first.isNull() || first->isClosed());
        QCOMPARE(m_f->registry().find<TagseditController>(), second);
        // No stock has the id 99, so no sheet is made and the caller gets null.
        QCOMPARE(m_c->openTagSheet(99), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestStockTags)
#include "tst_stock_tags.moc"

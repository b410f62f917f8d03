// The notes list's controller on a fixture file: modes with the title search and the tag filter, the swipe
// actions of each mode, multi-select by id with the tab shell's bar and the batch delete, the data-source
// switch, the tag sheet's hand-over, the stored mode and the cell texts of the rows it loads.
#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/note_item_ext.h"
#include "common/event_bus.h"
#include "support/row_helpers.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Notes: shown in mode 0 as 3 (pinned), 2, 1, 6; collected 2 (and 5 in the bin); the bin holds 4 and 5.
// Tags X, Y, Z (201-203): 1 X; 2 X, Y; 3 Z; 4 X. Assets: 1 has two (id 11 is its first), 2 one without
// amounts, 3 one at a loss.
const char *kNotes = R"sql(
INSERT INTO note_items (id, title, content, op_top, op_collect, op_delete, created_at, update_at) VALUES
 (1, 'Alpha plan', '[{"insert":"buy the dip\n"}]', 0, 0, 0, 1704103200, 1000),
 (2, 'beta idea',  NULL,                          0, 1, 0, 1704189600, 3000),
 (3, ' Gamma',     '[{"insert":"pinned\n"}]',     1, 0, 0, 1704276000, 2000),
 (4, 'Delta',      '',                            0, 0, 1, 1704362400, 500),
 (5, 'Alpha bin',  NULL,                          0, 1, 1, 1704448800, 400),
 (6, '',           '[{"insert":"only a body\n"}]', 0, 0, 0, 1704535200, 100)
)sql";
const char *kNoteTags = R"sql(
INSERT INTO note_item_tags (id, name, sort_order) VALUES (201, 'X', 0), (202, 'Y', 1), (203, 'Z', 2)
)sql";
const char *kNoteTagLinks = R"sql(
INSERT INTO note_tags (note_id, tag_id) VALUES (1, 201), (2, 201), (2, 202), (3, 203), (4, 201)
)sql";
const char *kAssets = R"sql(
INSERT INTO note_assets (id, note_id, name, buy_amount, sell_amount) VALUES
 (12, 1, 'Second', '10', '5'), (11, 1, 'First', '100', '120'), (13, 2, 'Empty', '', NULL), (14, 3, 'Loss', '100', '80')
)sql";

using Ids = QList<qint64>;

} // namespace

class TestHomenoteController : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_f;
    TabsController *m_tabs = nullptr;
    HomenoteController *m_c = nullptr;

    std::shared_ptr<AppDatabase> db() const { return m_f->db(); }
    void exec(const QString &sql) { QVERIFY(m_f->exec(sql)); }

    void open()
    {
        m_tabs = m_f->openTabs([](const QStringList &) {
            return QtFuture::makeReadyFuture(HomestockController::Quotes(QList<StockTxModel>()));
        });
        QVERIFY(m_tabs);
        // The notes tab is shown: it is the one the shell resumes when a page over it closes.
        m_tabs->clickTab(1);
        m_c = m_tabs->homenoteController();
        QVERIFY(m_c);
        load();
    }
    void load() { QVERIFY(waitForFuture(m_c->getDatas())); }
    Ids shown() const { return idsOf(m_c->showItems()->rows()); }
    std::optional<NoteItem> stored(qint64 id) const { return db()->getNoteItem(id).result(); }
    QVariant role(qint64 id, int role) const
    {
        const HomenoteListModel *m = m_c->showItems();
        return m->data(m->index(m->indexOfId(id)), role);
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StockListFixture>(QStringList{QString::fromLatin1(kNotes), QString::fromLatin1(kNoteTags),
                                                             QString::fromLatin1(kNoteTagLinks),
                                                             QString::fromLatin1(kAssets)});
        QVERIFY(m_f->isReady());
    }
    void cleanup() { m_f.reset(); }

    void modeSearchTag_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("search");
        QTest::addColumn<Ids>("tags");
        QTest::addColumn<Ids>("ids");

        QTest::newRow("all: pinned first, then the newest edit") << 0 << "" << Ids{} << Ids{3, 2, 1, 6};
        QTest::newRow("collected, not in the bin") << 1 << "" << Ids{} << Ids{2};
        QTest::newRow("recycle bin") << 2 << "" << Ids{} << Ids{4, 5};
        QTest::newRow("title part") << 0 << "plan" << Ids{} << Ids{1};
        QTest::newRow("case as typed") << 0 << "Beta" << Ids{} << Ids{};
        QTest::newRow("small letters") << 0 << "beta" << Ids{} << Ids{2};
        QTest::newRow("leading space is searched") << 0 << " Alpha" << Ids{} << Ids{};
        QTest::newRow("leading space in the title") << 0 << " Gam" << Ids{} << Ids{3};
        QTest::newRow("blanks") << 0 << "  " << Ids{} << Ids{};
        QTest::newRow("the body is not searched") << 0 << "dip" << Ids{} << Ids{};
        QTest::newRow("search in the bin") << 2 << "Alpha" << Ids{} << Ids{5};
        QTest::newRow("tag X") << 0 << "" << Ids{201} << Ids{2, 1};
        QTest::newRow("tag X or Z") << 0 << "" << Ids{201, 203} << Ids{3, 2, 1};
        QTest::newRow("tag X in the bin") << 2 << "" << Ids{201} << Ids{4};
        QTest::newRow("tag Y in the bin") << 2 << "" << Ids{202} << Ids{};
        QTest::newRow("tag X and a search") << 0 << "beta" << Ids{201} << Ids{2};
        QTest::newRow("collected with tag Z") << 1 << "" << Ids{203} << Ids{};
    }
    void modeSearchTag()
    {
        QFETCH(int, mode);
        QFETCH(QString, search);
        QFETCH(Ids, tags);
        QFETCH(Ids, ids);

        open();
        m_c->changeSelectedOrderIndex(mode);
        QVERIFY(waitForFuture(m_c->clickFilterPop()));
        QVERIFY(m_c->tagPopupOpen());
        for (qint64 tag : tags)
            m_c->onTapSelTag(tag);
        // A tap on a tag closes the pop-up.
        QCOMPARE(m_c->tagPopupOpen(), tags.isEmpty());
        load();
        m_c->filterItems(search);
        QCOMPARE(shown(), ids);
        QCOMPARE(m_c->hasTagFilter(), !tags.isEmpty());
        // The mode is kept for the next start.
        QCOMPARE(YdCache::get<int>(CacheKeys::homenoteSelectedOrderIndexKey), std::optional<int>(mode));

        // Clearing the search and the filter shows the whole mode again.
        m_c->clickSearchClose();
        m_c->clickFilterClose();
        load();
        QCOMPARE(m_c->searchText(), QString());
        QVERIFY(m_c->selectedTags().isEmpty());
        QCOMPARE(shown(), idsOf(m_c->allItems()));
    }

    void tagPopupMarksByIdAndFollowsStoredTags()
    {
        open();
        QVERIFY(waitForFuture(m_c->clickFilterPop()));
        m_c->onTapSelTag(202);
        load();
        QCOMPARE(shown(), Ids({2}));
        // A tag renamed in the tag sheet keeps filtering, and the pop-up still marks it.
        exec(QStringLiteral("UPDATE note_item_tags SET name = 'Y renamed' WHERE id = 202"));
        QVERIFY(waitForFuture(m_c->clickFilterPop()));
        QCOMPARE(shown(), Ids({2}));
        QMap<qint64, QVariantMap> entries;
        for (const QVariant &e : m_c->allTagsForView())
            entries.insert(e.toMap().value("id").toLongLong(), e.toMap());
        QCOMPARE(entries.value(202).value("name").toString(), QStringLiteral("Y renamed"));
        QVERIFY(entries.value(202).value("selected").toBool());
        QVERIFY(!entries.value(201).value("selected").toBool());
        // A second tap on the tag takes it out of the filter.
        m_c->onTapSelTag(202);
        load();
        QCOMPARE(shown(), Ids({3, 2, 1, 6}));

        // A tag removed while selected drops out of the filter at the next load, rather than leaving the list
        // empty behind a filter the pop-up can no longer show.
        m_c->onTapSelTag(203);
        load();
        QCOMPARE(shown(), Ids({3}));
        exec(QStringLiteral("DELETE FROM note_item_tags WHERE id = 203"));
        load();
        QVERIFY(!m_c->hasTagFilter());
        QCOMPARE(shown(), Ids({3, 2, 1, 6}));
        // A tap on a tag that is not stored changes nothing.
        m_c->onTapSelTag(203);
        QVERIFY(!m_c->hasTagFilter());
    }

    void swipeActions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("flags"); // top, collect, delete of the stored row after; "gone" when deleted
        QTest::addColumn<Ids>("ids");

        QTest::newRow("pin") << 0 << qint64(1) << "top" << "100" << Ids{3, 1, 2, 6};
        QTest::newRow("unpin") << 0 << qint64(3) << "top" << "000" << Ids{2, 3, 1, 6};
        QTest::newRow("collect") << 0 << qint64(1) << "collect" << "010" << Ids{3, 2, 1, 6};
        QTest::newRow("uncollect in collected") << 1 << qint64(2) << "collect" << "000" << Ids{};
        QTest::newRow("delete moves to the bin") << 0 << qint64(1) << "delete" << "001" << Ids{3, 2, 6};
        QTest::newRow("delete from collected") << 1 << qint64(2) << "delete" << "011" << Ids{};
        QTest::newRow("restore") << 2 << qint64(5) << "restore" << "010" << Ids{4};
        QTest::newRow("delete in the bin is for good") << 2 << qint64(4) << "delete" << "gone" << Ids{5};
    }
    void swipeActions()
    {
        QFETCH(int, mode);
        QFETCH(qint64, id);
        QFETCH(QString, action);
        QFETCH(QString, flags);
        QFETCH(Ids, ids);

        open();
        m_c->changeSelectedOrderIndex(mode);
        load();
        QVERIFY(shown().contains(id));
        const std::optional<NoteItem> before = stored(id);
        // The pane offers the actions of the mode.
        QStringList kinds;
        for (const QVariant &a : role(id, HomenoteListModel::SwipeActionsRole).toList())
            kinds << a.toMap().value("kind").toString();
        QCOMPARE(kinds, mode == 2 ? QStringList({"restore", "delete"}) : QStringList({"top", "tags", "collect", "delete"}));
        QCOMPARE(role(id, HomenoteListModel::PaneFractionRole).toDouble(), mode == 2 ? 0.35 : 0.68);

        if (action == QLatin1String("top"))
            m_c->clickOpTop(id);
        else if (action == QLatin1String("collect"))
            m_c->clickOpCollect(id);
        else if (action == QLatin1String("delete"))
            m_c->clickOpDelete(id);
        else
            m_c->clickOpRestore(id);
        load();
        QCOMPARE(shown(), ids);
        const std::optional<NoteItem> row = stored(id);
        if (flags == QLatin1String("gone")) {
            QVERIFY(!row);
        } else {
            QVERIFY(row);
            QCOMPARE(QString("%1%2%3").arg(int(row->opTop)).arg(int(row->opCollect)).arg(int(row->opDelete)), flags);
            // Only the flags are written: the edit time stays.
            QCOMPARE(row->updateAt, before->updateAt);
        }
    }

    void tagActionAsksForTheSheet()
    {
        open();
        QSignalSpy sheets(m_c, &HomenoteController::tagSheetRequested);
        m_c->clickOpTags(2);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first().first().value<NoteItem>().id, qint64(2));
        // The sheet hands the new tags back: the row shows them, and the filter applies to them at once.
        QVERIFY(waitForFuture(m_c->clickFilterPop()));
        m_c->onTapSelTag(203);
        load();
        QCOMPARE(shown(), Ids({3}));
        NoteItem note = *m_c->loadedRow(6);
        NoteItemTag z;
        z.id = 203;
        z.name = QStringLiteral("Z");
        NoteItemExt::setTagList(note, {z});
        m_c->refreshItemTags(note);
        QCOMPARE(shown(), Ids({3, 6}));
        QCOMPARE(role(6, HomenoteListModel::TagNamesRole).toStringList(), QStringList({"Z"}));
        QVERIFY(role(6, HomenoteListModel::HasTagsRole).toBool());
    }

    void openingANote()
    {
        open();
        m_c->clickCell(2);
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/noteedit"));
        const NoteItem handed = m_f->navigator().currentArgument().value<NoteItem>();
        QCOMPARE(handed, *stored(2));
        // Coming back reloads: a title changed in the editor shows.
        exec(QStringLiteral("UPDATE note_items SET title = 'beta changed', update_at = 9000 WHERE id = 2"));
        QSignalSpy loads(m_c, &HomenoteController::loaded);
        m_f->navigator().back();
        // A read finished before its continuation is attached reports at once, inside the call.
        QTRY_VERIFY(!loads.isEmpty());
        QCOMPARE(shown(), Ids({3, 2, 1, 6}));
        QCOMPARE(role(2, HomenoteListModel::TitleRole).toString(), QStringLiteral("beta changed"));
    }

    void multiSelect()
    {
        open();
        QSignalSpy opMode(m_tabs, &TabsController::isOpModeChanged);
        m_c->longPressCell(1);
        QVERIFY(m_c->isOperate());
        QVERIFY(m_tabs->isOpMode());
        QCOMPARE(m_c->selectedIds(), Ids({1}));
        QVERIFY(role(1, HomenoteListModel::CheckVisibleRole).toBool());
        QVERIFY(role(1, HomenoteListModel::SelectedRole).toBool());
        // No swipe actions while multi-select is on, and their operations do nothing.
        QVERIFY(role(3, HomenoteListModel::SwipeActionsRole).toList().isEmpty());
        m_c->clickOpDelete(3);
        m_c->clickOpTop(3);
        load();
        QVERIFY(!stored(3)->opDelete);
        QVERIFY(stored(3)->opTop);
        // The mode menu is off too.
        m_c->changeSelectedOrderIndex(2);
        QCOMPARE(m_c->mode(), 0);

        // Select all after a long press: each shown row once; a tap then deselects.
        m_c->clickTabOpAllCheck();
        m_c->clickTabOpAllCheck();
        QCOMPARE(m_c->selectedIds(), Ids({1, 3, 2, 6}));
        m_c->clickCell(3);
        QCOMPARE(m_c->selectedIds(), Ids({1, 2, 6}));
        // A tap in multi-select mode does not open the note.
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/tabs"));

        // The tab shell's back ends it.
        m_tabs->clickOpTab(1);
        QVERIFY(!m_c->isOperate());
        QVERIFY(!m_tabs->isOpMode());
        QVERIFY(m_c->selectedIds().isEmpty());
        QVERIFY(!role(1, HomenoteListModel::SelectedRole).toBool());
        QVERIFY(opMode.size() >= 2);
    }

    // Ctrl+click picks or drops one row, Shift+click adds the shown rows from the row picked last; outside
    // multi-select mode either starts it. Shown in mode 0: 3 (pinned), 2, 1, 6.
    void clickWithModifiers_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Ids>("selected");
        QTest::newRow("ctrl starts multi-select") << QStringList{"ctrl 2"} << Ids{2};
        QTest::newRow("shift starts it with the row alone") << QStringList{"shift 1"} << Ids{1};
        QTest::newRow("ctrl adds, then drops") << QStringList{"long 3", "ctrl 6", "ctrl 3"} << Ids{6};
        QTest::newRow("shift runs down from the long press") << QStringList{"long 2", "shift 6"} << Ids{2, 1, 6};
        QTest::newRow("shift runs up from the last ctrl") << QStringList{"long 1", "ctrl 6", "shift 2"}
                                                          << Ids{1, 6, 2};
        QTest::newRow("a tap moves the start") << QStringList{"long 6", "tap 3", "shift 2"} << Ids{6, 3, 2};
        QTest::newRow("shift keeps rows already chosen") << QStringList{"long 3", "ctrl 1", "shift 6"}
                                                         << Ids{3, 1, 6};
        // The start is hidden by the search: only the row itself, never the hidden rows between.
        QTest::newRow("only shown rows") << QStringList{"long 3", "search Alpha", "shift 1"} << Ids{3, 1};
    }

    void clickWithModifiers()
    {
        QFETCH(QStringList, steps);
        QFETCH(Ids, selected);
        open();
        for (const QString &step : std::as_const(steps)) {
            const QString what = step.section(u' ', 0, 0);
            const QString arg = step.section(u' ', 1);
            if (what == u"long")
                m_c->longPressCell(arg.toLongLong());
            else if (what == u"tap")
                m_c->clickCell(arg.toLongLong());
            else if (what == u"search")
                m_c->filterItems(arg);
            else
                m_c->clickCellWith(arg.toLongLong(), what == u"shift");
        }
        QVERIFY(m_c->isOperate());
        QCOMPARE(m_c->selectedIds(), selected);
        // Nothing was opened on the way.
        QCOMPARE(m_f->navigator().currentRoute(), QStringLiteral("/tabs"));
    }

    void batchDelete_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Ids>("select");
        QTest::addColumn<Ids>("inBin");   // ids in the recycle bin after
        QTest::addColumn<Ids>("stored");  // every stored id after
        QTest::newRow("all notes to the bin") << 0 << Ids{1, 6} << Ids{1, 4, 5, 6} << Ids{1, 2, 3, 4, 5, 6};
        QTest::newRow("collected to the bin") << 1 << Ids{2} << Ids{2, 4, 5} << Ids{1, 2, 3, 4, 5, 6};
        QTest::newRow("the bin deletes for good") << 2 << Ids{5, 4} << Ids{} << Ids{1, 2, 3, 6};
    }
    void batchDelete()
    {
        QFETCH(int, mode);
        QFETCH(Ids, select);
        QFETCH(Ids, inBin);
        QFETCH(Ids, stored);

        open();
        m_c->changeSelectedOrderIndex(mode);
        load();
        m_c->longPressCell(select.first());
        for (qint64 id : select.mid(1))
            m_c->clickCell(id);
        // The shell's centre button is the batch delete in multi-select mode.
        m_tabs->pushCreatePage();
        QVERIFY(!m_c->isOperate());
        QVERIFY(!m_tabs->isOpMode());
        load();
        Ids all = idsOf(db()->select(db()->noteItems).result());
        std::sort(all.begin(), all.end());
        QCOMPARE(all, stored);
        QCOMPARE(idsOf(db()->getNoteItemsOnHomeWithDelete().result()), inBin);
    }

    void batchWritesTheRowsAsLoadedNow()
    {
        open();
        m_c->longPressCell(1);
        m_c->clickCell(3);
        // The editor collects note 1 and another page deletes note 3 meanwhile; the list reloads.
        exec(QStringLiteral("UPDATE note_items SET op_collect = 1, title = 'Alpha edited' WHERE id = 1"));
        exec(QStringLiteral("UPDATE note_items SET op_delete = 1 WHERE id = 3"));
        load();
        QCOMPARE(m_c->selectedIds(), Ids({1}));
        m_c->clickTabOpBatchDelete();
        load();
        const NoteItem row = *stored(1);
        QVERIFY(row.opDelete);
        QVERIFY(row.opCollect);
        QCOMPARE(row.title, QStringLiteral("Alpha edited"));
    }

    void dataSourceSwitchEndsMultiSelect()
    {
        open();
        m_c->changeSelectedOrderIndex(2);
        load();
        m_c->longPressCell(4);
        const QString other = AppPaths::current().documents() + QStringLiteral("/pelomar_other.db");
        {
            AppDatabase second(other);
            second.customStatement(QStringLiteral("INSERT INTO note_items (id, title, op_delete) VALUES "
                                                  "(4, 'Other bin', 1), (7, 'Other', 0)"))
                .waitForFinished();
        }
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("other"));
        QVERIFY(waitForFuture(m_f->manager().switchDatabase(other)));
        QSignalSpy loads(m_c, &HomenoteController::loaded);
        eventBus().fire(EventNames::eventBusDbChanged);
        QVERIFY(!m_c->isOperate());
        QVERIFY(!m_tabs->isOpMode());
        QVERIFY(m_c->selectedIds().isEmpty());
        QTRY_VERIFY(!loads.isEmpty());
        // The new file in the same mode.
        QCOMPARE(m_c->mode(), 2);
        QCOMPARE(shown(), Ids({4}));
        QCOMPARE(role(4, HomenoteListModel::TitleRole).toString(), QStringLiteral("Other bin"));
        // A batch delete now has nothing to delete for good in the new file.
        m_c->clickTabOpBatchDelete();
        load();
        QCOMPARE(shown(), Ids({4}));
    }

    void dataSourceSwitchEndsTheTagFilter()
    {
        open();
        m_c->onTapSelTag(202);
        load();
        QCOMPARE(shown(), Ids({2}));
        // The new file has a tag with the same id under another name, and notes with and without it.
        const QString other = AppPaths::current().documents() + QStringLiteral("/pelomar_other.db");
        {
            AppDatabase second(other);
            second.customStatement(QStringLiteral("INSERT INTO note_items (id, title, op_delete) VALUES "
                                                  "(7, 'Tagged', 0), (8, 'Untagged', 0)"))
                .waitForFinished();
            second.customStatement(QStringLiteral("INSERT INTO note_item_tags (id, name, sort_order) VALUES "
                                                  "(202, 'Bonds', 0)"))
                .waitForFinished();
            second.customStatement(QStringLiteral("INSERT INTO note_tags (note_id, tag_id) VALUES (7, 202)"))
                .waitForFinished();
        }
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("other"));
        QVERIFY(waitForFuture(m_f->manager().switchDatabase(other)));
        QSignalSpy loads(m_c, &HomenoteController::loaded);
        eventBus().fire(EventNames::eventBusDbChanged);
        QTRY_VERIFY(!loads.isEmpty());
        // A tag of the old file never filters the new one by its id.
        QVERIFY(!m_c->hasTagFilter());
        QCOMPARE(shown().size(), 2);
        QVERIFY(shown().contains(8));
        QVERIFY(waitForFuture(m_c->clickFilterPop()));
        const QVariantList tags = m_c->allTagsForView();
        QVERIFY(!tags.isEmpty());
        for (const QVariant &tag : tags)
            QVERIFY(!tag.toMap().value(QStringLiteral("selected")).toBool());
    }

    void storedMode_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("mode");
        QTest::newRow("none") << QVariant() << 0;
        QTest::newRow("collected") << QVariant(1) << 1;
        QTest::newRow("above the range") << QVariant(5) << 2;
        QTest::newRow("below the range") << QVariant(-1) << 0;
        QTest::newRow("a text") << QVariant(QStringLiteral("2")) << 0;
        QTest::newRow("a list") << QVariant(QVariantList{1}) << 0;
    }
    void storedMode()
    {
        QFETCH(QVariant, value);
        QFETCH(int, mode);
        if (value.isValid())
            YdCache::set(CacheKeys::homenoteSelectedOrderIndexKey, value);
        open();
        QCOMPARE(m_c->mode(), mode);
        QCOMPARE(m_c->modeLabels().size(), 3);
        QCOMPARE(shown(), idsOf(m_c->allItems()));
    }

    void cellTexts_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("asset"); // name, buy, sell, rate; empty: no asset line
        QTest::addColumn<QString>("rateColor"); // red, green or normal
        QTest::addColumn<QStringList>("tags");

        QTest::newRow("two assets: the lowest id") << qint64(1) << "Alpha plan" << "buy the dip" << "2024-01-01"
                                                   << QStringList{"First", "100", "120", "+20.0%"} << "red"
                                                   << QStringList{"X"};
        QTest::newRow("asset without amounts") << qint64(2) << "beta idea" << "" << "2024-01-02"
                                               << QStringList{"Empty", "-", "-", "-"} << "normal"
                                               << QStringList{"X", "Y"};
        QTest::newRow("asset at a loss") << qint64(3) << " Gamma" << "pinned" << "2024-01-03"
                                         << QStringList{"Loss", "100", "80", "-20.0%"} << "green" << QStringList{"Z"};
        QTest::newRow("no title, no asset, no tags") << qint64(6) << "" << "only a body" << "2024-01-06"
                                                     << QStringList{} << "normal" << QStringList{};
    }
    void cellTexts()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, preview);
        QFETCH(QString, date);
        QFETCH(QStringList, asset);
        QFETCH(QString, rateColor);
        QFETCH(QStringList, tags);

        open();
        QAbstractItemModelTester tester(m_c->showItems(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(role(id, HomenoteListModel::TitleRole).toString(), title);
        QCOMPARE(role(id, HomenoteListModel::PreviewRole).toString(), preview);
        QCOMPARE(role(id, HomenoteListModel::DateTextRole).toString(), date);
        QCOMPARE(role(id, HomenoteListModel::HasAssetRole).toBool(), !asset.isEmpty());
        if (!asset.isEmpty()) {
            QCOMPARE(QStringList({role(id, HomenoteListModel::AssetNameRole).toString(),
                                  role(id, HomenoteListModel::AssetBuyTextRole).toString(),
                                  role(id, HomenoteListModel::AssetSellTextRole).toString(),
                                  role(id, HomenoteListModel::AssetRateTextRole).toString()}),
                     asset);
        }
        const QColor color = role(id, HomenoteListModel::AssetRateColorRole).value<QColor>();
        const QColor expected = rateColor == QLatin1String("red")     ? HomenoteListModel::red
                                : rateColor == QLatin1String("green") ? HomenoteListModel::green
                                                                      : m_c->showItems()->context().onSurface;
        QCOMPARE(color, expected);
        QCOMPARE(role(id, HomenoteListModel::TagNamesRole).toStringList(), tags);
        QCOMPARE(role(id, HomenoteListModel::PinnedRole).toBool(), id == 3);
        QCOMPARE(role(id, HomenoteListModel::CollectedRole).toBool(), id == 2);
    }
};

QTEST_MAIN(TestHomenoteController)
#include "tst_homenote_controller.moc"

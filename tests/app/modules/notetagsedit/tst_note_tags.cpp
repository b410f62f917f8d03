// The note tag sheet on a fixture file: chips from the stored links, the name dialog (create, rename, names
// that exist, blank names), deleting a picked tag, closing without storing, refused writes, and the note
// editor told through the registry.
#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/noteedit/controllers/noteedit_controller.h"
#include "app/modules/notetagsedit/controllers/notetagsedit_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/note_item_ext.h"
#include "common/langs/langs.h"
#include "common/database/database_connection.h"
#include "support/app_database_internals.h"
#include "support/row_helpers.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <memory>

namespace {

using Ids = QList<qint64>;
using Names = QStringList;

// The statements run in this order for every test. Tags already in the table are deleted first, so
// the name lists in the tests are exact. Note 1 starts with A (201) and C (203), B (202) stays
// free to be picked, and note 2 has no links and NULL content.
const char *const kRows[] = {
    "INSERT INTO stock_items (id, market_type, name, code) VALUES (1, 'sh', 'S1', 'sh600001'), "
    "(2, 'sh', 'S2', 'sh600002'), (3, 'sh', 'S3', 'sh600003')",
    "DELETE FROM note_item_tags",
    "INSERT INTO note_item_tags (id, name, sort_order) VALUES (201, 'A', 0), (202, 'B', 0), (203, 'C', 0)",
    "INSERT INTO note_items (id, title, content) VALUES (1, 'one', '[{\"insert\":\"x\\n\"}]'), (2, 'two', NULL)",
    "INSERT INTO note_tags (note_id, tag_id) VALUES (1, 201), (1, 203)",
};

// Keeps the order of the list it is given, so a comparison checks the order of the tags as well as
// their names.
Names namesOf(const QList<NoteItemTag> &tags)
{
    Names out;
    for (const NoteItemTag &t : tags)
        out << t.name;
    return out;
}

// Keeps the order too. After a pick the ids read 201, 203, 202, because a newly picked tag goes to
// the end.
Ids idsOf(const QList<NoteItemTag> &tags)
{
    Ids out;
    for (const NoteItemTag &t : tags)
        out << t.id;
    return out;
}

} // namespace

// Each test, and each data row, runs on its own fixture, made in init() and dropped in cleanup().
// A test opens the sheet with sheet(), taps and saves through the controller, then reads the
// database again through links(), storedNames() and note(), so what was stored is checked apart
// from what the sheet holds in memory.
class TestNoteTags : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_f;

    std::shared_ptr<AppDatabase> db() const { return m_f->db(); }
    // On a refused statement the check fails with the SQL as its message. The macro returns from
    // this helper, not from the test that called it.
    void exec(const QString &sql) { QVERIFY2(m_f->exec(sql), qPrintable(sql)); }
    // result() blocks until the query has finished, so no separate wait is needed here or in the
    // two readers below.
    Names storedNames() const { return namesOf(db()->getNoteItemTags().result()); }
    // The ids come back sorted, so tests can compare links without depending on the order in which
    // they were stored.
    Ids links(qint64 noteId) const
    {
        Ids out;
        for (const NoteTag &l : db()->getNoteTagsByNoteItemId(noteId).result())
            out << l.tagId;
        std::sort(out.begin(), out.end());
        return out;
    }
    // A toast that is not visible counts as no toast, and the empty string returned then compares
    // equal to an empty expected text.
    QString toast() const { return m_f->hud().toastVisible() ? m_f->hud().toastText() : QString(); }
    // The result is dereferenced unchecked, so the id must be one that kRows inserts. Every call
    // reads the row again, which is how the tests see a tag list that was stored after the sheet
    // opened.
    NoteItem note(qint64 id) const { return *db()->getNoteItem(id).result(); }
    // Waits for the load, so the tags and the stored picks are there when the test begins to tap.
    // Returns null when no sheet could be shown.
    NoteTagseditController *sheet(qint64 noteId)
    {
        NoteTagseditController *s = NoteTagseditController::show(m_f->registry(), note(noteId));
        if (s)
            waitForFuture(s->getData());
        return s;
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StockListFixture>(QStringList());
        QVERIFY(m_f->isReady());
        for (const char *sql : kRows)
            exec(QString::fromUtf8(sql));
    }
    void cleanup() { m_f.reset(); }

    void opensWithStoredLinks()
    {
        NoteTagseditController *s = sheet(1);
        QVERIFY(s);
        QCOMPARE(namesOf(s->allTags()), Names({"A", "B", "C"}));
        // The picks come from the two stored links of note 1. B is offered among all the tags but
        // is not picked.
        QCOMPARE(idsOf(s->selectedTags()), Ids({201, 203}));
        QVERIFY(m_f->registry().isRegistered<NoteTagseditController>());
    }

    // Storing the picks: the links, the note's tag list (every copy of the note sees it), the open
    // editor told through the registry, and the sheet gone.
    void storeTellsTheEditor()
    {
        m_f->navigator().offAllNamed(QStringLiteral("/tabs"));
        // The note travels as the route argument, and the controller of the page just opened is
        // then the navigator's current one.
        m_f->navigator().toNamed(QStringLiteral("/noteedit"), QVariant::fromValue(note(1)));
        auto *editor = qobject_cast<NoteeditController *>(m_f->navigator().currentController());
        QVERIFY(editor);
        QVERIFY(waitForFuture(editor->refreshTags()));
        QCOMPARE(editor->tagNames(), QString("A · C"));

        // A QPointer, because the sheet deletes itself after storing and the last check waits for
        // the pointer to turn null.
        QPointer<NoteTagseditController> s = editor->openTagSheet();
        QVERIFY(s);
        QVERIFY(waitForFuture(s->getData()));
        // A tap toggles. The picks go from 201, 203 to 201 alone, and the next tap makes them 201,
        // 202.
        s->onTapSelTag(203);
        s->onTapSelTag(202);
        const QFuture<bool> first = s->save();
        // Called before the first save has been waited for, like a double tap. It must end with
        // false, while the first one stores the links.
        const QFuture<bool> second = s->save();
        QVERIFY(waitForFuture(first));
        QVERIFY(first.result());
        QVERIFY(!second.result());
        QCOMPARE(links(1), Ids({201, 202}));
        // The note is read from the database again, so this checks the tag list kept with the note
        // and not the link rows compared above.
        QCOMPARE(namesOf(NoteItemExt::tagList(note(1))), Names({"A", "B"}));
        // The editor takes up the change some time after the save ends, so the check repeats while
        // events are handled.
        QTRY_COMPARE(editor->tagNames(), QString("A · B"));
        QVERIFY(!m_f->registry().isRegistered<NoteTagseditController>());
        QTRY_VERIFY(s.isNull());
    }

    // Closed while "queren" stores (the cross, Escape, a tap beside it): the close waits, so the stored
    // tags still reach the note's tag list and the open editor.
    void closeWhileStoringWaits()
    {
        m_f->navigator().offAllNamed(QStringLiteral("/tabs"));
        m_f->navigator().toNamed(QStringLiteral("/noteedit"), QVariant::fromValue(note(1)));
        auto *editor = qobject_cast<NoteeditController *>(m_f->navigator().currentController());
        QVERIFY(editor);
        QVERIFY(waitForFuture(editor->refreshTags()));
        QPointer<NoteTagseditController> s = editor->openTagSheet();
        QVERIFY(waitForFuture(s->getData()));
        s->onTapSelTag(202);
        // The worker is held, so the store is under way when the sheet is closed.
        QSemaphore gate;
        // The job holds gate by reference, so it has to end before this function returns. The
        // release and the wait for held below see to that.
        const QFuture<bool> held = AppDatabaseInternals::run<bool>(*db(), [&gate](DatabaseConnection &) {
            gate.acquire();
            return true;
        });
        const QFuture<bool> stored = s->save();
        // The state is copied right after close(), while the store cannot have run yet. Read after
        // the release, it would no longer show whether the close had waited.
        s->close();
        const bool closedAtOnce = s->isClosed();
        gate.release(); // before any check, so a failing one cannot leave the worker held
        QVERIFY(waitForFuture(held));
        QVERIFY(!closedAtOnce);
        QVERIFY(waitForFuture(stored));
        QVERIFY(stored.result());
        QCOMPARE(links(1), Ids({201, 202, 203}));
        // Sorted, because this test is about B arriving and not about the order of the names.
        Names names = namesOf(NoteItemExt::tagList(note(1)));
        names.sort();
        QCOMPARE(names, Names({"A", "B", "C"}));
        QTRY_VERIFY(editor->tagNames().contains(QStringLiteral("B")));
        QVERIFY(!m_f->registry().isRegistered<NoteTagseditController>());
        QTRY_VERIFY(s.isNull());
    }

    // A tag deleted in the sheet leaves the notes list's filter at once, and the list's rows stop showing it.
    void deletedTagLeavesTheList()
    {
        // The quotes are answered at once with an empty list, so opening the tabs needs no quote
        // service.
        TabsController *tabs = m_f->openTabs([](const QStringList &) {
            return QtFuture::makeReadyFuture(HomestockController::Quotes(QList<StockTxModel>()));
        });
        QVERIFY(tabs);
        tabs->clickTab(1);
        HomenoteController *list = tabs->homenoteController();
        QVERIFY(list);
        QVERIFY(waitForFuture(list->getDatas()));
        QVERIFY(waitForFuture(list->clickFilterPop()));
        // Only note 1 carries C, so the filter leaves that one row. This is the state the deletion
        // has to undo.
        list->onTapSelTag(203);
        list->closeTagPopup();
        QTRY_COMPARE(idsOf(list->showItems()->rows()), Ids({1}));

        NoteTagseditController *s = list->openTagSheet(QVariant::fromValue(note(1)));
        QVERIFY(s);
        QVERIFY(waitForFuture(s->getData()));
        // The second menu entry deletes the tag, but only after a dialog, whose button 1 confirms
        // it.
        s->onTapOp(s->menuOptions().at(1), 203);
        m_f->hud().pressButton(m_f->hud().dialogIds().last(), 1);
        QTRY_COMPARE(namesOf(s->allTags()), Names({"A", "B"}));
        QTRY_VERIFY(list->selectedTags().isEmpty());
        // With its only tag gone the filter is empty, so note 2 shows again. The ids are sorted
        // because the row order does not matter here.
        Ids shown = idsOf(list->showItems()->rows());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, Ids({1, 2}));
        const auto row = std::find_if(list->allItems().cbegin(), list->allItems().cend(),
                                      [](const NoteItem &n) { return n.id == 1; });
        QVERIFY(row != list->allItems().cend());
        // The list's own copy of note 1 had A and C. It must have lost C without the test loading
        // the list again.
        QCOMPARE(namesOf(NoteItemExt::tagList(*row)), Names({"A"}));
    }

    // The pick of B lives in the sheet alone until save(), so closing leaves the two stored links
    // as they were.
    void closeStoresNothing()
    {
        QPointer<NoteTagseditController> s = sheet(1);
        s->onTapSelTag(202);
        s->close();
        QCOMPARE(links(1), Ids({201, 203}));
        QVERIFY(!m_f->registry().isRegistered<NoteTagseditController>());
        QTRY_VERIFY(s.isNull());
    }

    void nameDialog_data()
    {
        // The tags column is the whole stored list after the attempt, in order: a created tag
        // comes last and a renamed one keeps its place. A refused row expects A, B, C unchanged.
        QTest::addColumn<qint64>("item"); // -1: create
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Names>("tags");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("toast");
        QTest::newRow("create") << qint64(-1) << "D" << Names{"A", "B", "C", "D"} << true << "";
        QTest::newRow("create with a leading space") << qint64(-1) << " A" << Names{"A", "B", "C", " A"} << true
                                                    << "";
        QTest::newRow("create an empty name") << qint64(-1) << "" << Names{"A", "B", "C", ""} << true << "";
        QTest::newRow("create an existing name") << qint64(-1) << "B" << Names{"A", "B", "C"} << false
                                                << "biaoqianmingyicunzai";
        QTest::newRow("names differ in case") << qint64(-1) << "b" << Names{"A", "B", "C", "b"} << true << "";
        QTest::newRow("rename") << qint64(201) << "Z" << Names{"Z", "B", "C"} << true << "";
        // The tag being renamed does not count as a clash with itself, so confirming the dialog
        // unchanged succeeds.
        QTest::newRow("rename to its own name") << qint64(201) << "A" << Names{"A", "B", "C"} << true << "";
        QTest::newRow("rename to an existing name") << qint64(201) << "B" << Names{"A", "B", "C"} << false
                                                   << "biaoqianmingyicunzai";
    }
    void nameDialog()
    {
        QFETCH(qint64, item);
        QFETCH(QString, typed);
        QFETCH(Names, tags);
        QFETCH(bool, stored);
        QFETCH(QString, toast);
        NoteTagseditController *s = sheet(1);
        QVERIFY(s);
        s->onTapSelTag(202); // not stored: gone when the sheet loads again
        s->updateTag(item);
        // Every rename row uses tag 201, so the dialog must start with its name A. For creating it
        // starts blank.
        QCOMPARE(s->nameText(), item < 0 ? QString() : QStringLiteral("A"));
        QCOMPARE(s->dialogTitle(), Langs::text(item < 0 ? u"xingjianbiaoqian" : u"xugaibiaoqian"));
        s->setNameText(typed);
        const QFuture<bool> done = s->updateTagToDb();
        QVERIFY(waitForFuture(done));
        QCOMPARE(done.result(), stored);
        QVERIFY(waitForFuture(s->getData()));
        QCOMPARE(storedNames(), tags);
        QCOMPARE(namesOf(s->allTags()), tags);
        // Success closes the dialog. A refusal leaves it open with the typed text, so the user can
        // correct it.
        QCOMPARE(s->dialogOpen(), !stored);
        if (!stored)
            QCOMPARE(s->nameText(), typed);
        // The fetched variable toast hides the method of the same name, hence the this->.
        QCOMPARE(this->toast(), toast.isEmpty() ? QString() : Langs::text(toast));
        QCOMPARE(idsOf(s->selectedTags()), Ids({201, 203}));
    }

    // The dialog starts blank and nothing is typed, so both rounds try to create an empty name.
    // The first is stored, and the second is refused as a name that exists.
    void secondEmptyNameRefused()
    {
        NoteTagseditController *s = sheet(2);
        for (int round = 0; round < 2; ++round) {
            s->updateTag();
            const QFuture<bool> done = s->updateTagToDb();
            QVERIFY(waitForFuture(done));
            QCOMPARE(done.result(), round == 0);
        }
        QCOMPARE(toast(), Langs::text(u"biaoqianmingyicunzai"));
        QCOMPARE(storedNames().count(QString()), 1);
    }

    void deletePickedTag()
    {
        NoteTagseditController *s = sheet(1);
        s->onTapOp(s->menuOptions().at(1), 203);
        const QList<int> ids = m_f->hud().dialogIds();
        QCOMPARE(ids.size(), 1);
        m_f->hud().pressButton(ids.last(), 1);
        QTRY_COMPARE(namesOf(s->allTags()), Names({"A", "B"}));
        // The deleted tag also leaves the picks, so the save below stores 201 and 202 and does not
        // bring back a link to 203.
        QCOMPARE(idsOf(s->selectedTags()), Ids({201}));
        s->onTapSelTag(202);
        QVERIFY(waitForFuture(s->save()));
        QCOMPARE(links(1), Ids({201, 202}));
        QCOMPARE(namesOf(NoteItemExt::tagList(note(1))), Names({"A", "B"}));
    }

    void refusedStoreKeepsTheSheet()
    {
        NoteTagseditController *s = sheet(1);
        // The trigger aborts every insert into the link table. The old links must still be there
        // afterwards, so a failed store may not leave them half replaced.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON note_tags BEGIN SELECT RAISE(ABORT, 'refused'); END");
        s->onTapSelTag(202);
        const QFuture<bool> done = s->save();
        QVERIFY(waitForFuture(done));
        QVERIFY(!done.result());
        QCOMPARE(toast(), Langs::text(u"fails"));
        QVERIFY(!s->isClosed());
        QCOMPARE(idsOf(s->selectedTags()), Ids({201, 203, 202}));
        QCOMPARE(links(1), Ids({201, 203}));
        exec("DROP TRIGGER refuse");
        // Once inserts work again, the same sheet saves the picks it kept, with no new tap.
        QVERIFY(waitForFuture(s->save()));
        QCOMPARE(links(1), Ids({201, 202, 203}));
    }

    void refusedCreateKeepsTheDialog()
    {
        NoteTagseditController *s = sheet(1);
        // Here the tag table refuses the insert, so the name is new and the failure is the
        // database's. The toast is the general one, not the one for an existing name.
        exec("CREATE TRIGGER refuse BEFORE INSERT ON note_item_tags BEGIN SELECT RAISE(ABORT, 'refused'); END");
        s->updateTag();
        s->setNameText("D");
        const QFuture<bool> done = s->updateTagToDb();
        QVERIFY(waitForFuture(done));
        QVERIFY(!done.result());
        QVERIFY(s->dialogOpen());
        QCOMPARE(s->nameText(), QString("D"));
        QCOMPARE(toast(), Langs::text(u"fails"));
    }

    // The note itself comes from the fixture. Only the registry handed to show() is empty, so the
    // missing database is what makes it return null.
    void noDatabaseNoSheet()
    {
        Registry empty;
        QCOMPARE(NoteTagseditController::show(empty, note(1)), nullptr);
    }
};

// Supplies main() for this test program. The moc output is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestNoteTags)
#include "tst_note_tags.moc"

// The notes list's model: rows replaced by id keep the cells of the rows that stay (checked by
// QAbstractItemModelTester), the preview text of a body, the first asset line and the selection.
#include "app/modules/homenote/controllers/homenote_list_model.h"
#include "common/database/extra_state.h"
#include "common/database/note_item_ext.h"
#include "support/row_helpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

using Ids = QList<qint64>;

// Fields not passed keep NoteItem's defaults, and content left out stays an empty optional, which
// is a different case from a present but empty string.
NoteItem note(qint64 id, const QString &title = QStringLiteral("N"), const std::optional<QString> &content = {})
{
    NoteItem n;
    n.id = id;
    n.title = title;
    n.content = content;
    return n;
}

// Each title is derived from its id, so replacingRows() can work out the expected text of a row
// from the id alone.
QList<NoteItem> notes(const Ids &ids)
{
    QList<NoteItem> out;
    for (qint64 id : ids)
        out << note(id, QStringLiteral("N%1").arg(id));
    return out;
}

// A stored document of the given operations (the text between the brackets of its list).
std::optional<QString> doc(const QString &ops)
{
    return QLatin1Char('[') + ops + QLatin1Char(']');
}

} // namespace

class TestHomenoteListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after every test function and every data row. The extras set through
    // NoteItemExt are shared state outside a single test, so they are dropped before the next one
    // runs.
    void cleanup() { ItemExtras::clear(); }

    // The removes and inserts columns count signals, one for each run of neighbouring rows, not
    // the rows themselves.
    void replacingRows_data()
    {
        QTest::addColumn<Ids>("before");
        QTest::addColumn<Ids>("after");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<bool>("reset");

        QTest::newRow("same rows") << Ids{1, 2, 3} << Ids{1, 2, 3} << 0 << 0 << false;
        QTest::newRow("one swiped away") << Ids{1, 2, 3} << Ids{1, 3} << 1 << 0 << false;
        // Rows 2 and 3 go as one range and row 5 as another: three rows, two signals.
        QTest::newRow("two ranges go") << Ids{1, 2, 3, 4, 5} << Ids{1, 4} << 2 << 0 << false;
        // Rows 1, 3 and 5 each fill a separate gap around 2 and 4, hence three insertions.
        QTest::newRow("restored around the rest") << Ids{2, 4} << Ids{1, 2, 3, 4, 5} << 0 << 3 << false;
        QTest::newRow("from empty") << Ids{} << Ids{1, 2} << 0 << 1 << false;
        QTest::newRow("to empty") << Ids{1, 2} << Ids{} << 1 << 0 << false;
        // Row 3 now stands before 1 and 2. Removing and inserting other rows cannot change the
        // order of rows that stay, so a reset is expected and the two counts are not compared.
        QTest::newRow("a pin moves a row up") << Ids{1, 2, 3} << Ids{3, 1, 2} << 0 << 0 << true;
        // No id is shared, yet this is one removal and one insertion rather than a reset.
        QTest::newRow("another mode") << Ids{1, 2} << Ids{4, 5} << 1 << 1 << false;
    }
    void replacingRows()
    {
        QFETCH(Ids, before);
        QFETCH(Ids, after);
        QFETCH(int, removes);
        QFETCH(int, inserts);
        QFETCH(bool, reset);

        HomenoteListModel m;
        // Attached while the model is still empty, so the first fill is checked as well as the
        // replacement.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setRows(notes(before));
        // The spies start after the first setRows(), which keeps its signals out of the counts.
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        // Same ids with changed titles: a model that kept the old values of the rows that stay
        // would fail the title check below.
        QList<NoteItem> next = notes(after);
        for (NoteItem &n : next)
            n.title += QStringLiteral(" new");
        m.setRows(next);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        if (!reset) {
            QCOMPARE(removed.size(), removes);
            QCOMPARE(inserted.size(), inserts);
        }
        QCOMPARE(idsOf(m.rows()), after);
        // Rows that stayed show their new values.
        for (int row = 0; row < m.rowCount(); ++row) {
            QCOMPARE(m.data(m.index(row), HomenoteListModel::TitleRole).toString(),
                     QStringLiteral("N%1 new").arg(after.at(row)));
            // The lookup by id has to follow the rows as they shift, e.g. id 4 moves from row 3 to
            // row 1 in "two ranges go".
            QCOMPARE(m.indexOfId(after.at(row)), row);
        }
    }

    void previewText_data()
    {
        QTest::addColumn<std::optional<QString>>("content");
        QTest::addColumn<QString>("preview");
        const QString longBody = QString(300, u'a');
        QTest::newRow("none") << std::optional<QString>() << "";
        QTest::newRow("empty") << std::optional<QString>(QString()) << "";
        QTest::newRow("not a document") << std::optional<QString>(QStringLiteral("{oops")) << "";
        // The line breaks and the indent between the words shrink to one space, and the closing
        // line break is dropped.
        QTest::newRow("lines on one line") << doc("{\"insert\":\"one\\n\\n  two\\n\"}") << "one two";
        // With the picture skipped, "a " and " b" meet with two spaces between them, which also
        // become one.
        QTest::newRow("embeds left out")
            << doc("{\"insert\":\"a \"},{\"insert\":{\"image\":\"p.png\"}},{\"insert\":\" b\\n\"}") << "a b";
        QTest::newRow("only a picture") << doc("{\"insert\":{\"image\":\"p.png\"}},{\"insert\":\"\\n\"}") << "";
        // The 300 letters have to exceed previewLength for this row to test the cut, as left()
        // returns the whole text otherwise.
        QTest::newRow("long body cut") << doc("{\"insert\":\"" + longBody + "\\n\"}")
                                       << longBody.left(HomenoteListModel::previewLength);
        QTest::newRow("links and colours as text")
            << doc("{\"insert\":\"Alpha\",\"attributes\":{\"link\":\"pelomar://stock/sh600000\"}},"
                   "{\"insert\":\" red\",\"attributes\":{\"color\":\"#FF0000\"}},{\"insert\":\"\\n\"}")
            << "Alpha red";
    }
    void previewText()
    {
        QFETCH(std::optional<QString>, content);
        QFETCH(QString, preview);
        QCOMPARE(HomenoteListModel::previewText(note(1, QStringLiteral("t"), content)), preview);
    }

    void firstAssetIsTheLowestId()
    {
        const NoteItem n = note(7);
        QVERIFY(!HomenoteListModel::firstAsset(n));
        NoteAsset later;
        later.id = 30;
        later.noteId = 7;
        later.name = QStringLiteral("later");
        NoteAsset first = later;
        first.id = 4;
        first.name = QStringLiteral("first");
        // The higher id is put first on purpose: taking the head of the list would give "later"
        // (30) instead of "first" (4).
        NoteItemExt::setAssetList(n, {later, first});
        QCOMPARE(HomenoteListModel::firstAsset(n)->name, QStringLiteral("first"));
    }

    void selectionAndContext()
    {
        HomenoteListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setRows(notes({1, 2, 3}));
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setSelectedIds({2});
        // Selecting id 2 reports a single change, at row 1, so the other cells are not refreshed.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QVERIFY(m.data(m.index(1), HomenoteListModel::SelectedRole).toBool());
        QVERIFY(!m.data(m.index(0), HomenoteListModel::SelectedRole).toBool());

        HomenoteCellContext c;
        c.isOperate = true;
        m.setContext(c);
        QVERIFY(m.data(m.index(0), HomenoteListModel::CheckVisibleRole).toBool());
        QVERIFY(m.data(m.index(0), HomenoteListModel::SwipeActionsRole).toList().isEmpty());
        c.isOperate = false;
        // Outside multi-select the mode decides the actions; mode 2 is the recycle bin, which
        // offers restore and delete.
        c.mode = 2;
        m.setContext(c);
        QCOMPARE(m.data(m.index(0), HomenoteListModel::SwipeActionsRole).toList().size(), 2);
    }
};

QTEST_MAIN(TestHomenoteListModel)
#include "tst_homenote_list_model.moc"

// Row records, partial rows, the integrity rules and the four kinds of write, on a real file.

#include "common/database/database_connection.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A typed empty optional, so a comparison with an optional column sees the same type on both
// sides.
const std::optional<QString> kNull;

// Wraps a UTF-8 literal as a filled optional, the counterpart of kNull when an optional column is
// expected to hold a value.
std::optional<QString> opt(const char *text)
{
    return QString::fromUtf8(text);
}

// Column values from (SQL name, value) pairs; an invalid QVariant is NULL.
ColumnValues columnsOf(const TableInfo &table, const QVariantList &pairs)
{
    ColumnValues values;
    // Walks the list two entries at a time. A last name without a value is left out, since i + 1
    // must still be inside the list.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        const int column = table.indexOf(pairs[i].toString());
        if (column < 0)
            qFatal("no column %s", qPrintable(pairs[i].toString()));
        // The QVariant's own type picks the SQL type, not the column's declared type. That lets a
        // test put "one" into stock_id or 5 into a name and leave the mismatch for the checks to
        // find. Anything that is neither invalid nor a string goes through toLongLong().
        const QVariant &v = pairs[i + 1];
        if (!v.isValid())
            values.set(column, SqlValue());
        else if (v.typeId() == QMetaType::QString)
            values.set(column, SqlValue(v.toString()));
        else
            values.set(column, SqlValue(v.toLongLong()));
    }
    return values;
}

// Finds a table by its SQL name with a linear search, so data rows can name tables as plain text.
// Returns nullptr for an unknown name; the tests check that with QVERIFY before they dereference
// it.
const TableInfo *tableNamed(const QString &name)
{
    for (const TableInfo *t : tablesInCreationOrder()) {
        if (t->sqlName() == name)
            return t;
    }
    return nullptr;
}

// A stock row with fixed values for comparisons. Its times are whole seconds, because that is all
// a column keeps, so the row can equal its stored copy. The alias is left unset on purpose: the
// equality test and the whole-row replace both depend on it being empty.
StockItem sampleStock()
{
    StockItem s;
    s.id = 7;
    s.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
    s.updateAt = QDateTime::fromSecsSinceEpoch(1700000500);
    s.marketType = QStringLiteral("1");
    s.name = QStringLiteral("贵州茅台");
    s.code = QStringLiteral("sh600519");
    s.currentPrice = QStringLiteral("1700.5");
    s.rNote = QStringLiteral("[{\"insert\":\"hold\\n\"}]");
    s.cMeetUpdateAt = s.createdAt;
    s.cNearUpdateAt = s.createdAt;
    return s;
}

} // namespace

// Tests the row layer against a real SQLite file. Qt Test runs init() before and cleanup() after
// each test function and each data row, so every case starts with an empty, migrated database and
// may count on ids starting at 1. A function ending in _data fills the table of cases that its
// namesake fetches with QFETCH. Many tests plant rows with raw SQL, write through the connection
// and read back through typed selects or scalar(), so that the stored value is checked as well as
// the mapped one.
class TestRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyAndEquality();
    void textForms();
    void integrity_data();
    void integrity();
    void refusedWriteWritesNothing();

    void insertTakesDefaults();
    void insertOrUpdate();
    void replaceResetsDefaults();
    void replaceWithWholeRow();
    void updateWhere();
    void dateTimesInWholeSeconds();
    void readWithPrefix();
    void readNullInRequiredColumnFails();
    void readValuesOfAnotherType_data();
    void readValuesOfAnotherType();
    void nestedUseOfAStatement();
    void boundTextsReadBack_data();
    void boundTextsReadBack();

private:
    // Declared before m_db, so that default destruction, which runs in reverse order, also drops
    // the connection before the directory that holds its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseConnection> m_db;
    // Whole seconds, the same resolution as the stored times. With milliseconds, a time taken just
    // before an insert could be later than the truncated stored one.
    qint64 now() const { return QDateTime::currentSecsSinceEpoch(); }
};

// Gives each test its own file in a fresh temporary directory. The connection has to be open
// before migrate() can prepare the tables that the tests write to.
void TestRows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseConnection>(m_dir->filePath(QStringLiteral("rows.sqlite")));
    m_db->open();
    m_db->migrate();
}

// Drops the connection first. Destroying the QTemporaryDir removes the directory, and on some
// platforms a file that is still open cannot be deleted.
void TestRows::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

// Checks copyWith(), equality and hashing on rows in memory; nothing is written to the database
// here.
void TestRows::copyAndEquality()
{
    const StockItem stock = sampleStock();
    const StockItem same = stock.copyWith();
    QCOMPARE(same, stock);
    QCOMPARE(qHash(same), qHash(stock));

    // Only the named field changes. Setting the flag back to false two lines on must give the
    // original row again, which shows that no other field was touched.
    const StockItem pinned = stock.copyWith({.opTop = true});
    QVERIFY(pinned.opTop);
    QVERIFY(!(pinned == stock));
    QCOMPARE(pinned.copyWith({.opTop = false}), stock);

    StockItemsCompanion clearNote;
    // Assigning nullopt means "set to NULL", which differs from leaving the field absent. In this
    // companion the note is cleared; in the next one rNote is absent and the old note survives.
    clearNote.rNote = std::nullopt;
    QCOMPARE(stock.copyWith(clearNote).rNote, kNull);
    StockItemsCompanion otherPrice;
    otherPrice.currentPrice = QStringLiteral("1800");
    const StockItem repriced = stock.copyWith(otherPrice);
    QCOMPARE(repriced.currentPrice, opt("1800"));
    QCOMPARE(repriced.rNote, stock.rNote);

    // Date-times are equal when they denote the same instant.
    StockItem utc = stock;
    // The same instant in another time representation. Equality has to look at the instant, since
    // rows read from the database carry UTC times while other code may build local ones.
    utc.createdAt = stock.createdAt.toUTC();
    QCOMPARE(utc, stock);
    // Rows that compare equal must hash alike, or a QSet or QHash would hold the same row twice.
    QCOMPARE(qHash(utc), qHash(stock));

    // An empty optional text differs from an empty text.
    StockItem emptyAlias = stock;
    // The optional now holds a null QString, so it has a value, while the alias of the sample has
    // none.
    emptyAlias.alias = QString();
    QVERIFY(!(emptyAlias == stock));
}

void TestRows::textForms()
{
    const NoteItemTag tag{.id = 1, .name = QStringLiteral("股票"), .sortOrder = 0};
    QCOMPARE(tag.toString(), QStringLiteral("NoteItemTag(id: 1, name: 股票, sortOrder: 0)"));

    // insert() takes the columns a new row cannot do without and leaves the others absent. The
    // text form must keep three states apart: absent, a value, and an explicit null as set on the
    // next line.
    NoteAssetsCompanion asset = NoteAssetsCompanion::insert(3, QStringLiteral("cash"));
    asset.sellAmount = std::nullopt;
    QCOMPARE(asset.toString(),
             QStringLiteral("NoteAssetsCompanion(id: Value.absent(), createdAt: Value.absent(), updateAt: "
                            "Value.absent(), noteId: Value(3), name: Value(cash), buyAmount: Value.absent(), "
                            "sellAmount: Value(null))"));
}

// Each case names columns by their SQL name, while the refused list uses field names, so update_at
// comes back as updateAt. An empty refused list means that the columns are accepted.
void TestRows::integrity_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantList>("columns");
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("note with title") << "note_items" << QVariantList{"title", "t"} << true << QStringList();
    QTest::newRow("note without title") << "note_items" << QVariantList{"content", "c"} << true << QStringList{"title"};
    // An update touches only the columns it is given, so a missing required column is no error
    // there. An explicit NULL still is, as the cases below show.
    QTest::newRow("update needs no title") << "note_items" << QVariantList{"content", "c"} << false << QStringList();
    QTest::newRow("empty title on insert")
        << "note_items" << QVariantList{"title", QVariant()} << true << QStringList{"title"};
    QTest::newRow("empty title on update")
        << "note_items" << QVariantList{"title", QVariant()} << false << QStringList{"title"};
    QTest::newRow("empty text title is a title") << "note_items" << QVariantList{"title", ""} << true << QStringList();
    // A default fills in for an absent column only. A NULL that is given explicitly for a required
    // column is refused, default or not.
    QTest::newRow("empty time although it has a default")
        << "note_items" << QVariantList{"title", "t", "update_at", QVariant()} << false << QStringList{"updateAt"};
    QTest::newRow("empty optional column") << "note_items" << QVariantList{"title", "t", "content", QVariant()} << true
                                           << QStringList();
    // A flag accepts 0 and 1 and nothing else. The value 2 is refused although it is a valid
    // integer for SQLite.
    QTest::newRow("flag of 2") << "stock_items"
                               << QVariantList{"market_type", "1", "name", "n", "code", "c", "op_top", 2} << true
                               << QStringList{"opTop"};
    QTest::newRow("flag of -1 on update")
        << "note_items" << QVariantList{"op_delete", -1} << false << QStringList{"opDelete"};
    QTest::newRow("flag of 1") << "message_items"
                               << QVariantList{"stock_code", "c", "stock_name", "n", "msg_type", 1, "cond_kind", 3,
                                               "is_read", 1}
                               << true << QStringList();
    // All missing columns are reported together, not just the first one, and their order counts
    // because the lists are compared as a whole.
    QTest::newRow("message missing three") << "message_items" << QVariantList{"stock_code", "c"} << true
                                           << QStringList{"stockName", "msgType", "condKind"};
    QTest::newRow("asset without note") << "note_assets" << QVariantList{"name", "cash"} << true
                                        << QStringList{"noteId"};
    QTest::newRow("link without tag") << "stock_tags" << QVariantList{"stock_id", 1} << true << QStringList{"tagId"};
    // This case and the next check types in both directions. SQLite itself would accept either
    // value in an ordinary table, as column types there are only preferences.
    QTest::newRow("text in an integer column") << "stock_trades" << QVariantList{"stock_id", "one", "trade_type", 0}
                                               << true << QStringList{"stockId"};
    QTest::newRow("integer in a text column") << "stock_item_tags" << QVariantList{"name", 5} << true
                                              << QStringList{"name"};
}

// Calls validateColumns() directly, without writing anything, and collects the field names it
// refuses in the order reported.
void TestRows::integrity()
{
    QFETCH(QString, table);
    QFETCH(QVariantList, columns);
    QFETCH(bool, insertMode);
    QFETCH(QStringList, refused);

    const TableInfo *info = tableNamed(table);
    QVERIFY(info);
    QStringList fields;
    for (const RefusedField &f : validateColumns(*info, columnsOf(*info, columns),
                                                 insertMode ? WriteMode::Insert : WriteMode::Update))
        fields << f.field;
    QCOMPARE(fields, refused);
}

void TestRows::refusedWriteWritesNothing()
{
    // Caught by hand instead of with QVERIFY_THROWS_EXCEPTION, because the content of the error is
    // checked too: the field, the reason and the text of the row. If nothing is thrown, QFAIL ends
    // the test.
    try {
        m_db->insert(NoteItemsCompanion{.content = QStringLiteral("no title")});
        QFAIL("a note without title was written");
    } catch (const InvalidDataError &e) {
        QCOMPARE(e.fieldNames(), QStringList{"title"});
        QCOMPARE(e.fields().first().reason, RefusedField::Missing);
        QVERIFY(e.rowText().startsWith(QStringLiteral("NoteItemsCompanion(")));
        QVERIFY(e.message().contains(QStringLiteral("title")));
    }
    // The same through column values: the flag never reaches SQLite.
    const TableInfo &stocks = StockItem::table();
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             m_db->insertColumns(stocks, columnsOf(stocks, {"market_type", "1", "name", "n", "code",
                                                                            "c", "op_top", 2})));
    // A replace has to know which row it is for, so a companion without an id is refused as
    // invalid data instead of being inserted.
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, m_db->replace(NoteItemsCompanion::insert(QStringLiteral("no id"))));
    // An exception alone would not prove that nothing was stored, so both tables are counted after
    // the refused writes.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM note_items")).toInteger(), 0);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items")).toInteger(), 0);
}

void TestRows::insertTakesDefaults()
{
    // The clock is read on both sides of the insert. The default time must lie between the two
    // readings, which holds even if a second ticks over in the middle.
    const qint64 before = now();
    const qint64 id = m_db->insert(NoteItemsCompanion::insert(QStringLiteral("first")));
    const qint64 after = now();
    QCOMPARE(id, 1);

    // An empty condition selects every row.
    const QList<NoteItem> notes = m_db->selectWhere<NoteItem>({});
    QCOMPARE(notes.size(), 1);
    const NoteItem &n = notes.first();
    QCOMPARE(n.title, QStringLiteral("first"));
    QCOMPARE(n.content, kNull);
    QVERIFY(!n.opTop && !n.opCollect && !n.opDelete);
    QVERIFY(n.createdAt.toSecsSinceEpoch() >= before && n.createdAt.toSecsSinceEpoch() <= after);
    // Both defaults must give the same second within one insert, so a new note does not look
    // edited.
    QCOMPARE(n.updateAt, n.createdAt);
    QCOMPARE(n.createdAt.time().msec(), 0);
    // Read as an instant; local time is worked out only where a date is shown.
    QCOMPARE(n.createdAt.timeSpec(), Qt::UTC);

    const QList<StockItem> none = m_db->selectWhere<StockItem>({});
    QVERIFY(none.isEmpty());
    m_db->insert(StockItemsCompanion::insert(QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("sh1")));
    const StockItem s = m_db->selectWhere<StockItem>({}).first();
    QCOMPARE(s.rHoldStatus, 0);
    QCOMPARE(s.cPriceCondition, 0);
    QVERIFY(!s.opBuy);
    QVERIFY(s.cMeetUpdateAt.toSecsSinceEpoch() >= before);

    // Ids grow and are never reused, also after the highest row is deleted.
    m_db->deleteWhere(NoteItem::table(), SqlCondition::equals(NoteItem::table(), NoteItemsColumn::id, id));
    // The table is empty again at this point. A plain SQLite rowid table would hand out 1 once
    // more, so getting 2 shows that used ids are remembered.
    QCOMPARE(m_db->insert(NoteItemsCompanion::insert(QStringLiteral("second"))), 2);
}

void TestRows::insertOrUpdate()
{
    // Small fixed times such as 100 and 200 are far from the current clock, so a default applied
    // by mistake would be easy to see.
    m_db->execute(
        QStringLiteral("INSERT INTO note_items (id, created_at, update_at, title, content, op_top, op_collect) "
                       "VALUES (4, 100, 200, 'old', 'old body', 1, 1)"));
    // createdAt and both flags stay absent here. On a conflict they must keep their stored values,
    // unlike in replace(), which resets absent columns that have a default.
    NoteItemsCompanion edit{.id = 4, .updateAt = QDateTime::fromSecsSinceEpoch(5000), .title = QStringLiteral("new"),
                            .content = QStringLiteral("new body")};
    // For an updated row the result is the id of that row.
    QCOMPARE(m_db->insertOnConflictUpdate(edit), 4);

    NoteItem n = m_db->selectWhere<NoteItem>({}).first();
    QCOMPARE(n.title, QStringLiteral("new"));
    QCOMPARE(n.content, opt("new body"));
    QCOMPARE(n.updateAt.toSecsSinceEpoch(), 5000);
    QCOMPARE(n.createdAt.toSecsSinceEpoch(), 100);
    QVERIFY(n.opTop && n.opCollect);

    // Without an id it is a plain insert.
    const qint64 id = m_db->insertOnConflictUpdate(NoteItemsCompanion::insert(QStringLiteral("another")));
    // The highest id so far is 4, from the row planted with raw SQL, so the next one is 5.
    QCOMPARE(id, 5);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM note_items")).toInteger(), 2);

    // A link that exists already stays one row.
    m_db->insertOnConflictUpdate(StockTagsCompanion::insert(1, 2));
    // The same pair again must neither fail nor add a row; the count stays at 1.
    m_db->insertOnConflictUpdate(StockTagsCompanion::insert(1, 2));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM stock_tags")).toInteger(), 1);
}

// Replacing with a companion works column by column: a given value is written, an absent column
// with a default gets that default anew, and an absent column without one is left alone.
void TestRows::replaceResetsDefaults()
{
    m_db->execute(QStringLiteral("INSERT INTO note_assets (id, created_at, update_at, note_id, name, buy_amount) "
                                 "VALUES (2, 100, 200, 9, 'fund', '1000')"));
    const qint64 before = now();
    // Both times are absent, so they move from 100 and 200 to the current clock. The checks
    // against "before" would fail if the old values were kept.
    const NoteAssetsCompanion line{.id = 2, .noteId = 9, .name = QStringLiteral("fund A"),
                                   .buyAmount = QStringLiteral("1000"), .sellAmount = QStringLiteral("1200")};
    QVERIFY(m_db->replace(line));
    const NoteAsset a = m_db->selectWhere<NoteAsset>({}).first();
    QVERIFY(a.createdAt.toSecsSinceEpoch() >= before);
    QVERIFY(a.updateAt.toSecsSinceEpoch() >= before);
    QCOMPARE(a.name, QStringLiteral("fund A"));
    QCOMPARE(a.sellAmount, opt("1200"));

    // Absent columns without default keep their values; absent flags go back to 0.
    m_db->execute(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code, op_top, alias, r_hold_status) "
                                 "VALUES (3, '1', 'n', 'sh1', 1, 'kept', 2)"));
    // op_top goes from 1 to false and r_hold_status from 2 to 0, while alias has no default and
    // keeps 'kept'. The result is true because row 3 exists; a replace for id 99 below finds no
    // row and returns false.
    QVERIFY(m_db->replace(StockItemsCompanion{.id = 3, .marketType = QStringLiteral("1"), .name = QStringLiteral("m"),
                                              .code = QStringLiteral("sh1")}));
    const StockItem s = m_db->selectWhere<StockItem>({}).first();
    QCOMPARE(s.name, QStringLiteral("m"));
    QCOMPARE(s.alias, opt("kept"));
    QVERIFY(!s.opTop);
    QCOMPARE(s.rHoldStatus, 0);

    // Nothing to replace.
    QVERIFY(!m_db->replace(line.copyWith({.id = 99})));
}

// A complete row leaves no column absent. Its empty alias therefore means NULL and overwrites 'old
// alias', where a companion with an absent alias would have kept it.
void TestRows::replaceWithWholeRow()
{
    m_db->execute(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code, alias) VALUES (7, '0', 'x', "
                                 "'sh600519', 'old alias')"));
    StockItem stock = sampleStock();
    // Values other than the defaults, so that a replace which reset these columns would be noticed
    // in the comparison.
    stock.opCollect = true;
    stock.rHoldStatus = 3;
    stock.cPeTtmCondition = 8;
    QVERIFY(m_db->replace(stock));
    const StockItem stored = m_db->selectWhere<StockItem>({}).first();
    QCOMPARE(stored, stock);
    QCOMPARE(stored.alias, kNull);
    // Asks SQLite directly, to tell a stored NULL from an empty text that was merely read as no
    // value.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT alias IS NULL FROM stock_items")).toInteger(), 1);
}

// Checks that a partial update changes just the given columns in just the matching rows, and
// returns how many rows matched. Two of the three rows have code sh1, so the result is 2.
void TestRows::updateWhere()
{
    for (const char *code : {"sh1", "sh2", "sh1"})
        m_db->insert(StockItemsCompanion::insert(QStringLiteral("1"), QStringLiteral("n"), QString::fromLatin1(code)));
    // Puts a known old time into all rows, to show at the end that an update does not refresh
    // update_at by itself.
    m_db->execute(QStringLiteral("UPDATE stock_items SET update_at = 100"));
    const TableInfo &t = StockItem::table();
    const StockItemsCompanion quote{.currentPrice = QStringLiteral("12.5"), .cPriceCondition = qint64(4)};
    QCOMPARE(m_db->updateWhere(quote, SqlCondition::equals(t, StockItemsColumn::code, QStringLiteral("sh1"))), 2);
    // Without any column to set there is nothing to do, so the result is 0 although the empty
    // condition would match all three rows.
    QCOMPARE(m_db->updateWhere(StockItemsCompanion{}, {}), 0);

    // Sorted by id, so the indexes 0, 1 and 2 follow the insertion order sh1, sh2, sh1.
    const QList<StockItem> rows = m_db->selectWhere<StockItem>({}, QStringLiteral("ORDER BY id"));
    QCOMPARE(rows[0].currentPrice, opt("12.5"));
    QCOMPARE(rows[0].cPriceCondition, 4);
    QCOMPARE(rows[1].currentPrice, kNull);
    QCOMPARE(rows[2].currentPrice, opt("12.5"));
    // No default is applied by an update.
    QCOMPARE(rows[0].updateAt.toSecsSinceEpoch(), 100);
}

void TestRows::dateTimesInWholeSeconds()
{
    // The milliseconds must be cut off, not rounded: 12:34:56.789 is read back as 12:34:56, not
    // 12:34:57.
    const QDateTime typed = QDateTime(QDate(2024, 3, 10), QTime(12, 34, 56, 789));
    StockTradesCompanion trade = StockTradesCompanion::insert(1, 0);
    trade.tradeDate = typed;
    m_db->insert(trade);
    const StockTrade t = m_db->selectWhere<StockTrade>({}).first();
    QVERIFY(t.tradeDate.has_value());
    QCOMPARE(*t.tradeDate, QDateTime(QDate(2024, 3, 10), QTime(12, 34, 56)));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT trade_date FROM stock_trades")).toInteger(),
             typed.toSecsSinceEpoch());

    // An invalid date-time is no value, never 1970: empty where the column allows it, refused where not.
    StockTradesCompanion undated = StockTradesCompanion::insert(1, 0);
    // The field is given but holds an invalid date-time. Converted carelessly it could end up as
    // second 0, so the stored column is checked for NULL.
    undated.tradeDate = QDateTime();
    const qint64 id = m_db->insert(undated);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT trade_date IS NULL FROM stock_trades WHERE id = ?"), {id})
                 .toInteger(),
             1);
    NoteItemsCompanion note = NoteItemsCompanion::insert(QStringLiteral("n"));
    // update_at is required and has a default, but the default does not step in for a value that
    // was given and is invalid.
    note.updateAt = QDateTime();
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, m_db->insert(note));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM note_items")).toInteger(), 0);
}

// Reads two tables' worth of columns from one result row, as after a join. With prefix "t" the
// mapper looks for names such as "t.id"; without one it takes the plain names.
void TestRows::readWithPrefix()
{
    // The two sets share no value, so a mix-up of prefixed and plain columns shows up in any
    // field.
    SqliteStatement s(m_db->sqlite(), QStringLiteral("SELECT 1 AS \"id\", 'plain' AS \"name\", 5 AS \"sort_order\", "
                                                     "2 AS \"t.id\", 'joined' AS \"t.name\", 6 AS \"t.sort_order\""));
    QVERIFY(s.step());
    const StockItemTagsTable table;
    QCOMPARE(table.map(s, QStringLiteral("t")),
             (StockItemTag{.id = 2, .name = QStringLiteral("joined"), .sortOrder = 6}));
    QCOMPARE(table.map(s), (StockItemTag{.id = 1, .name = QStringLiteral("plain"), .sortOrder = 5}));
    // No column starts with "u.", and a missing column must raise an error instead of yielding a
    // row of empty values.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, table.map(s, QStringLiteral("u")));
}

void TestRows::readNullInRequiredColumnFails()
{
    SqliteStatement s(m_db->sqlite(), QStringLiteral("SELECT 1 AS id, NULL AS name, 0 AS sort_order"));
    QVERIFY(s.step());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, StockItemTagsTable().map(s));

    // A flag stored by another program as 5 reads as true.
    SqliteStatement f(m_db->sqlite(),
                      QStringLiteral("SELECT 1 AS id, 0 AS created_at, 0 AS update_at, 'c' AS stock_code, "
                                     "'n' AS stock_name, 1 AS msg_type, 1 AS cond_kind, NULL AS "
                                     "current_value, NULL AS target_value, 5 AS is_read"));
    // Reading is more lenient than writing here: validation refuses a flag of 2 on insert, but a
    // stored nonzero value such as 5 still reads as true.
    QVERIFY(f.step());
    QVERIFY(MessageItemsTable().map(f).isRead);
}

// A result row of the table with id 9 and a plain value in every column, one column replaced by an SQL literal.
QString rowSelect(const TableInfo &table, const QString &column, const QString &literal)
{
    QStringList parts;
    // Builds the select from the table's own description, so every visible column is present under
    // its name and only the chosen one can cause a failure. Hidden columns are skipped.
    for (int c = 0; c < table.columnCount; ++c) {
        const ColumnInfo &info = table.columns[c];
        if (info.hidden)
            continue;
        // The number 1 is a valid value for integers, flags and times alike, so only text columns
        // need a different filler.
        QString value = info.kind == ColumnKind::Text ? QStringLiteral("'t'") : QStringLiteral("1");
        if (c == 0)
            value = QStringLiteral("9");
        // Checked last, so the literal replaces the filler, and also the 9 in the first column
        // when that is the one chosen. A misspelled column name would leave the row unchanged.
        if (info.sqlName() == column)
            value = literal;
        parts << value + QStringLiteral(" AS ") + quoted(info.name);
    }
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "));
}

void TestRows::readValuesOfAnotherType_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("field"); // the field's text form; empty: the read fails
    QTest::addColumn<bool>("diagnostic"); // one warning line: an optional column read as no value

    // Required columns: a value that cannot be the column's type fails the read, as NULL does.
    QTest::newRow("text in a required time") << "message_items" << "created_at" << "'yesterday'" << "" << false;
    // SQLite's own integer conversion turns such a text into 0, which would read as false. The
    // case makes sure that this raises an error instead.
    QTest::newRow("text in a flag") << "message_items" << "is_read" << "'locked'" << "" << false;
    QTest::newRow("text in an integer") << "message_items" << "msg_type" << "'one'" << "" << false;
    QTest::newRow("blob in a text") << "message_items" << "stock_name" << "x'00ff'" << "" << false;
    // A real this large can still be squeezed into 64 bits, but no date lies there, so for a time
    // the read has to fail.
    QTest::newRow("time beyond the calendar") << "message_items" << "created_at" << "1e300" << "" << false;
    QTest::newRow("NULL in a required text") << "message_items" << "stock_code" << "NULL" << "" << false;
    // Numbers convert as SQLite converts them, saturating at the ends of the 64-bit range.
    QTest::newRow("huge real in an integer") << "message_items" << "msg_type" << "1e300"
                                             << "msgType: 9223372036854775807" << false;
    QTest::newRow("negative huge real") << "message_items" << "cond_kind" << "-1e300"
                                        << "condKind: -9223372036854775808" << false;
    // The fraction is dropped, not rounded: 2.7 gives 2.
    QTest::newRow("real in an integer") << "message_items" << "msg_type" << "2.7" << "msgType: 2" << false;
    QTest::newRow("real in a flag") << "message_items" << "is_read" << "0.0" << "isRead: false" << false;
    QTest::newRow("number in a text") << "message_items" << "stock_name" << "12" << "stockName: 12" << false;
    // Optional columns: no value.
    QTest::newRow("blob in an optional text")
        << "message_items" << "current_value" << "x'00'" << "currentValue: null" << true;
    // The column may be empty, so an unreadable value costs only that field. The row is still
    // returned and a warning tells what was skipped.
    QTest::newRow("text in an optional time")
        << "stock_trades" << "trade_date" << "'soon'" << "tradeDate: null" << true;
    QTest::newRow("huge optional time") << "stock_trades" << "trade_date" << "-1e300" << "tradeDate: null" << true;
}

void TestRows::readValuesOfAnotherType()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, literal);
    QFETCH(QString, field);
    QFETCH(bool, diagnostic);

    // The expected messages have to be set up before the read. ignoreMessage() fails the test if
    // the warning does not come, and failOnWarning() with the pattern "." fails it on any warning
    // that has text.
    if (diagnostic)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\"%1\" of \"%2\" \\(id 9\\) holds .*; read as no value")
                                                    .arg(column, table)));
    else
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const TableInfo *info = tableNamed(table);
    QVERIFY(info);
    const QString sql = rowSelect(*info, column, literal);
    QString read;
    QString error;
    // The error is kept rather than left to end the test, since for some cases it is the expected
    // result. Afterwards either read or error is filled, and the field column decides which one is
    // right.
    try {
        // Only these two row types are handled. A case for another table would be mapped as a
        // MessageItem, so a new table needs its own branch here.
        read = table == QLatin1String("stock_trades") ? m_db->select<StockTrade>(sql).first().toString()
                                                      : m_db->select<MessageItem>(sql).first().toString();
    } catch (const DatabaseError &e) {
        error = e.message();
    }
    if (field.isEmpty()) {
        QVERIFY2(read.isEmpty(), qPrintable(read));
        // The error names the table, the column and the row.
        QVERIFY2(error.contains(table) && error.contains(column) && error.contains(QStringLiteral("id 9")),
                 qPrintable(error));
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(read.contains(field), qPrintable(read));
    }
}

// Checks the statement cache when one SQL text is in use twice at the same time, and again after
// it has been released.
void TestRows::nestedUseOfAStatement()
{
    for (const char *title : {"a", "b", "c"})
        m_db->insert(NoteItemsCompanion::insert(QString::fromLatin1(title)));
    const QString sql = QStringLiteral("SELECT \"title\" FROM \"note_items\" ORDER BY \"id\"");

    // A loop still stepping over a cached statement while the same text runs again inside it: the inner
    // use gets a statement of its own and the loop goes on where it was.
    QStringList outer;
    QStringList inner;
    {
        SqliteStatement &s = m_db->bound(sql, {});
        // Gives the statement back when the scope ends. Until then it counts as in use and must
        // not be handed out a second time.
        StatementReset reset(s);
        // The limit of 10 keeps the test from hanging: if an inner use reset this statement, the
        // loop would start over at "a" without end.
        while (s.step() && outer.size() < 10) {
            outer << s.columnText(0);
            // scalar() returns the first row, so this adds "a" in every round, while the select
            // below adds the current title. Together they give a, a, then a, b, then a, c.
            inner << m_db->scalar(sql).toText();
            inner << m_db->select<NoteItem>(QStringLiteral("SELECT * FROM \"note_items\" WHERE \"title\" = ?"),
                                            {s.columnText(0)})
                         .first()
                         .title;
        }
    }
    QCOMPARE(outer, QStringList({"a", "b", "c"}));
    QCOMPARE(inner, QStringList({"a", "a", "a", "b", "a", "c"}));

    // Given back, the cached statement serves the next use again.
    const SqliteStatement *first = nullptr;
    {
        SqliteStatement &s = m_db->bound(sql, {});
        StatementReset reset(s);
        first = &s;
    }
    SqliteStatement &again = m_db->bound(sql, {});
    StatementReset reset(again);
    // The same address means that the cached statement was reused, not that a new one was prepared
    // for the same text.
    QCOMPARE(&again, first);
}

// Each case gives two lists of the same length, because the number of placeholders is taken from
// the first and the second is bound to the same statement.
void TestRows::boundTextsReadBack_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("next"); // bound to the same statement after its reset
    const QString cjk = QStringLiteral("股票 复盘");
    // The chart sign lies outside the basic plane: two UTF-16 units in a QString and four bytes in
    // UTF-8, so a length counted in the wrong unit would cut or overrun the text.
    const QString emoji = QStringLiteral("价 \U0001F4C8 up");
    QTest::newRow("plain, empty and wide characters")
        << QStringList{QStringLiteral("sh600519"), QString(), QStringLiteral(""), cjk, emoji}
        << QStringList{cjk, emoji, QStringLiteral("x"), QString(), QStringLiteral("sz000001")};
    // The long text is 5 characters repeated 3000 times, 15000 in all, and sits between short
    // ones. In the second round the long text moves to the last place, so its old position gets a
    // short one.
    QTest::newRow("a text larger than the statement keeps")
        << QStringList{QStringLiteral("a"), cjk.repeated(3000), QStringLiteral("b")}
        << QStringList{QStringLiteral("c"), QStringLiteral("d"), emoji.repeated(2000)};
    QStringList many;
    QStringList others;
    for (int i = 0; i < 60; ++i) {
        // The running number makes each text unique, so a text that lands in the wrong place is
        // found. The second round uses much shorter texts than the first.
        many << cjk.repeated(10) + QString::number(i);
        others << QString::number(i) + emoji;
    }
    QTest::newRow("texts that fill more than one block") << many << others;
}

// Binds the texts as parameters of a select that returns just those parameters, then does it again
// with other texts on the same statement, so leftovers of the first round would show.
void TestRows::boundTextsReadBack()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, next);
    QStringList marks;
    for (int i = 0; i < texts.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT ") + marks.join(QStringLiteral(", "));
    const SqliteStatement *used = nullptr;
    for (const QStringList &round : {texts, next}) {
        SqlValues values;
        for (const QString &t : round)
            values << SqlValue(t);
        SqliteStatement &s = m_db->bound(sql, values);
        StatementReset reset(s);
        // In the first round there is no earlier statement to compare with. In the second the
        // address must match, which works only because the StatementReset of the first round has
        // already released it.
        QVERIFY(!used || used == &s); // the cached statement, its texts of the round before given up
        used = &s;
        QVERIFY(s.step());
        QStringList read;
        for (int i = 0; i < s.columnCount(); ++i) {
            // The type is checked for every column, since a null QString must arrive as an empty
            // text and not as SQL NULL.
            QCOMPARE(s.columnType(i), SqlType::Text);
            read << s.columnText(i);
        }
        // A null QString is bound as an empty text, as before.
        QStringList expected = round;
        for (QString &t : expected)
            t = t.isNull() ? QStringLiteral("") : t;
        QCOMPARE(read, expected);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows
// belongs here because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRows)
#include "tst_rows.moc"

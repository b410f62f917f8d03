// The file of a data source: what a new file holds, how files of every older version are upgraded, and
// what happens to files that cannot be opened or upgraded.

#include "common/database/app_database.h"
#include "support/app_database_internals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

const std::optional<QString> kNull;
std::optional<QString> opt(const char *text)
{
    return QString::fromUtf8(text);
}

const char *const kNow = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// The current schema written out by hand, column by column, to compare files with.
QStringList referenceSchema()
{
    const QString now = QString::fromLatin1(kNow);
    return {
        QStringLiteral(
            "CREATE TABLE stock_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at INTEGER NOT NULL "
            "DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, market_type TEXT NOT NULL, name TEXT NOT NULL, code "
            "TEXT NOT NULL, alias TEXT NULL, current_price TEXT NULL, pe_ratio_ttm TEXT NULL, total_market_cap TEXT "
            "NULL, pb_ratio TEXT NULL, dividend_ratio TEXT NULL, op_top INTEGER NOT NULL DEFAULT 0 CHECK (op_top IN "
            "(0, 1)), op_collect INTEGER NOT NULL DEFAULT 0 CHECK (op_collect IN (0, 1)), op_delete INTEGER NOT NULL "
            "DEFAULT 0 CHECK (op_delete IN (0, 1)), op_buy INTEGER NOT NULL DEFAULT 0 CHECK (op_buy IN (0, 1)), "
            "p_price_buy TEXT NULL, p_price_sale TEXT NULL, p_price_remark TEXT NULL, p_market_cap_buy TEXT NULL, "
            "p_market_cap_sale TEXT NULL, p_market_remark TEXT NULL, p_pe_ttm_buy TEXT NULL, p_pe_ttm_sale TEXT NULL, "
            "p_pe_ttm_remark TEXT NULL, r_all_remark TEXT NULL, r_event_remark TEXT NULL, r_buy_price TEXT NULL, "
            "r_hold_shares TEXT NULL, r_note TEXT NULL, r_hold_status INTEGER NOT NULL DEFAULT 0, c_meet_update_at "
            "INTEGER NOT NULL DEFAULT %1, c_near_update_at INTEGER NOT NULL DEFAULT %1, c_price_condition INTEGER NOT "
            "NULL DEFAULT 0, c_market_cap_condition INTEGER NOT NULL DEFAULT 0, c_pe_ttm_condition INTEGER NOT NULL "
            "DEFAULT 0)")
            .arg(now),
        QStringLiteral("CREATE TABLE note_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at INTEGER "
                       "NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, title TEXT NOT NULL, content TEXT "
                       "NULL, op_top INTEGER NOT NULL DEFAULT 0 CHECK (op_top IN (0, 1)), op_collect INTEGER NOT NULL "
                       "DEFAULT 0 CHECK (op_collect IN (0, 1)), op_delete INTEGER NOT NULL DEFAULT 0 CHECK (op_delete "
                       "IN (0, 1)))")
            .arg(now),
        QStringLiteral("CREATE TABLE stock_item_tags (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT "
                       "NULL, sort_order INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE stock_tags (stock_id INTEGER NOT NULL REFERENCES stock_items (id), tag_id "
                       "INTEGER NOT NULL REFERENCES stock_item_tags (id), PRIMARY KEY (stock_id, tag_id))"),
        QStringLiteral("CREATE TABLE stock_trades (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at INTEGER "
                       "NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, stock_id INTEGER NOT NULL "
                       "REFERENCES stock_items (id), trade_type INTEGER NOT NULL, price TEXT NULL, shares TEXT NULL, "
                       "remark TEXT NULL, trade_date INTEGER NULL, open_price TEXT NULL, open_shares TEXT NULL, "
                       "close_price TEXT NULL, close_shares TEXT NULL, plan_buy_price TEXT NULL, plan_sale_price TEXT "
                       "NULL)")
            .arg(now),
        QStringLiteral(
            "CREATE TABLE note_item_tags (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
            "sort_order INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE note_tags (note_id INTEGER NOT NULL REFERENCES note_items (id), tag_id INTEGER "
                       "NOT NULL REFERENCES note_item_tags (id), PRIMARY KEY (note_id, tag_id))"),
        QStringLiteral(
            "CREATE TABLE message_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at INTEGER "
            "NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, stock_code TEXT NOT NULL, "
            "stock_name TEXT NOT NULL, msg_type INTEGER NOT NULL, cond_kind INTEGER NOT NULL, current_value "
            "TEXT NULL, target_value TEXT NULL, is_read INTEGER NOT NULL DEFAULT 0 CHECK (is_read IN (0, 1)))")
            .arg(now),
        QStringLiteral(
            "CREATE TABLE note_assets (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at INTEGER "
            "NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, note_id INTEGER NOT NULL REFERENCES "
            "note_items (id), name TEXT NOT NULL, buy_amount TEXT NULL, sell_amount TEXT NULL)")
            .arg(now),
    };
}

const QStringList kTables = {"stock_items", "note_items",   "stock_item_tags", "stock_tags", "stock_trades",
                             "note_item_tags", "note_tags", "message_items",   "note_assets"};

// A raw connection for building fixtures and inspecting files, apart from the code under test.
class Raw
{
public:
    explicit Raw(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr))
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Raw() { sqlite3_close(m_db); }

    void exec(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            QFAIL_MSG(message + QStringLiteral(" in ") + sql);
        }
    }
    bool tryExec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Every row of a query, each as its columns joined by "|" (NULL as "NULL").
    QStringList rows(const QString &sql)
    {
        QStringList out;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            QFAIL_MSG(QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in ") + sql);
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
                cols << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
            out << cols.join(QLatin1Char('|'));
        }
        sqlite3_finalize(s);
        return out;
    }
    QString value(const QString &sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    // name|type|notnull|default|pk of each column, sorted by name.
    QStringList columns(const QString &table)
    {
        QStringList cols = rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                               "pragma_table_xinfo('%1')")
                                    .arg(table));
        cols.sort();
        return cols;
    }
    QStringList columnNamesInOrder(const QString &table)
    {
        return rows(QStringLiteral("SELECT name FROM pragma_table_xinfo('%1') ORDER BY cid").arg(table));
    }

private:
    // QFAIL returns from void functions only; record the failure and carry on.
    static void QFAIL_MSG(const QString &message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); }

    sqlite3 *m_db = nullptr;
};

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Builds a file as the given older version left it, from the history of the schema.
void buildVersionFile(const QString &path, int version)
{
    Raw raw(path);
    const QString now = QString::fromLatin1(kNow);
    raw.exec(QStringLiteral(
                 "CREATE TABLE stock_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at INTEGER NOT NULL "
                 "DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, market_type TEXT NOT NULL, name TEXT NOT NULL, "
                 "code TEXT NOT NULL, current_price TEXT NULL, pe_ratio_ttm TEXT NULL, total_market_cap TEXT NULL, "
                 "pb_ratio TEXT NULL, dividend_ratio TEXT NULL, op_top INTEGER NOT NULL DEFAULT 0 CHECK (op_top IN (0, "
                 "1)), op_collect INTEGER NOT NULL DEFAULT 0 CHECK (op_collect IN (0, 1)), op_delete INTEGER NOT NULL "
                 "DEFAULT 0 CHECK (op_delete IN (0, 1)), op_buy INTEGER NOT NULL DEFAULT 0 CHECK (op_buy IN (0, 1)), "
                 "p_price_buy TEXT NULL, p_price_sale TEXT NULL, p_price_remark TEXT NULL, p_market_cap_buy TEXT NULL, "
                 "p_market_cap_sale TEXT NULL, p_market_remark TEXT NULL, p_pe_ttm_buy TEXT NULL, p_pe_ttm_sale TEXT "
                 "NULL, p_pe_ttm_remark TEXT NULL, r_all_remark TEXT NULL, r_event_remark TEXT NULL, r_buy_price TEXT "
                 "NULL, c_meet_update_at INTEGER NOT NULL DEFAULT %1, c_near_update_at INTEGER NOT NULL DEFAULT %1, "
                 "c_price_condition INTEGER NOT NULL DEFAULT 0, c_market_cap_condition INTEGER NOT NULL DEFAULT 0, "
                 "c_pe_ttm_condition INTEGER NOT NULL DEFAULT 0)")
                 .arg(now));
    raw.exec(QStringLiteral("CREATE TABLE note_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, created_at "
                            "INTEGER NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, title TEXT NOT NULL, "
                            "content TEXT NULL, op_top INTEGER NOT NULL DEFAULT 0 CHECK (op_top IN (0, 1)), op_collect "
                            "INTEGER NOT NULL DEFAULT 0 CHECK (op_collect IN (0, 1)), op_delete INTEGER NOT NULL "
                            "DEFAULT 0 CHECK (op_delete IN (0, 1)))")
                 .arg(now));
    raw.exec(QStringLiteral("CREATE TABLE stock_item_tags (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT "
                            "NOT NULL)"));
    raw.exec(QStringLiteral("CREATE TABLE stock_tags (stock_id INTEGER NOT NULL REFERENCES stock_items (id), tag_id "
                            "INTEGER NOT NULL REFERENCES stock_item_tags (id), PRIMARY KEY (stock_id, tag_id))"));
    if (version >= 2)
        raw.exec(QStringLiteral("CREATE TABLE stock_trades (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                "created_at INTEGER NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, "
                                "stock_id INTEGER NOT NULL REFERENCES stock_items (id), trade_type INTEGER NOT NULL, "
                                "price TEXT NULL, shares TEXT NULL, remark TEXT NULL)")
                     .arg(now));
    if (version >= 3) {
        raw.exec(QStringLiteral("CREATE TABLE note_item_tags (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name "
                                "TEXT NOT NULL)"));
        raw.exec(QStringLiteral("CREATE TABLE note_tags (note_id INTEGER NOT NULL REFERENCES note_items (id), tag_id "
                                "INTEGER NOT NULL REFERENCES note_item_tags (id), PRIMARY KEY (note_id, tag_id))"));
        raw.exec(QStringLiteral("INSERT INTO note_item_tags (name) VALUES ('股票'), ('复盘'), ('政策')"));
    }
    if (version >= 4)
        raw.exec(QStringLiteral("ALTER TABLE stock_items ADD COLUMN r_hold_shares TEXT NULL"));
    if (version >= 5)
        raw.exec(QStringLiteral("ALTER TABLE stock_items ADD COLUMN r_note TEXT NULL"));
    if (version >= 6)
        raw.exec(QStringLiteral("ALTER TABLE stock_trades ADD COLUMN trade_date INTEGER NULL"));
    if (version >= 7) {
        for (const char *c : {"open_price", "open_shares", "close_price", "close_shares", "plan_buy_price",
                              "plan_sale_price"})
            raw.exec(QStringLiteral("ALTER TABLE stock_trades ADD COLUMN %1 TEXT NULL").arg(QLatin1String(c)));
    }
    if (version >= 8)
        raw.exec(QStringLiteral("ALTER TABLE stock_items ADD COLUMN r_hold_status INTEGER NOT NULL DEFAULT 0"));
    if (version >= 9)
        raw.exec(QStringLiteral("ALTER TABLE stock_item_tags ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0"));
    if (version >= 10)
        raw.exec(QStringLiteral("ALTER TABLE note_item_tags ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0"));
    if (version >= 11)
        raw.exec(QStringLiteral("CREATE TABLE message_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                "created_at INTEGER NOT NULL DEFAULT %1, update_at INTEGER NOT NULL DEFAULT %1, "
                                "stock_code TEXT NOT NULL, stock_name TEXT NOT NULL, msg_type INTEGER NOT NULL, "
                                "cond_kind INTEGER NOT NULL, current_value TEXT NULL, target_value TEXT NULL, is_read "
                                "INTEGER NOT NULL DEFAULT 0 CHECK (is_read IN (0, 1)))")
                     .arg(now));
    if (version >= 12)
        raw.exec(QStringLiteral("ALTER TABLE stock_items ADD COLUMN alias TEXT NULL"));

    // Rows of the user, as the version could hold them.
    raw.exec(QStringLiteral("INSERT INTO stock_items (created_at, update_at, market_type, name, code, current_price, "
                            "op_buy, r_buy_price) VALUES (1700000000, 1700000100, '1', '平安银行', 'sz000001', '10.5', 1, "
                            "'9.8'), (1700000200, 1700000300, '51', '腾讯控股', 'hk00700', '300', 0, NULL)"));
    raw.exec(QStringLiteral("INSERT INTO stock_item_tags (name) VALUES ('mine'), ('watch')"));
    raw.exec(QStringLiteral("INSERT INTO stock_tags (stock_id, tag_id) VALUES (1, 1), (1, 2), (2, 2)"));
    raw.exec(QStringLiteral(
        "INSERT INTO note_items (title, content, op_top) VALUES ('plan', '[{\"insert\":\"x\\n\"}]', 1)"));
    if (version >= 2)
        raw.exec(QStringLiteral("INSERT INTO stock_trades (stock_id, trade_type, price, shares, remark) VALUES "
                                "(1, 0, '9.9', '100', 'first'), (2, 1, '310', '200', NULL)"));
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Waits for a future and returns its error text, or the empty text when it succeeded.
template<typename T>
QString errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newFileInMissingFolder();
    void newFileMatchesReference();
    void flagsRefuseOtherValues();
    void referencesAreNotEnforced();
    void upgrade_data();
    void upgrade();
    void currentVersionIsNotTouched();
    void versionAboveCurrent();
    void failedStepLeavesFileAsItWas();
    void notADatabase();
    void unopenableFolderIsRetried();
    void lockedFileIsRetried();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString file(const QString &name) const { return m_dir->filePath(name); }
    QString freshFile();
};

void TestSchema::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSchema::freshFile()
{
    const QString path = file(QStringLiteral("fresh.sqlite"));
    if (!QFile::exists(path)) {
        AppDatabase db(path);
        db.select(db.stockItemTags).waitForFinished();
    }
    return path;
}

void TestSchema::newFileInMissingFolder()
{
    const QString folder = file(QStringLiteral("a/b/c"));
    const QString path = folder + QStringLiteral("/stock_database.sqlite");
    AppDatabase db(path);
    QVERIFY(!QDir(file(QStringLiteral("a"))).exists());

    const QList<StockItemTag> stockTags = db.select(db.stockItemTags).result();
    QVERIFY(QFile::exists(path));
    QStringList tags;
    for (const StockItemTag &t : stockTags)
        tags << QStringLiteral("%1:%2:%3").arg(t.id).arg(t.name).arg(t.sortOrder);
    QCOMPARE(tags, QStringList({"1:短期:0", "2:中期:1", "3:长期:2", "4:买:3", "5:卖:4"}));

    QStringList noteTags;
    for (const NoteItemTag &t : db.select(db.noteItemTags).result())
        noteTags << QStringLiteral("%1:%2:%3").arg(t.id).arg(t.name).arg(t.sortOrder);
    QCOMPARE(noteTags, QStringList({"1:股票:0", "2:复盘:0", "3:政策:0"}));
    db.close().waitForFinished();

    Raw raw(path);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("13"));
    QCOMPARE(raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                                     "'sqlite_sequence' ORDER BY rowid")),
             kTables);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
}

void TestSchema::newFileMatchesReference()
{
    const QString reference = file(QStringLiteral("reference.sqlite"));
    {
        Raw raw(reference);
        for (const QString &sql : referenceSchema())
            raw.exec(sql);
    }
    Raw expected(reference);
    Raw actual(freshFile());
    for (const QString &table : kTables) {
        QCOMPARE(actual.columnNamesInOrder(table), expected.columnNamesInOrder(table));
        QCOMPARE(actual.columns(table), expected.columns(table));
    }
}

void TestSchema::flagsRefuseOtherValues()
{
    Raw raw(freshFile());
    raw.exec(QStringLiteral("INSERT INTO stock_items (market_type, name, code) VALUES ('1', 'a', 'sh600000')"));
    raw.exec(QStringLiteral("INSERT INTO note_items (title) VALUES ('n')"));
    raw.exec(QStringLiteral(
        "INSERT INTO message_items (stock_code, stock_name, msg_type, cond_kind) VALUES ('c', 'n', 1, 1)"));
    const QStringList flags = {"stock_items.op_top",   "stock_items.op_collect", "stock_items.op_delete",
                               "stock_items.op_buy",   "note_items.op_top",      "note_items.op_collect",
                               "note_items.op_delete", "message_items.is_read"};
    for (const QString &flag : flags) {
        const QStringList parts = flag.split(QLatin1Char('.'));
        QVERIFY2(!raw.tryExec(QStringLiteral("UPDATE %1 SET %2 = 2").arg(parts[0], parts[1])), qPrintable(flag));
        QVERIFY2(raw.tryExec(QStringLiteral("UPDATE %1 SET %2 = 1").arg(parts[0], parts[1])), qPrintable(flag));
    }
    QVERIFY(!raw.tryExec(
        QStringLiteral("INSERT INTO stock_items (market_type, name, code, op_top) VALUES ('1', 'b', 'c', 2)")));
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM stock_items")), QStringLiteral("1"));
}

void TestSchema::referencesAreNotEnforced()
{
    AppDatabase db(freshFile());
    AppDatabaseInternals::run<void>(db, [](DatabaseConnection &c) {
          c.insert(StockTagsCompanion::insert(99, 98));
          c.insert(StockTradesCompanion::insert(99, 0));
          c.insert(NoteAssetsCompanion::insert(77, QStringLiteral("cash")));
      }).waitForFinished();
    QCOMPARE(db.select(db.stockTags).result().size(), 1);
    QCOMPARE(db.select(db.stockTrades).result().size(), 1);
    QCOMPARE(db.select(db.noteAssets).result().size(), 1);
}

void TestSchema::upgrade_data()
{
    QTest::addColumn<int>("version");
    for (int v = 1; v <= 12; ++v)
        QTest::addRow("version %d", v) << v;
}

void TestSchema::upgrade()
{
    QFETCH(int, version);
    const QString path = file(QStringLiteral("old.sqlite"));
    buildVersionFile(path, version);

    AppDatabase db(path);
    const QList<StockItem> stocks = db.select(db.stockItems).result();
    const QList<StockTrade> trades = db.select(db.stockTrades).result();
    const QList<StockItemTag> stockTags = db.select(db.stockItemTags).result();
    const QList<NoteItemTag> noteTags = db.select(db.noteItemTags).result();
    const QList<NoteItem> notes = db.select(db.noteItems).result();
    db.close().waitForFinished();

    Raw actual(path);
    Raw expected(freshFile());
    QCOMPARE(actual.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("13"));
    for (const QString &table : kTables)
        QCOMPARE(actual.columns(table), expected.columns(table));

    // The user's rows are kept, with the defaults of the added columns.
    QCOMPARE(stocks.size(), 2);
    QCOMPARE(stocks[0].name, QStringLiteral("平安银行"));
    QCOMPARE(stocks[0].createdAt, QDateTime::fromSecsSinceEpoch(1700000000));
    QCOMPARE(stocks[0].currentPrice, opt("10.5"));
    QCOMPARE(stocks[0].rBuyPrice, opt("9.8"));
    QVERIFY(stocks[0].opBuy);
    QCOMPARE(stocks[1].code, QStringLiteral("hk00700"));
    QCOMPARE(stocks[1].rHoldStatus, qint64(0));
    QCOMPARE(stocks[1].alias, kNull);
    QCOMPARE(stocks[1].rNote, kNull);

    QStringList tagNames;
    for (const StockItemTag &t : stockTags) {
        tagNames << t.name;
        QCOMPARE(t.sortOrder, qint64(0));
    }
    QCOMPARE(tagNames, QStringList({"mine", "watch"}));
    QCOMPARE(actual.value(QStringLiteral("SELECT COUNT(*) FROM stock_tags")), QStringLiteral("3"));

    QStringList noteTagNames;
    for (const NoteItemTag &t : noteTags) {
        noteTagNames << t.name;
        QCOMPARE(t.sortOrder, qint64(0));
    }
    QCOMPARE(noteTagNames, QStringList({"股票", "复盘", "政策"}));
    QCOMPARE(notes.size(), 1);
    QVERIFY(notes[0].opTop);

    if (version == 1) {
        QVERIFY(trades.isEmpty());
    } else {
        QCOMPARE(trades.size(), 2);
        QCOMPARE(trades[0].price, opt("9.9"));
        QCOMPARE(trades[1].shares, opt("200"));
        QVERIFY(!trades[0].tradeDate.has_value());
        QCOMPARE(trades[1].closePrice, kNull);
        QCOMPARE(trades[1].planSalePrice, kNull);
        if (version <= 6) {
            // The legacy price and shares become the opening ones.
            QCOMPARE(trades[0].openPrice, opt("9.9"));
            QCOMPARE(trades[0].openShares, opt("100"));
            QCOMPARE(trades[1].openPrice, opt("310"));
        } else {
            QCOMPARE(trades[0].openPrice, kNull);
            QCOMPARE(trades[1].openShares, kNull);
        }
    }
    QCOMPARE(actual.value(QStringLiteral("SELECT COUNT(*) FROM message_items")), QStringLiteral("0"));
    QCOMPARE(actual.value(QStringLiteral("SELECT COUNT(*) FROM note_assets")), QStringLiteral("0"));
}

void TestSchema::currentVersionIsNotTouched()
{
    const QString path = freshFile();
    {
        Raw raw(path);
        raw.exec(QStringLiteral("INSERT INTO note_items (title) VALUES ('kept')"));
    }
    const QByteArray before = fileHash(path);
    AppDatabase db(path);
    QCOMPARE(db.select(db.noteItems).result().size(), 1);
    QCOMPARE(db.select(db.stockItemTags).result().size(), 5);
    db.close().waitForFinished();
    QCOMPARE(fileHash(path), before);
}

void TestSchema::versionAboveCurrent()
{
    const QString path = file(QStringLiteral("future.sqlite"));
    {
        Raw raw(path);
        raw.exec(QStringLiteral("CREATE TABLE stock_items (id INTEGER PRIMARY KEY, extra TEXT)"));
        raw.exec(QStringLiteral("PRAGMA user_version = 20"));
    }
    AppDatabase db(path);
    db.customStatement(QStringLiteral("SELECT 1")).waitForFinished();
    db.close().waitForFinished();
    Raw raw(path);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("13"));
    QCOMPARE(raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")),
             QStringList({"stock_items"}));
    QCOMPARE(raw.columnNamesInOrder(QStringLiteral("stock_items")), QStringList({"id", "extra"}));
}

void TestSchema::failedStepLeavesFileAsItWas()
{
    // Another program added a column of a later version: its upgrade step fails half-way.
    const QString path = file(QStringLiteral("odd.sqlite"));
    buildVersionFile(path, 5);
    {
        Raw raw(path);
        raw.exec(QStringLiteral("ALTER TABLE stock_items ADD COLUMN r_hold_status INTEGER NOT NULL DEFAULT 0"));
    }
    const QByteArray before = fileHash(path);
    {
        AppDatabase db(path);
        const QString first = errorOf(db.select(db.stockItems));
        QVERIFY2(first.contains(QStringLiteral("duplicate column")), qPrintable(first));
        // Remembered: later statements fail the same way without another attempt.
        QCOMPARE(errorOf(db.select(db.noteItems)), first);
        QCOMPARE(errorOf(db.customStatement(QStringLiteral("SELECT 1"))), first);
    }
    QCOMPARE(fileHash(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));

    // Once the file is mended, the next opening upgrades it.
    {
        Raw raw(path);
        raw.exec(QStringLiteral("ALTER TABLE stock_items DROP COLUMN r_hold_status"));
    }
    AppDatabase db(path);
    QCOMPARE(db.select(db.stockItems).result().size(), 2);
    QCOMPARE(db.select(db.stockTrades).result().first().openPrice, opt("9.9"));
}

void TestSchema::notADatabase()
{
    const QString path = file(QStringLiteral("notes.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 200; ++i)
            f.write("This is a plain text file, not a database.\n");
    }
    const QByteArray before = fileHash(path);
    AppDatabase db(path);
    for (int i = 0; i < 3; ++i) {
        try {
            db.select(db.noteItems).waitForFinished();
            QFAIL("a statement on a file that is not a database succeeded");
        } catch (const SqliteError &e) {
            QCOMPARE(e.code(), SQLITE_NOTADB);
        }
    }
    QVERIFY(!errorOf(db.customStatement(QStringLiteral("SELECT 1"))).isEmpty());
    db.close().waitForFinished();
    QCOMPARE(fileHash(path), before);
}

void TestSchema::unopenableFolderIsRetried()
{
    // A file stands where the folder should be.
    const QString blocker = file(QStringLiteral("data"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    AppDatabase db(blocker + QStringLiteral("/sub/stock_database.sqlite"));
    auto first = db.select(db.noteItems);
    auto second = db.select(db.noteItems);
    QVERIFY(!errorOf(first).isEmpty());
    QVERIFY(!errorOf(second).isEmpty());

    QVERIFY(QFile::remove(blocker));
    QCOMPARE(db.select(db.stockItemTags).result().size(), 5);
    QVERIFY(QFile::exists(blocker + QStringLiteral("/sub/stock_database.sqlite")));
}

void TestSchema::lockedFileIsRetried()
{
    // Another program holds the file locked past the busy time while the opening reads it.
    const QString path = file(QStringLiteral("old.sqlite"));
    buildVersionFile(path, 12);
    auto other = std::make_unique<Raw>(path);
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));

    AppDatabase db(path);
    auto first = db.select(db.stockItems);
    auto waiting = db.select(db.noteItems);
    const QString error = errorOf(first);
    QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
    QCOMPARE(errorOf(waiting), error);

    // Once the lock is gone, the next statement opens and upgrades the file: the lock was not remembered.
    other->exec(QStringLiteral("ROLLBACK"));
    other.reset();
    QCOMPARE(db.select(db.stockItems).result().size(), 2);
    QVERIFY(db.select(db.noteAssets).result().isEmpty());
    Raw raw(path);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("13"));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"

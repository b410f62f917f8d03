/*
 * Builds SQL from table descriptions and column values, runs it on one SQLite connection and
 * brings the schema up to date. open() comes first, then migrate(), since the writes need the
 * current tables. Inserts, replaces and updates by key find their statement in m_writes by a bit
 * mask of present columns; conditional updates, deletes and free SQL go through bound() and the
 * text-keyed m_statements. Both caches hand statements out through take(), which marks them held
 * until the caller's StatementReset gives them back.
 */
#include "common/database/database_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

enum WriteKind { InsertKind, UpsertKind, ReplaceKind, UpdateKind };

// The limit is inclusive: 64 parameters are still cached, 65 are not.
constexpr int kMaxCachedParameters = 64;

QString columnName(const TableInfo &table, int column)
{
    return quoted(table.columns[column].name);
}

// Bit c of the mask stands for column c. With key columns 0 and 1, mask 5 (binary 101) fails
// because bit 1 is clear, and mask 7 passes.
bool keyPresent(const TableInfo &table, quint64 mask)
{
    for (int k = 0; k < table.keyCount; ++k) {
        if (!((mask >> table.keyColumns[k]) & 1u))
            return false;
    }
    return true;
}

QString valuesText(const TableInfo &table, const ColumnValues &values)
{
    QStringList parts;
    for (const ColumnValues::Entry &e : values.entries())
        parts << table.columns[e.column].fieldName() + QStringLiteral(": ") + e.value.debugText();
    return table.sqlName() + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// A NULL value matches no row, since = is never true for NULL in SQL.
SqlCondition SqlCondition::equals(const TableInfo &table, int column, const SqlValue &value)
{
    return {quoted(table.name) + QLatin1Char('.') + columnName(table, column) + QStringLiteral(" = ?"), {value}};
}

SqlCondition SqlCondition::in(const TableInfo &table, int column, const SqlValues &values)
{
    // The constant 0 is false for each row. Empty text would mean no condition, and a delete or
    // update would then reach the whole table.
    if (values.isEmpty())
        return {QStringLiteral("0"), {}};
    QString marks;
    marks.reserve(values.size() * 3);
    for (int i = 0; i < values.size(); ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return {quoted(table.name) + QLatin1Char('.') + columnName(table, column) + QStringLiteral(" IN (") + marks
                + QLatin1Char(')'),
            values};
}

SqlCondition SqlCondition::operator&&(const SqlCondition &other) const
{
    if (sql.isEmpty())
        return other;
    if (other.sql.isEmpty())
        return *this;
    // The parentheses keep an OR inside either side from regrouping around the AND. The values are
    // joined in the order of the texts because ? marks are matched by position.
    return {QLatin1Char('(') + sql + QStringLiteral(") AND (") + other.sql + QLatin1Char(')'), args + other.args};
}

DatabaseConnection::DatabaseConnection(const QString &path) : m_path(path)
{
}

DatabaseConnection::~DatabaseConnection()
{
    close();
}

void DatabaseConnection::open()
{
    if (isOpen())
        return;
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    m_sqlite.open(info.absoluteFilePath());
    // The REFERENCES clauses are declarations only: deletes never cascade or fail on them, whatever the
    // SQLite build's default.
    m_sqlite.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

void DatabaseConnection::close()
{
    // The statements belong to the connection, so they go before it. References handed out by
    // statement() or bound() are invalid from here on.
    m_writes.clear();
    m_statements.clear();
    m_transient.clear();
    m_sqlite.close();
}

int DatabaseConnection::userVersion()
{
    return int(scalar(QStringLiteral("PRAGMA user_version")).toInteger());
}

void DatabaseConnection::migrate()
{
    // Reading the version is the first read of the file: a file that is not a database fails here,
    // before anything is written.
    if (userVersion() == schemaVersion)
        return;
    SqliteTransaction transaction(m_sqlite);
    // Read again inside the transaction, because another connection may have changed the version
    // since the first read.
    const int stored = userVersion();
    if (stored != schemaVersion) {
        // SQLite reports 0 for a file whose version was never set, so 0 is taken as a new file.
        if (stored == 0)
            createTables();
        else
            upgrade(stored);
        // SQLite rolls user_version back with the transaction, so a failed step leaves the old
        // number with the old tables and the next attempt starts from there.
        m_sqlite.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    }
    transaction.commit();
}

void DatabaseConnection::createTables()
{
    for (const TableInfo *table : tablesInCreationOrder())
        m_sqlite.exec(table->createStatement());

    struct Seed
    {
        const char *name;
        int sortOrder;
    };
    static const Seed stockTags[] = {{"短期", 0}, {"中期", 1}, {"长期", 2}, {"买", 3}, {"卖", 4}};
    SqliteTransaction batch(m_sqlite);
    for (const Seed &seed : stockTags) {
        StockItemTagsCompanion tag = StockItemTagsCompanion::insert(QString::fromUtf8(seed.name));
        tag.sortOrder = qint64(seed.sortOrder);
        insert(tag);
    }
    batch.commit();
    seedDefaultNoteTags();
}

void DatabaseConnection::seedDefaultNoteTags()
{
    SqliteTransaction batch(m_sqlite);
    for (const char *name : {"股票", "复盘", "政策"})
        insert(NoteItemTagsCompanion::insert(QString::fromUtf8(name)));
    batch.commit();
}

// SQLite fills existing rows from the column's default, so a NOT NULL column can only be added
// here if its default is not NULL.
void DatabaseConnection::addColumn(const TableInfo &table, int column)
{
    m_sqlite.exec(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table.name), table.columns[column].definition()));
}

// Each condition tests the version the file started from, so an old file collects all later steps
// in order: from 11 it gets the alias column and the note asset table, from 12 only the table. A
// new step needs a higher schemaVersion.
void DatabaseConnection::upgrade(int v)
{
    // A table is created with its full current definition, so a step never adds a column to a table
    // that an earlier step of the same upgrade created.
    const TableInfo &stocks = StockItem::table();
    const TableInfo &trades = StockTrade::table();
    if (v == 1)
        m_sqlite.exec(trades.createStatement());
    if (v <= 2) {
        m_sqlite.exec(NoteItemTag::table().createStatement());
        m_sqlite.exec(NoteTag::table().createStatement());
        seedDefaultNoteTags();
    }
    if (v <= 3)
        addColumn(stocks, StockItemsColumn::rHoldShares);
    if (v <= 4)
        addColumn(stocks, StockItemsColumn::rNote);
    if (v >= 2 && v <= 5)
        addColumn(trades, StockTradesColumn::tradeDate);
    if (v >= 2 && v <= 6) {
        for (int c : {StockTradesColumn::openPrice, StockTradesColumn::openShares, StockTradesColumn::closePrice,
                      StockTradesColumn::closeShares, StockTradesColumn::planBuyPrice,
                      StockTradesColumn::planSalePrice})
            addColumn(trades, c);
        // Gives trades already recorded their opening values. It must follow the loop that adds
        // the target columns; a file from version 1 skips it because its trades table is new and
        // empty.
        m_sqlite.exec(
            QStringLiteral("UPDATE \"stock_trades\" SET \"open_price\" = \"price\", \"open_shares\" = \"shares\""));
    }
    if (v <= 7)
        addColumn(stocks, StockItemsColumn::rHoldStatus);
    if (v <= 8)
        addColumn(StockItemTag::table(), StockItemTagsColumn::sortOrder);
    if (v >= 3 && v <= 9)
        addColumn(NoteItemTag::table(), NoteItemTagsColumn::sortOrder);
    if (v <= 10)
        m_sqlite.exec(MessageItem::table().createStatement());
    if (v <= 11)
        addColumn(stocks, StockItemsColumn::alias);
    if (v <= 12)
        m_sqlite.exec(NoteAsset::table().createStatement());
}

SqliteStatement &DatabaseConnection::statement(const QString &sql)
{
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return take(*it);
    auto s = std::make_shared<SqliteStatement>(m_sqlite, sql);
    // Statements with many parameters are not kept: their text varies with the length of a list.
    if (s->parameterCount() > kMaxCachedParameters)
        return transient(std::move(s));
    // The hash shares ownership of the statement, so growing it later does not move what the
    // caller holds by reference.
    m_statements.insert(sql, s);
    return take(s);
}

SqliteStatement &DatabaseConnection::take(const std::shared_ptr<SqliteStatement> &cached)
{
    if (cached->inUse())
        return transient(std::make_shared<SqliteStatement>(m_sqlite, cached->sql()));
    cached->setInUse(true);
    return *cached;
}

SqliteStatement &DatabaseConnection::transient(std::shared_ptr<SqliteStatement> statement)
{
    // Kept while held; one that was given back is no longer needed.
    m_transient.removeIf([](const std::shared_ptr<SqliteStatement> &s) { return !s->inUse(); });
    statement->setInUse(true);
    // The list gets a copy of the pointer: moving it would leave the return below nothing to
    // dereference.
    m_transient.append(statement);
    return *statement;
}

SqliteStatement &DatabaseConnection::bound(const QString &sql, const SqlValues &args)
{
    SqliteStatement &s = statement(sql);
    try {
        s.reset();
        s.bindAll(args);
    } catch (...) {
        // The caller creates its StatementReset only after this function returns, so a failed bind
        // must release the statement here. Otherwise it would stay held and each later use would
        // prepare another.
        s.reset();
        s.setInUse(false);
        throw;
    }
    return s;
}

int DatabaseConnection::execute(const QString &sql, const SqlValues &args)
{
    SqliteStatement &s = bound(sql, args);
    StatementReset reset(s);
    s.run();
    return m_sqlite.changes();
}

SqlValue DatabaseConnection::scalar(const QString &sql, const SqlValues &args)
{
    SqliteStatement &s = bound(sql, args);
    StatementReset reset(s);
    // The result is built before the guard resets the statement. No row and a NULL in the first
    // column look the same to the caller.
    return s.step() ? s.column(0) : SqlValue();
}

// Fills args only when there is a condition. The tail is added as plain text and brings no values,
// so it must not contain a ? mark.
QString DatabaseConnection::selectSql(const TableInfo &table, const SqlCondition &condition, const QString &tail,
                                      SqlValues &args)
{
    QString sql = QStringLiteral("SELECT ") + table.selectList(table.sqlName()) + QStringLiteral(" FROM ")
                  + quoted(table.name);
    if (!condition.sql.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + condition.sql;
        args = condition.args;
    }
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    return sql;
}

// The key compares tables by address, so a table must keep one TableInfo object to find its
// statements again. Marks are placed in ascending column order and callers bind entries in
// sequence, so entries() must have that order too. With columns a, b and c, an insert with mask 5
// becomes INSERT INTO t (a, c) VALUES (?, ?). The mask has room for 64 columns.
SqliteStatement &DatabaseConnection::writeStatement(const TableInfo &table, int kind, quint64 mask)
{
    const WriteKey key{&table, kind, mask};
    auto it = m_writes.constFind(key);
    if (it != m_writes.constEnd())
        return take(*it);

    QStringList names;
    QStringList marks;
    QStringList sets;
    for (int c = 0; c < table.columnCount; ++c) {
        const bool present = (mask >> c) & 1u;
        const ColumnInfo &column = table.columns[c];
        if (kind == UpdateKind) {
            if (present)
                sets << columnName(table, c) + QStringLiteral(" = ?");
            continue;
        }
        // replaceChecked() must skip the same key and hidden columns, or its values shift onto the
        // wrong marks. A default goes into the text without a mark: with key id, name present and
        // rank absent with default 0, the result is SET name = ?, rank = 0 WHERE id = ?.
        if (kind == ReplaceKind) {
            if (table.isKey(c) || column.hidden)
                continue;
            if (present)
                sets << columnName(table, c) + QStringLiteral(" = ?");
            else if (column.hasDefault())
                sets << columnName(table, c) + QStringLiteral(" = ") + column.defaultExpression();
            continue;
        }
        if (!present)
            continue;
        names << columnName(table, c);
        marks << QStringLiteral("?");
        // Key and hidden columns are written on insert but left alone in an existing row. In
        // SQLite, excluded names the row that could not be inserted.
        if (!table.isKey(c) && !column.hidden)
            sets << columnName(table, c) + QStringLiteral(" = excluded.") + columnName(table, c);
    }

    QString sql;
    if (kind == UpdateKind) {
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(quoted(table.name), sets.join(QStringLiteral(", ")), columnName(table, table.keyColumns[0]));
    } else if (kind == ReplaceKind) {
        // SET needs at least one assignment. Setting the key to itself changes nothing, yet SQLite
        // counts the matched row, so replaceChecked() can still tell whether it exists.
        if (sets.isEmpty())
            sets << columnName(table, table.keyColumns[0]) + QStringLiteral(" = ") +
                        columnName(table, table.keyColumns[0]);
        QStringList where;
        for (int k = 0; k < table.keyCount; ++k)
            where << columnName(table, table.keyColumns[k]) + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quoted(table.name), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    } else {
        // SQL allows no empty column list, so a row with nothing present needs this form.
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table.name))
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quoted(table.name), names.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", ")));
        // Without the complete key the statement stays a plain insert. With only key columns
        // present there is nothing to update, and DO NOTHING keeps the existing row.
        if (kind == UpsertKind && keyPresent(table, mask)) {
            QStringList keys;
            for (int k = 0; k < table.keyCount; ++k)
                keys << columnName(table, table.keyColumns[k]);
            sql += QStringLiteral(" ON CONFLICT (%1) ").arg(keys.join(QStringLiteral(", ")));
            sql += sets.isEmpty() ? QStringLiteral("DO NOTHING")
                                  : QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
        }
    }
    auto s = std::make_shared<SqliteStatement>(m_sqlite, sql);
    // No parameter limit is needed here: the text follows from the key alone, and the table's
    // columns bound the number of marks.
    m_writes.insert(key, s);
    return take(s);
}

// Collects every missing key column before throwing, so one error names them all. replaceChecked()
// dereferences the key values untested and relies on this.
void DatabaseConnection::checkKey(const TableInfo &table, const ColumnValues &values, const QString &rowText)
{
    QList<RefusedField> refused;
    for (int k = 0; k < table.keyCount; ++k) {
        if (!values.has(table.keyColumns[k]))
            refused.append({table.columns[table.keyColumns[k]].fieldName(), RefusedField::Missing});
    }
    if (!refused.isEmpty())
        throw InvalidDataError(rowText, refused);
}

qint64 DatabaseConnection::insertColumns(const TableInfo &table, const ColumnValues &values, bool updateOnConflict)
{
    const QList<RefusedField> refused = validateColumns(table, values, WriteMode::Insert);
    if (!refused.isEmpty())
        throw InvalidDataError(valuesText(table, values), refused);
    return insertChecked(table, values, updateOnConflict);
}

bool DatabaseConnection::replaceColumns(const TableInfo &table, const ColumnValues &values)
{
    const QList<RefusedField> refused = validateColumns(table, values, WriteMode::Insert);
    if (!refused.isEmpty())
        throw InvalidDataError(valuesText(table, values), refused);
    checkKey(table, values, valuesText(table, values));
    return replaceChecked(table, values);
}

int DatabaseConnection::updateColumns(const TableInfo &table, const ColumnValues &values,
                                      const SqlCondition &condition)
{
    const QList<RefusedField> refused = validateColumns(table, values, WriteMode::Update);
    if (!refused.isEmpty())
        throw InvalidDataError(valuesText(table, values), refused);
    return updateChecked(table, values, condition);
}

qint64 DatabaseConnection::insertChecked(const TableInfo &table, const ColumnValues &values, bool updateOnConflict)
{
    SqliteStatement &s = writeStatement(table, updateOnConflict ? UpsertKind : InsertKind, values.mask());
    StatementReset reset(s);
    int i = 1;
    for (const ColumnValues::Entry &e : values.entries())
        s.bind(i++, e.value);
    s.run();
    // SQLite's last insert id does not move when an upsert updates a row, so the given key is
    // returned: upserting an existing id 7 returns 7 even if the last insert made row 12.
    if (updateOnConflict && table.keyCount == 1 && values.has(table.keyColumns[0]))
        return values.find(table.keyColumns[0])->toInteger();
    return m_sqlite.lastInsertRowId();
}

bool DatabaseConnection::replaceChecked(const TableInfo &table, const ColumnValues &values)
{
    SqliteStatement &s = writeStatement(table, ReplaceKind, values.mask());
    StatementReset reset(s);
    int i = 1;
    for (const ColumnValues::Entry &e : values.entries()) {
        if (!table.isKey(e.column) && !table.columns[e.column].hidden)
            s.bind(i++, e.value);
    }
    for (int k = 0; k < table.keyCount; ++k)
        s.bind(i++, *values.find(table.keyColumns[k]));
    s.run();
    // False means that no row has this key; a replace never inserts one.
    return m_sqlite.changes() > 0;
}

// Condition texts vary, so the statement is cached by its text through execute(), not by mask. An
// empty condition updates every row.
int DatabaseConnection::updateChecked(const TableInfo &table, const ColumnValues &values,
                                      const SqlCondition &condition)
{
    if (values.isEmpty())
        return 0;
    QStringList sets;
    SqlValues args;
    args.reserve(qsizetype(values.entries().size()) + condition.args.size());
    for (const ColumnValues::Entry &e : values.entries()) {
        sets << columnName(table, e.column) + QStringLiteral(" = ?");
        args << e.value;
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table.name), sets.join(QStringLiteral(", ")));
    if (!condition.sql.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + condition.sql;
        args += condition.args;
    }
    return execute(sql, args);
}

int DatabaseConnection::updateByKeysChecked(const TableInfo &table, const ColumnValues &values,
                                            const SqlValues &keys)
{
    if (values.isEmpty() || keys.isEmpty())
        return 0;
    if (table.keyCount != 1)
        throw DatabaseError(QStringLiteral("%1 has no single key column").arg(table.name));
    // The values are bound once; only the key changes from row to row.
    SqliteStatement &s = writeStatement(table, UpdateKind, values.mask());
    StatementReset reset(s);
    int i = 1;
    for (const ColumnValues::Entry &e : values.entries())
        s.bind(i++, e.value);
    int changed = 0;
    for (const SqlValue &key : keys) {
        // After the loop above, i is the key's mark: with two values bound at 1 and 2, the key
        // goes to 3.
        s.bind(i, key);
        s.run();
        changed += m_sqlite.changes();
        // Readies the statement for the next key; the values bound before the loop have to survive
        // it.
        s.rewind();
    }
    return changed;
}

// An empty condition deletes every row, while SqlCondition::in() with an empty list deletes none.
int DatabaseConnection::deleteWhere(const TableInfo &table, const SqlCondition &condition)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoted(table.name);
    if (!condition.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.sql;
    return execute(sql, condition.args);
}

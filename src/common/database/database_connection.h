#pragma once

// The synchronous core of a data source: one SQLite connection to one file, its schema (creation and
// upgrade to the current version), a cache of prepared statements and the four kinds of write. AppDatabase
// runs it on its worker thread; storage tests may drive it directly.

#include "common/database/sqlite_db.h"
#include "common/database/table_info.h"
#include "common/database/tables.h"

#include <QHash>
#include <QString>

#include <memory>

// A WHERE condition of our own making: SQL text from our code, every value a bound parameter.
struct SqlCondition
{
    QString sql;
    SqlValues args;

    // "column" = value, with the column's name from a table description.
    static SqlCondition equals(const TableInfo &table, int column, const SqlValue &value);
    // "column" IN (?, ?, ...); an empty list matches nothing.
    static SqlCondition in(const TableInfo &table, int column, const SqlValues &values);
    SqlCondition operator&&(const SqlCondition &other) const;
};

class DatabaseConnection
{
public:
    static constexpr int schemaVersion = 13;

    explicit DatabaseConnection(const QString &path);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    QString path() const { return m_path; }

    // Creates the folder chain and opens (or creates) the file. Throws DatabaseError or SqliteError.
    void open();
    // Brings the file to the current schema version: creates a new file's tables and seed rows, or runs
    // the upgrade steps of an older file, together with the version change in one transaction.
    void migrate();
    void close();
    bool isOpen() const { return m_sqlite.isOpen(); }

    SqliteConnection &sqlite() { return m_sqlite; }
    // A prepared statement for the SQL text, kept for reuse, held by the caller until its StatementReset.
    // A statement still held (a loop still stepping over it) is never handed out again: a nested use of
    // the same text gets a statement of its own, so it cannot reset the loop.
    SqliteStatement &statement(const QString &sql);
    // The statement of the SQL text, bound to the values; reset it after use (StatementReset).
    SqliteStatement &bound(const QString &sql, const SqlValues &args);
    // Runs a statement with bound values; returns the number of rows it changed.
    int execute(const QString &sql, const SqlValues &args = {});
    // The first column of the first row, or NULL.
    SqlValue scalar(const QString &sql, const SqlValues &args = {});
    int userVersion();

    // Every read goes through a statement that is bound and reset here.
    template<typename Row>
    QList<Row> select(const QString &sql, const SqlValues &args = {}, const QString &prefix = {})
    {
        SqliteStatement &s = bound(sql, args);
        StatementReset reset(s);
        return Row::readAll(s, prefix);
    }
    // SELECT every column of the table [WHERE condition] [tail, e.g. ORDER BY].
    template<typename Row>
    QList<Row> selectWhere(const SqlCondition &condition, const QString &tail = {})
    {
        SqlValues args;
        return select<Row>(selectSql(Row::table(), condition, tail, args), args);
    }

    // The four kinds of write, each checked by the integrity rules first (InvalidDataError). A whole row
    // record may be written wherever a partial row may; it has every column present.
    // Insert: the present columns; absent ones take their SQL default. Returns the new row id.
    template<typename Companion>
    qint64 insert(const Companion &row)
    {
        return insertChecked(Companion::table(), checked(row, WriteMode::Insert), false);
    }
    // Insert, or, when a row with the same key exists, update its present columns and keep the others.
    // Returns the row id.
    template<typename Companion>
    qint64 insertOnConflictUpdate(const Companion &row)
    {
        return insertChecked(Companion::table(), checked(row, WriteMode::Insert), true);
    }
    // Update of the row with the same key: present columns take their values, absent ones with a default
    // are reset to it, the others keep theirs. Returns whether a row was changed.
    template<typename Companion>
    bool replace(const Companion &row)
    {
        ColumnValues values = checked(row, WriteMode::Insert);
        checkKey(Companion::table(), values, row.toString());
        return replaceChecked(Companion::table(), values);
    }
    // Update of the present columns of every row that matches; no default applies. Returns the number of
    // rows changed (0 without running anything when no column is present).
    template<typename Companion>
    int updateWhere(const Companion &row, const SqlCondition &condition)
    {
        return updateChecked(Companion::table(), checked(row, WriteMode::Update), condition);
    }
    // The same update of the rows with these keys (a table with one key column), through one cached
    // statement for each set of columns. Returns the number of rows changed.
    template<typename Companion>
    int updateByKeys(const Companion &row, const SqlValues &keys)
    {
        return updateByKeysChecked(Companion::table(), checked(row, WriteMode::Update), keys);
    }
    int deleteWhere(const TableInfo &table, const SqlCondition &condition);

    // The same writes on plain column values.
    qint64 insertColumns(const TableInfo &table, const ColumnValues &values, bool updateOnConflict = false);
    bool replaceColumns(const TableInfo &table, const ColumnValues &values);
    int updateColumns(const TableInfo &table, const ColumnValues &values, const SqlCondition &condition);

    // Inserts the three default note tags.
    void seedDefaultNoteTags();

private:
    template<typename Companion>
    static ColumnValues checked(const Companion &row, WriteMode mode)
    {
        ColumnValues values = row.toColumns();
        const QList<RefusedField> refused = validateColumns(Companion::table(), values, mode);
        if (!refused.isEmpty())
            throw InvalidDataError(row.toString(), refused);
        return values;
    }
    static void checkKey(const TableInfo &table, const ColumnValues &values, const QString &rowText);
    qint64 insertChecked(const TableInfo &table, const ColumnValues &values, bool updateOnConflict);
    bool replaceChecked(const TableInfo &table, const ColumnValues &values);
    int updateChecked(const TableInfo &table, const ColumnValues &values, const SqlCondition &condition);
    int updateByKeysChecked(const TableInfo &table, const ColumnValues &values, const SqlValues &keys);

    static QString selectSql(const TableInfo &table, const SqlCondition &condition, const QString &tail,
                             SqlValues &args);
    SqliteStatement &writeStatement(const TableInfo &table, int kind, quint64 mask);
    // Marks a cached statement held, or, when it is held already, makes a transient one of the same text.
    SqliteStatement &take(const std::shared_ptr<SqliteStatement> &cached);
    SqliteStatement &transient(std::shared_ptr<SqliteStatement> statement);
    void createTables();
    void upgrade(int from);
    void addColumn(const TableInfo &table, int column);

    QString m_path;
    SqliteConnection m_sqlite;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    struct WriteKey
    {
        const TableInfo *table;
        int kind;
        quint64 mask;
        bool operator==(const WriteKey &) const = default;
    };
    friend size_t qHash(const WriteKey &key, size_t seed) noexcept
    {
        return qHashMulti(seed, quintptr(key.table), key.kind, key.mask);
    }
    QHash<WriteKey, std::shared_ptr<SqliteStatement>> m_writes;
    QList<std::shared_ptr<SqliteStatement>> m_transient;
};

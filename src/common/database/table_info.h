#pragma once

// What the storage layer knows of a table: its columns with their definitions, its key, the values of a
// partial row by column, and the integrity rules that a write must pass before SQL runs.

#include "common/database/sqlite_db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

enum class ColumnKind : quint8 {
    Integer,  // INTEGER: a 64-bit integer
    Text,     // TEXT
    Flag,     // INTEGER 0 or 1: a boolean
    DateTime, // INTEGER: whole seconds since the Unix epoch, a UTC date-time when read
};

enum class ColumnDefault : quint8 {
    NoDefault,
    Now,  // the Unix time of the insert, in whole seconds
    Zero, // 0
};

struct ColumnInfo
{
    const char *name;  // SQL name
    const char *field; // camelCase field name of the row record
    ColumnKind kind;
    bool nullable;
    ColumnDefault defaultValue;
    const char *constraint; // "", "PRIMARY KEY AUTOINCREMENT" or a REFERENCES clause
    bool hidden = false;    // SQLite's own rowid: settable, but not declared, listed or read

    QString sqlName() const { return QString::fromLatin1(name); }
    QString fieldName() const { return QString::fromLatin1(field); }
    bool hasDefault() const { return defaultValue != ColumnDefault::NoDefault; }
    bool isAutoIncrement() const;
    // NOT NULL without default and not filled by SQLite: every insert must give it.
    bool requiredOnInsert() const;
    // The SQL expression of the default ("0" or the current time).
    QString defaultExpression() const;
    // The full definition as in CREATE TABLE and ADD COLUMN.
    QString definition() const;
};

struct TableInfo
{
    const char *name;
    const ColumnInfo *columns;
    int columnCount;
    int keyColumns[2]; // indices into columns
    int keyCount;

    QString sqlName() const { return QString::fromLatin1(name); }
    const ColumnInfo &column(int index) const { return columns[index]; }
    // The index of a column by its SQL name, or -1.
    int indexOf(QStringView sqlName) const;
    bool isKey(int index) const;
    QString createStatement() const;
    // "t"."a", "t"."b", ... of every declared column; with a prefix each one as "t"."a" AS "prefix.a".
    QString selectList(const QString &tableRef, const QString &prefix = {}) const;
};

// Double-quotes an identifier of our own.
QString quoted(const char *identifier);
QString quoted(const QString &identifier);

// The present columns of a partial row: (column index, value) in column order.
class ColumnValues
{
public:
    struct Entry
    {
        int column;
        SqlValue value;
    };

    void set(int column, SqlValue value);
    bool has(int column) const { return (m_mask >> column) & 1u; }
    const SqlValue *find(int column) const;
    quint64 mask() const { return m_mask; }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }
    void reserve(int n) { m_entries.reserve(size_t(n)); }

private:
    std::vector<Entry> m_entries;
    quint64 m_mask = 0;
};

// insert, insert-or-update and replace test in insert mode; an update with a condition in update mode.
enum class WriteMode { Insert, Update };

struct RefusedField
{
    enum Reason {
        Missing,     // required on insert but absent
        EmptyValue,  // present and NULL for a NOT NULL column
        NotAFlag,    // a flag other than 0 or 1
        WrongType,   // a value of another kind than the column
    };
    QString field;
    Reason reason;

    QString reasonText() const;
    bool operator==(const RefusedField &) const = default;
};

// The fields of a write that break the integrity rules; empty when it may be written.
QList<RefusedField> validateColumns(const TableInfo &table, const ColumnValues &values, WriteMode mode);

// A write refused before SQL ran: the partial row's text form and each refused field.
class InvalidDataError : public DatabaseError
{
public:
    InvalidDataError(const QString &rowText, const QList<RefusedField> &fields);
    QString rowText() const { return m_rowText; }
    QList<RefusedField> fields() const { return m_fields; }
    QStringList fieldNames() const;

private:
    QString m_rowText;
    QList<RefusedField> m_fields;
};

#pragma once

// A thin RAII layer over the SQLite 3 C API: values, errors, a connection, prepared statements and
// transactions. Nothing here knows the application's tables.

#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQL value: NULL, a 64-bit integer, a real or a text.
class SqlValue
{
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : m_value(qint64(v)) {}
    SqlValue(qint64 v) : m_value(v) {}
    SqlValue(bool v) : m_value(qint64(v ? 1 : 0)) {}
    SqlValue(double v) : m_value(v) {}
    SqlValue(const QString &v) : m_value(v) {}
    SqlValue(QString &&v) : m_value(std::move(v)) {}
    SqlValue(const char *v) : m_value(QString::fromUtf8(v)) {}

    bool isNull() const { return m_value.index() == 0; }
    bool isInteger() const { return m_value.index() == 1; }
    bool isReal() const { return m_value.index() == 2; }
    bool isText() const { return m_value.index() == 3; }

    // The value itself; 0 or an empty text when it is of another kind.
    qint64 toInteger() const;
    double toReal() const;
    QString toText() const;

    // A short form for diagnostics: NULL, a number, or the text in quotes.
    QString debugText() const;

    bool operator==(const SqlValue &other) const = default;

private:
    std::variant<std::monostate, qint64, double, QString> m_value;
};

using SqlValues = QList<SqlValue>;

// Every failure of the storage layer.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A failure reported by SQLite, with its primary and extended result codes.
class SqliteError : public DatabaseError
{
public:
    SqliteError(int code, int extendedCode, const QString &message);
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }

private:
    int m_code;
    int m_extendedCode;
};

// The fundamental type of a result column (the values of SQLite's own constants).
enum class SqlType { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

class SqliteConnection
{
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens (and with create, makes) the file for reading and writing; throws SqliteError.
    void open(const QString &path, bool create = true);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Runs one or more statements without parameters.
    void exec(const QString &sql);
    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    [[noreturn]] void throwError(int rc, const QString &context = {}) const;
    SqliteError makeError(int rc, const QString &context = {}) const;

private:
    sqlite3 *m_db = nullptr;
};

class SqliteStatement
{
public:
    // Prepares exactly one statement; empty text or a second statement is refused (DatabaseError).
    SqliteStatement(SqliteConnection &connection, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    const QString &sql() const { return m_sql; }
    int parameterCount() const;

    // Parameters count from 1. A text is encoded once, into memory the statement keeps until its reset.
    void bind(int index, const SqlValue &value);
    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindText(int index, const QString &text);
    // Binds the values to the parameters 1, 2, ...
    void bindAll(const SqlValues &values);

    // Advances: true when a row is ready, false when the statement is done. Throws SqliteError.
    bool step();
    // Steps to the end, ignoring rows.
    void run();
    // Ready to run again, all parameters NULL.
    void reset();
    // Ready to run again with the same parameters (a parameter may then be bound anew).
    void rewind();

    // Whether a caller holds the statement between binding and its reset (DatabaseConnection's cache hands
    // out only statements that nobody holds).
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

    int columnCount() const;
    QString columnName(int column) const;
    SqlType columnType(int column) const;
    bool isNull(int column) const { return columnType(column) == SqlType::Null; }
    qint64 columnInteger(int column) const;
    double columnReal(int column) const;
    QString columnText(int column) const;
    // The column as UTF-8 text, in SQLite's memory: valid until the next step or reset; empty for NULL.
    QByteArrayView columnUtf8(int column) const;
    SqlValue column(int column) const;

private:
    SqliteConnection &m_connection;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    bool m_inUse = false;
    // The UTF-8 of the bound texts, which SQLite reads in place: blocks that never move while bound.
    struct TextBlock
    {
        std::unique_ptr<char[]> data;
        qsizetype size = 0;
    };
    std::vector<TextBlock> m_textBlocks;
    qsizetype m_textUsed = 0; // in the last block
    char *textSpace(qsizetype bytes);
};

// Resets a statement when the scope ends, so that it holds no lock and no stale parameter, and gives it
// back for reuse.
class StatementReset
{
public:
    explicit StatementReset(SqliteStatement &s) : m_statement(s) {}
    ~StatementReset()
    {
        m_statement.reset();
        m_statement.setInUse(false);
    }
    StatementReset(const StatementReset &) = delete;
    StatementReset &operator=(const StatementReset &) = delete;

private:
    SqliteStatement &m_statement;
};

// A transaction that rolls back unless committed. Inside an open transaction it becomes a savepoint, so
// that transactions nest.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteConnection &m_connection;
    QString m_savepoint;
    bool m_active = true;
};

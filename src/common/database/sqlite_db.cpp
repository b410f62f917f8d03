/*
 * Wraps SQLite's C interface in owning objects whose failures become exceptions. A connection is
 * opened first, statements are prepared on it, then bound, stepped and read, and reset before new
 * values are bound. Transactions run as plain SQL on the connection and roll back in their
 * destructor unless committed. Statements and transactions keep a reference to the connection
 * object, which must outlive them.
 */
#include "common/database/sqlite_db.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

qint64 SqlValue::toInteger() const
{
    if (const auto *v = std::get_if<qint64>(&m_value))
        return *v;
    if (const auto *d = std::get_if<double>(&m_value)) {
        // As SQLite converts: saturating at the ends of the range, NaN as 0 (a plain cast is undefined).
        if (std::isnan(*d))
            return 0;
        // As a double this constant rounds up to 2^63, the first value too large for qint64, hence
        // >= and not >.
        if (*d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (*d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(*d);
    }
    // Null and text both give 0; text is not parsed, so "12" gives 0 too.
    return 0;
}

double SqlValue::toReal() const
{
    if (const auto *d = std::get_if<double>(&m_value))
        return *d;
    if (const auto *v = std::get_if<qint64>(&m_value))
        return double(*v);
    return 0;
}

QString SqlValue::toText() const
{
    if (const auto *s = std::get_if<QString>(&m_value))
        return *s;
    if (const auto *v = std::get_if<qint64>(&m_value))
        return QString::number(*v);
    // 17 significant digits bring back the same double when parsed; 0.1 becomes
    // "0.10000000000000001".
    if (const auto *d = std::get_if<double>(&m_value))
        return QString::number(*d, 'g', 17);
    return {};
}

QString SqlValue::debugText() const
{
    if (isNull())
        return QStringLiteral("NULL");
    // The quotes tell the text "5" from the number 5.
    if (isText())
        return QLatin1Char('"') + toText() + QLatin1Char('"');
    return toText();
}

DatabaseError::DatabaseError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

SqliteError::SqliteError(int code, int extendedCode, const QString &message)
    : DatabaseError(message), m_code(code), m_extendedCode(extendedCode)
{
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path, bool create)
{
    // The old connection goes first, so a failed open leaves this object closed, not on its former
    // file.
    close();
    // NOMUTEX turns off SQLite's own locking of the connection: two threads must not use it or its
    // statements at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the error details, so
        // they are copied before it is closed.
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqliteError(rc & 0xff, extended, QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(db, 1);
    // Another program (or a copy being written) may hold the file briefly.
    sqlite3_busy_timeout(db, 5000);
    m_db = db;
}

void SqliteConnection::close()
{
    if (m_db) {
        // Statements still alive keep the handle until they are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteConnection::exec(const QString &sql)
{
    // SQLite allocates this text and the caller must free it. The exception takes its message from
    // the connection instead.
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (error)
        sqlite3_free(error);
    if (rc != SQLITE_OK)
        throwError(rc, sql);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// Counts rows of the latest INSERT, UPDATE or DELETE; a SELECT in between leaves the old count.
int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void SqliteConnection::throwError(int rc, const QString &context) const
{
    throw makeError(rc, context);
}

// Reads the connection's latest error, so call it before any other SQLite call on that connection
// replaces it.
SqliteError SqliteConnection::makeError(int rc, const QString &context) const
{
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty())
        message += QStringLiteral(" (in: %1)").arg(context.left(200));
    // The low byte is the primary code: extended code 517 & 0xff gives 5, SQLITE_BUSY.
    return SqliteError(rc & 0xff, extended, message);
}

SqliteStatement::SqliteStatement(SqliteConnection &connection, const QString &sql)
    : m_connection(connection), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(connection.handle(), text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so the handle is finalized here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        connection.throwError(rc, sql);
    }
    // One statement only: a second one would never run, and nothing would say so.
    sqlite3_stmt *next = nullptr;
    // Bytes left after the first statement. For "SELECT 1; " that is 10 - 9 = 1: a space, which
    // compiles to no statement and passes. A second statement sets next, and a broken one sets
    // rest; both are refused, as is SQL with no statement at all.
    const int end = int(text.size() - (tail - text.constData()));
    const int rest = m_stmt ? sqlite3_prepare_v2(connection.handle(), tail, end, &next, nullptr) : SQLITE_OK;
    sqlite3_finalize(next);
    if (!m_stmt || rest != SQLITE_OK || next) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DatabaseError(QStringLiteral("Not one SQL statement: %1").arg(sql.left(200)));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

void SqliteStatement::bind(int index, const SqlValue &value)
{
    if (value.isNull())
        bindNull(index);
    else if (value.isInteger())
        bindInteger(index, value.toInteger());
    else if (value.isReal()) {
        const int rc = sqlite3_bind_double(m_stmt, index, value.toReal());
        if (rc != SQLITE_OK)
            m_connection.throwError(rc, m_sql);
    } else
        bindText(index, value.toText());
}

void SqliteStatement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        m_connection.throwError(rc, m_sql);
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_connection.throwError(rc, m_sql);
}

namespace {
// The block of bound texts that a statement keeps between its uses.
constexpr qsizetype kTextBlock = 4096;
} // namespace

// m_textUsed counts bytes of the last block only. With 4000 of 4096 used, a request for 300 starts
// a new block. Earlier texts stay where they are, since growing the vector moves the owning
// pointers and not the buffers.
char *SqliteStatement::textSpace(qsizetype bytes)
{
    // Small texts share a block that is kept for the next use; a larger one gets a block of its own.
    if (m_textBlocks.empty() || m_textBlocks.back().size - m_textUsed < bytes) {
        const qsizetype size = std::max(kTextBlock, bytes);
        m_textBlocks.push_back({std::make_unique<char[]>(std::size_t(size)), size});
        m_textUsed = 0;
    }
    char *out = m_textBlocks.back().data.get() + m_textUsed;
    m_textUsed += bytes;
    return out;
}

void SqliteStatement::bindText(int index, const QString &text)
{
    // Encoded straight into the statement's own memory, which stays put until the reset: SQLite need not
    // copy it (SQLITE_STATIC).
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype room = utf8.requiredSpace(text.size());
    char *out = textSpace(room);
    const char *end = utf8.appendToBuffer(out, text);
    // requiredSpace() is an upper bound, so the unused end is given back: room for 30 with 10
    // written lowers m_textUsed by 20.
    m_textUsed -= room - (end - out);
    // out is not null even for an empty string, so that binds as empty text and not as NULL.
    const int rc = sqlite3_bind_text64(m_stmt, index, out, sqlite3_uint64(end - out), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        m_connection.throwError(rc, m_sql);
}

void SqliteStatement::bindAll(const SqlValues &values)
{
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1. Parameters beyond the
    // list keep their binding, which is NULL after reset().
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Take the message before the reset can replace it.
    const SqliteError error = m_connection.makeError(rc, m_sql);
    sqlite3_reset(m_stmt);
    throw error;
}

void SqliteStatement::run()
{
    // Rows are discarded; stepping to the end makes the statement complete.
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Bindings point into the text blocks, so they are cleared before any block is freed.
    sqlite3_clear_bindings(m_stmt);
    // No text is bound any more: the first block is kept for the next texts if it is of the small size.
    if (!m_textBlocks.empty()) {
        // Blocks of 4096 and 10000 shrink to the first; a lone block of 10000 is freed.
        if (m_textBlocks.size() > 1 || m_textBlocks.front().size > kTextBlock) {
            TextBlock first = std::move(m_textBlocks.front());
            m_textBlocks.clear();
            if (first.size <= kTextBlock)
                m_textBlocks.push_back(std::move(first));
        }
        m_textUsed = 0;
    }
}

// Unlike reset(), keeps bindings and their texts, so the statement can run again with the same
// values.
void SqliteStatement::rewind()
{
    sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

SqlType SqliteStatement::columnType(int column) const
{
    // The cast needs SqlType's values to equal SQLite's type codes. Ask before reading the column
    // as another type, since a conversion makes the reported type undefined.
    return SqlType(sqlite3_column_type(m_stmt, column));
}

qint64 SqliteStatement::columnInteger(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::columnReal(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // Asked after the text, because that call may convert the value and the size must be that of
    // the UTF-8 form.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

// The view points into SQLite's memory and ends with the next step, reset or conversion of the
// column; columnText() copies instead.
QByteArrayView SqliteStatement::columnUtf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? QByteArrayView(text, size) : QByteArrayView();
}

SqlValue SqliteStatement::column(int column) const
{
    switch (columnType(column)) {
    case SqlType::Integer:
        return SqlValue(columnInteger(column));
    case SqlType::Real:
        return SqlValue(columnReal(column));
    case SqlType::Null:
        return SqlValue();
    case SqlType::Text:
    case SqlType::Blob:
        break;
    }
    // A blob is decoded as UTF-8 text too, so bytes that are not valid UTF-8 do not survive.
    return SqlValue(columnText(column));
}

SqliteTransaction::SqliteTransaction(SqliteConnection &connection) : m_connection(connection)
{
    // SQLite refuses a BEGIN inside a transaction, so an inner one becomes a savepoint. The
    // counter gives nested ones different names, sp_1 then sp_2.
    if (connection.inTransaction()) {
        static std::atomic<quint64> counter{0};
        m_savepoint = QStringLiteral("sp_%1").arg(++counter);
        connection.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        // Take the write lock at once, so that a batch never fails half-way on a busy file.
        connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_active)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            // SQLite rolls back by itself on some errors, and a ROLLBACK with no transaction open
            // would fail.
            if (m_connection.inTransaction())
                m_connection.exec(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it.
            m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (...) {
        // A failed rollback leaves SQLite to roll back when the connection closes.
    }
}

// Releasing a savepoint inside a transaction only merges its changes into the outer one, whose
// rollback still undoes them.
void SqliteTransaction::commit()
{
    if (!m_active)
        return;
    if (m_savepoint.isEmpty())
        m_connection.exec(QStringLiteral("COMMIT"));
    else
        m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
    // Reached only on success: if the statement throws, the object stays active and the destructor
    // rolls back.
    m_active = false;
}

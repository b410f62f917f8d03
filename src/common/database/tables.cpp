#include "common/database/tables.h"

#include <QDebug>
#include <QHash>
#include <QStringList>

#define PELOMAR_KIND_Int ColumnKind::Integer
#define PELOMAR_KIND_Text ColumnKind::Text
#define PELOMAR_KIND_Flag ColumnKind::Flag
#define PELOMAR_KIND_Date ColumnKind::DateTime
#define PELOMAR_NULL_Req false
#define PELOMAR_NULL_Opt true
#define PELOMAR_DEF_NoDef ColumnDefault::NoDefault
#define PELOMAR_DEF_Now ColumnDefault::Now
#define PELOMAR_DEF_Zero ColumnDefault::Zero

#define PELOMAR_COLUMN_INFO(sql, field, kind, null, def, cons)                                            \
    {#sql, #field, PELOMAR_KIND_##kind, PELOMAR_NULL_##null, PELOMAR_DEF_##def, cons, false},

// The link tables' partial rows also carry SQLite's rowid.
#define PELOMAR_ROWID_COLUMN {"rowid", "rowid", ColumnKind::Integer, false, ColumnDefault::NoDefault, "", true}
#define PELOMAR_STOCK_TAGS_COMPANION_COLUMNS(C) PELOMAR_STOCK_TAGS_COLUMNS(C) C(rowid, rowid, Int, Req, NoDef, "")
#define PELOMAR_NOTE_TAGS_COMPANION_COLUMNS(C) PELOMAR_NOTE_TAGS_COLUMNS(C) C(rowid, rowid, Int, Req, NoDef, "")

namespace {

const ColumnInfo kStockItemsColumns[] = {PELOMAR_STOCK_ITEMS_COLUMNS(PELOMAR_COLUMN_INFO)};
const ColumnInfo kNoteItemsColumns[] = {PELOMAR_NOTE_ITEMS_COLUMNS(PELOMAR_COLUMN_INFO)};
const ColumnInfo kStockItemTagsColumns[] = {PELOMAR_STOCK_ITEM_TAGS_COLUMNS(PELOMAR_COLUMN_INFO)};
const ColumnInfo kStockTagsColumns[] = {PELOMAR_STOCK_TAGS_COLUMNS(PELOMAR_COLUMN_INFO) PELOMAR_ROWID_COLUMN};
const ColumnInfo kStockTradesColumns[] = {PELOMAR_STOCK_TRADES_COLUMNS(PELOMAR_COLUMN_INFO)};
const ColumnInfo kNoteItemTagsColumns[] = {PELOMAR_NOTE_ITEM_TAGS_COLUMNS(PELOMAR_COLUMN_INFO)};
const ColumnInfo kNoteTagsColumns[] = {PELOMAR_NOTE_TAGS_COLUMNS(PELOMAR_COLUMN_INFO) PELOMAR_ROWID_COLUMN};
const ColumnInfo kMessageItemsColumns[] = {PELOMAR_MESSAGE_ITEMS_COLUMNS(PELOMAR_COLUMN_INFO)};
const ColumnInfo kNoteAssetsColumns[] = {PELOMAR_NOTE_ASSETS_COLUMNS(PELOMAR_COLUMN_INFO)};

template<size_t N>
constexpr int countOf(const ColumnInfo (&)[N])
{
    return int(N);
}

const TableInfo kStockItems{"stock_items", kStockItemsColumns, countOf(kStockItemsColumns), {0, 0}, 1};
const TableInfo kNoteItems{"note_items", kNoteItemsColumns, countOf(kNoteItemsColumns), {0, 0}, 1};
const TableInfo kStockItemTags{"stock_item_tags", kStockItemTagsColumns, countOf(kStockItemTagsColumns), {0, 0}, 1};
const TableInfo kStockTags{"stock_tags", kStockTagsColumns, countOf(kStockTagsColumns), {0, 1}, 2};
const TableInfo kStockTrades{"stock_trades", kStockTradesColumns, countOf(kStockTradesColumns), {0, 0}, 1};
const TableInfo kNoteItemTags{"note_item_tags", kNoteItemTagsColumns, countOf(kNoteItemTagsColumns), {0, 0}, 1};
const TableInfo kNoteTags{"note_tags", kNoteTagsColumns, countOf(kNoteTagsColumns), {0, 1}, 2};
const TableInfo kMessageItems{"message_items", kMessageItemsColumns, countOf(kMessageItemsColumns), {0, 0}, 1};
const TableInfo kNoteAssets{"note_assets", kNoteAssetsColumns, countOf(kNoteAssetsColumns), {0, 0}, 1};

// Values to SQL.
SqlValue toSql(qint64 v)
{
    return SqlValue(v);
}
SqlValue toSql(bool v)
{
    return SqlValue(v);
}
SqlValue toSql(const QString &v)
{
    return SqlValue(v);
}
SqlValue toSql(const QDateTime &v)
{
    // Whole seconds: the fraction is dropped. An invalid date-time is no value (NULL), never the epoch, so
    // that a NOT NULL column refuses it and a nullable one stays empty.
    return v.isValid() ? SqlValue(v.toSecsSinceEpoch()) : SqlValue();
}
template<typename T>
SqlValue toSql(const std::optional<T> &v)
{
    return v ? toSql(*v) : SqlValue();
}

// SQL to values. A NULL in a NOT NULL column fails the read; a value of an unexpected kind reads as
// absent (or as 0 / the empty text for a NOT NULL column), with one diagnostic line.
enum class Got { Value, Null, Unusable };

[[noreturn]] void failNull(const ColumnInfo &c)
{
    throw DatabaseError(QStringLiteral("Cannot read a row: NULL in the NOT NULL column \"%1\"").arg(c.sqlName()));
}

void checkPresent(int index, const ColumnInfo &c)
{
    if (index < 0)
        throw DatabaseError(QStringLiteral("Cannot read a row: the result has no column \"%1\"").arg(c.sqlName()));
}

void warnUnusable(const ColumnInfo &c, SqlType type)
{
    qWarning("storage: column \"%s\" holds a value of SQLite type %d; read as absent", c.name, int(type));
}

Got getInteger(const SqliteStatement &s, int i, const ColumnInfo &c, qint64 &out)
{
    checkPresent(i, c);
    const SqlType type = s.columnType(i);
    switch (type) {
    case SqlType::Integer:
        out = s.columnInteger(i);
        return Got::Value;
    case SqlType::Real:
        out = qint64(s.columnReal(i));
        return Got::Value;
    case SqlType::Null:
        return Got::Null;
    case SqlType::Text:
    case SqlType::Blob:
        break;
    }
    warnUnusable(c, type);
    return Got::Unusable;
}

Got getText(const SqliteStatement &s, int i, const ColumnInfo &c, QString &out)
{
    checkPresent(i, c);
    const SqlType type = s.columnType(i);
    switch (type) {
    case SqlType::Text:
    case SqlType::Integer:
    case SqlType::Real:
        out = s.columnText(i);
        return Got::Value;
    case SqlType::Null:
        return Got::Null;
    case SqlType::Blob:
        break;
    }
    warnUnusable(c, type);
    return Got::Unusable;
}

QDateTime fromSeconds(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

void readField(const SqliteStatement &s, int i, const ColumnInfo &c, qint64 &out)
{
    qint64 v = 0;
    if (getInteger(s, i, c, v) == Got::Null)
        failNull(c);
    out = v;
}

[[maybe_unused]] void readField(const SqliteStatement &s, int i, const ColumnInfo &c, std::optional<qint64> &out)
{
    qint64 v = 0;
    if (getInteger(s, i, c, v) == Got::Value)
        out = v;
    else
        out.reset();
}

void readField(const SqliteStatement &s, int i, const ColumnInfo &c, bool &out)
{
    qint64 v = 0;
    if (getInteger(s, i, c, v) == Got::Null)
        failNull(c);
    out = v != 0;
}

void readField(const SqliteStatement &s, int i, const ColumnInfo &c, QDateTime &out)
{
    qint64 v = 0;
    if (getInteger(s, i, c, v) == Got::Null)
        failNull(c);
    out = fromSeconds(v);
}

void readField(const SqliteStatement &s, int i, const ColumnInfo &c, std::optional<QDateTime> &out)
{
    qint64 v = 0;
    if (getInteger(s, i, c, v) == Got::Value)
        out = fromSeconds(v);
    else
        out.reset();
}

void readField(const SqliteStatement &s, int i, const ColumnInfo &c, QString &out)
{
    QString v;
    if (getText(s, i, c, v) == Got::Null)
        failNull(c);
    out = std::move(v);
}

void readField(const SqliteStatement &s, int i, const ColumnInfo &c, std::optional<QString> &out)
{
    QString v;
    if (getText(s, i, c, v) == Got::Value)
        out = std::move(v);
    else
        out.reset();
}

// Text forms.
QString fieldText(qint64 v)
{
    return QString::number(v);
}
QString fieldText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString fieldText(const QString &v)
{
    return v;
}
QString fieldText(const QDateTime &v)
{
    return v.toString(Qt::ISODate);
}
template<typename T>
QString fieldText(const std::optional<T> &v)
{
    return v ? fieldText(*v) : QStringLiteral("null");
}
template<typename T>
QString fieldText(const ColumnValue<T> &v)
{
    return v.present() ? QStringLiteral("Value(") + fieldText(v.value()) + QLatin1Char(')')
                       : QStringLiteral("Value.absent()");
}

// Hashes.
size_t combine(size_t seed, size_t h)
{
    return seed ^ (h + size_t(0x9e3779b97f4a7c15ULL) + (seed << 6) + (seed >> 2));
}
size_t hashField(qint64 v)
{
    return qHash(v);
}
size_t hashField(bool v)
{
    return qHash(int(v));
}
size_t hashField(const QString &v)
{
    return qHash(v);
}
size_t hashField(const QDateTime &v)
{
    return v.isValid() ? qHash(v.toMSecsSinceEpoch()) : 0;
}
template<typename T>
size_t hashField(const std::optional<T> &v)
{
    return v ? combine(1, hashField(*v)) : 0;
}

} // namespace

std::array<const TableInfo *, 9> tablesInCreationOrder()
{
    return {&kStockItems, &kNoteItems, &kStockItemTags, &kStockTags, &kStockTrades,
            &kNoteItemTags, &kNoteTags, &kMessageItems, &kNoteAssets};
}

std::vector<int> resolveColumns(const TableInfo &table, const SqliteStatement &statement, const QString &prefix)
{
    const int n = statement.columnCount();
    QHash<QString, int> byName;
    byName.reserve(n);
    for (int i = 0; i < n; ++i)
        byName.insert(statement.columnName(i), i);
    std::vector<int> index(size_t(table.columnCount), -1);
    const QString head = prefix.isEmpty() ? QString() : prefix + QLatin1Char('.');
    for (int c = 0; c < table.columnCount; ++c)
        index[size_t(c)] = byName.value(head + QLatin1String(table.columns[c].name), -1);
    return index;
}

#define PELOMAR_COPY_FROM(sql, field, ...)                                                                \
    if (changes.field.present())                                                                           \
        r.field = changes.field.value();
#define PELOMAR_COPY_COLUMN(sql, field, ...)                                                              \
    if (changes.field.present())                                                                           \
        r.field = changes.field;
#define PELOMAR_TO_COMPANION(sql, field, ...) c.field = field;
#define PELOMAR_ROW_TO_COLUMN(sql, field, ...) v.set(Col::field, toSql(field));
#define PELOMAR_COMPANION_TO_COLUMN(sql, field, ...)                                                      \
    if (field.present())                                                                                   \
        v.set(Col::field, toSql(field.value()));
#define PELOMAR_FIELD_TEXT(sql, field, ...) parts << QStringLiteral(#field ": ") + fieldText(field);
#define PELOMAR_READ_FIELD(sql, field, ...) readField(s, index[Col::field], info.columns[Col::field], r.field);
#define PELOMAR_HASH_FIELD(sql, field, ...) seed = combine(seed, hashField(row.field));

#define PELOMAR_DEFINE_TABLE(Row, Companion, Table, ColumnEnum, INFO, ROW_COLUMNS, COMPANION_COLUMNS)    \
    const TableInfo &Row::table() { return INFO; }                                                         \
    const TableInfo &Companion::table() { return INFO; }                                                   \
    Row Row::copyWith(const Companion &changes) const                                                      \
    {                                                                                                      \
        Row r = *this;                                                                                     \
        ROW_COLUMNS(PELOMAR_COPY_FROM)                                                                     \
        return r;                                                                                          \
    }                                                                                                      \
    Companion Row::toCompanion() const                                                                     \
    {                                                                                                      \
        Companion c;                                                                                       \
        ROW_COLUMNS(PELOMAR_TO_COMPANION)                                                                  \
        return c;                                                                                          \
    }                                                                                                      \
    ColumnValues Row::toColumns() const                                                                    \
    {                                                                                                      \
        using Col = ColumnEnum;                                                                            \
        ColumnValues v;                                                                                    \
        v.reserve(Col::count);                                                                             \
        ROW_COLUMNS(PELOMAR_ROW_TO_COLUMN)                                                                 \
        return v;                                                                                          \
    }                                                                                                      \
    QString Row::toString() const                                                                          \
    {                                                                                                      \
        QStringList parts;                                                                                 \
        ROW_COLUMNS(PELOMAR_FIELD_TEXT)                                                                    \
        return QStringLiteral(#Row "(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');             \
    }                                                                                                      \
    Row Row::read(const SqliteStatement &s, const int *index)                                              \
    {                                                                                                      \
        using Col = ColumnEnum;                                                                            \
        const TableInfo &info = INFO;                                                                      \
        Row r;                                                                                             \
        ROW_COLUMNS(PELOMAR_READ_FIELD)                                                                    \
        return r;                                                                                          \
    }                                                                                                      \
    QList<Row> Row::readAll(SqliteStatement &s, const QString &prefix)                                     \
    {                                                                                                      \
        QList<Row> rows;                                                                                   \
        std::vector<int> index;                                                                            \
        while (s.step()) {                                                                                 \
            if (index.empty())                                                                             \
                index = resolveColumns(INFO, s, prefix);                                                   \
            rows.append(read(s, index.data()));                                                            \
        }                                                                                                  \
        return rows;                                                                                       \
    }                                                                                                      \
    size_t qHash(const Row &row, size_t seed)                                                              \
    {                                                                                                      \
        ROW_COLUMNS(PELOMAR_HASH_FIELD)                                                                    \
        return seed;                                                                                       \
    }                                                                                                      \
    QDebug operator<<(QDebug debug, const Row &row)                                                        \
    {                                                                                                      \
        QDebugStateSaver saver(debug);                                                                     \
        debug.noquote().nospace() << row.toString();                                                       \
        return debug;                                                                                      \
    }                                                                                                      \
    Companion Companion::copyWith(const Companion &changes) const                                          \
    {                                                                                                      \
        Companion r = *this;                                                                               \
        COMPANION_COLUMNS(PELOMAR_COPY_COLUMN)                                                             \
        return r;                                                                                          \
    }                                                                                                      \
    ColumnValues Companion::toColumns() const                                                              \
    {                                                                                                      \
        using Col = ColumnEnum;                                                                            \
        ColumnValues v;                                                                                    \
        v.reserve(Col::count + 1);                                                                         \
        COMPANION_COLUMNS(PELOMAR_COMPANION_TO_COLUMN)                                                     \
        return v;                                                                                          \
    }                                                                                                      \
    QString Companion::toString() const                                                                    \
    {                                                                                                      \
        QStringList parts;                                                                                 \
        COMPANION_COLUMNS(PELOMAR_FIELD_TEXT)                                                              \
        return QStringLiteral(#Companion "(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');       \
    }                                                                                                      \
    QDebug operator<<(QDebug debug, const Companion &companion)                                            \
    {                                                                                                      \
        QDebugStateSaver saver(debug);                                                                     \
        debug.noquote().nospace() << companion.toString();                                                 \
        return debug;                                                                                      \
    }                                                                                                      \
    Row Table::map(const SqliteStatement &row, const QString &prefix) const                                \
    {                                                                                                      \
        const std::vector<int> index = resolveColumns(info(), row, prefix);                                \
        return Row::read(row, index.data());                                                               \
    }                                                                                                      \
    QList<RefusedField> Table::validateIntegrity(const Companion &companion, WriteMode mode) const         \
    {                                                                                                      \
        return validateColumns(info(), companion.toColumns(), mode);                                       \
    }

PELOMAR_DEFINE_TABLE(StockItem, StockItemsCompanion, StockItemsTable, StockItemsColumn, kStockItems,
                     PELOMAR_STOCK_ITEMS_COLUMNS, PELOMAR_STOCK_ITEMS_COLUMNS)
PELOMAR_DEFINE_TABLE(NoteItem, NoteItemsCompanion, NoteItemsTable, NoteItemsColumn, kNoteItems,
                     PELOMAR_NOTE_ITEMS_COLUMNS, PELOMAR_NOTE_ITEMS_COLUMNS)
PELOMAR_DEFINE_TABLE(StockItemTag, StockItemTagsCompanion, StockItemTagsTable, StockItemTagsColumn,
                     kStockItemTags, PELOMAR_STOCK_ITEM_TAGS_COLUMNS, PELOMAR_STOCK_ITEM_TAGS_COLUMNS)
PELOMAR_DEFINE_TABLE(StockTag, StockTagsCompanion, StockTagsTable, StockTagsColumn, kStockTags,
                     PELOMAR_STOCK_TAGS_COLUMNS, PELOMAR_STOCK_TAGS_COMPANION_COLUMNS)
PELOMAR_DEFINE_TABLE(StockTrade, StockTradesCompanion, StockTradesTable, StockTradesColumn, kStockTrades,
                     PELOMAR_STOCK_TRADES_COLUMNS, PELOMAR_STOCK_TRADES_COLUMNS)
PELOMAR_DEFINE_TABLE(NoteItemTag, NoteItemTagsCompanion, NoteItemTagsTable, NoteItemTagsColumn, kNoteItemTags,
                     PELOMAR_NOTE_ITEM_TAGS_COLUMNS, PELOMAR_NOTE_ITEM_TAGS_COLUMNS)
PELOMAR_DEFINE_TABLE(NoteTag, NoteTagsCompanion, NoteTagsTable, NoteTagsColumn, kNoteTags,
                     PELOMAR_NOTE_TAGS_COLUMNS, PELOMAR_NOTE_TAGS_COMPANION_COLUMNS)
PELOMAR_DEFINE_TABLE(MessageItem, MessageItemsCompanion, MessageItemsTable, MessageItemsColumn, kMessageItems,
                     PELOMAR_MESSAGE_ITEMS_COLUMNS, PELOMAR_MESSAGE_ITEMS_COLUMNS)
PELOMAR_DEFINE_TABLE(NoteAsset, NoteAssetsCompanion, NoteAssetsTable, NoteAssetsColumn, kNoteAssets,
                     PELOMAR_NOTE_ASSETS_COLUMNS, PELOMAR_NOTE_ASSETS_COLUMNS)

StockItemsCompanion StockItemsCompanion::insert(const QString &marketType, const QString &name, const QString &code)
{
    StockItemsCompanion c;
    c.marketType = marketType;
    c.name = name;
    c.code = code;
    return c;
}

NoteItemsCompanion NoteItemsCompanion::insert(const QString &title)
{
    NoteItemsCompanion c;
    c.title = title;
    return c;
}

StockItemTagsCompanion StockItemTagsCompanion::insert(const QString &name)
{
    StockItemTagsCompanion c;
    c.name = name;
    return c;
}

StockTagsCompanion StockTagsCompanion::insert(qint64 stockId, qint64 tagId)
{
    StockTagsCompanion c;
    c.stockId = stockId;
    c.tagId = tagId;
    return c;
}

StockTradesCompanion StockTradesCompanion::insert(qint64 stockId, qint64 tradeType)
{
    StockTradesCompanion c;
    c.stockId = stockId;
    c.tradeType = tradeType;
    return c;
}

NoteItemTagsCompanion NoteItemTagsCompanion::insert(const QString &name)
{
    NoteItemTagsCompanion c;
    c.name = name;
    return c;
}

NoteTagsCompanion NoteTagsCompanion::insert(qint64 noteId, qint64 tagId)
{
    NoteTagsCompanion c;
    c.noteId = noteId;
    c.tagId = tagId;
    return c;
}

MessageItemsCompanion MessageItemsCompanion::insert(const QString &stockCode, const QString &stockName,
                                                    qint64 msgType, qint64 condKind)
{
    MessageItemsCompanion c;
    c.stockCode = stockCode;
    c.stockName = stockName;
    c.msgType = msgType;
    c.condKind = condKind;
    return c;
}

NoteAssetsCompanion NoteAssetsCompanion::insert(qint64 noteId, const QString &name)
{
    NoteAssetsCompanion c;
    c.noteId = noteId;
    c.name = name;
    return c;
}

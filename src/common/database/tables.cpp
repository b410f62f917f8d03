#include "common/database/tables.h"
#include "common/database/stock_list_row.h"

#include "common/database/storage_log.h"

#include <QDebug>
#include <QHash>
#include <QStringConverter>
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

// SQL to values. A stored value that cannot be the column's type (possible only in a file written by other
// software: a text in an integer column, a blob, a time beyond the calendar) fails the read in a NOT NULL
// column, as a NULL does, with an error naming the table, the column and the row; in a nullable column it
// reads as no value, with one diagnostic line. Integers are read with SQLite's own 64-bit conversion, which
// saturates for reals beyond the range.
struct Cell
{
    const SqliteStatement &s;
    const TableInfo &table;
    const int *index; // result column of each table column, -1 where the result has none
    int column;       // the table column being read

    const ColumnInfo &info() const { return table.columns[column]; }
    int at() const { return index[column]; }
};

// The row's key as it stands in the result, for error texts: "id 7", "stock_id 3, tag_id 2".
QString rowKeyText(const Cell &c)
{
    QStringList parts;
    for (int k = 0; k < c.table.keyCount; ++k) {
        const int key = c.table.keyColumns[k];
        const int at = c.index[key];
        const QString value = at < 0 ? QStringLiteral("?") : c.s.column(at).debugText();
        parts << QLatin1String(c.table.columns[key].name) + QLatin1Char(' ') + value;
    }
    return parts.join(QStringLiteral(", "));
}

QString sqlTypeName(SqlType type)
{
    switch (type) {
    case SqlType::Integer:
        return QStringLiteral("an integer");
    case SqlType::Real:
        return QStringLiteral("a real");
    case SqlType::Text:
        return QStringLiteral("a text");
    case SqlType::Blob:
        return QStringLiteral("a blob");
    case SqlType::Null:
        break;
    }
    return QStringLiteral("NULL");
}

QString kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return QStringLiteral("an integer");
    case ColumnKind::Text:
        return QStringLiteral("a text");
    case ColumnKind::Flag:
        return QStringLiteral("a flag");
    case ColumnKind::DateTime:
        return QStringLiteral("a date-time");
    }
    return {};
}

QString unreadableText(const Cell &c)
{
    const SqlType type = c.s.columnType(c.at());
    QString held = sqlTypeName(type);
    if (type == SqlType::Text || type == SqlType::Integer || type == SqlType::Real)
        held += QLatin1Char(' ') + c.s.column(c.at()).debugText().left(40);
    return QStringLiteral("\"%1\" of \"%2\" (%3) holds %4, not %5")
        .arg(c.info().sqlName(), c.table.sqlName(), rowKeyText(c), held,
             type == SqlType::Null ? QStringLiteral("a value") : kindName(c.info().kind));
}

[[noreturn]] void failRead(const Cell &c)
{
    throw DatabaseError(QStringLiteral("Cannot read a row: ") + unreadableText(c));
}

void warnUnreadable(const Cell &c)
{
    qCWarning(lcStorage).noquote().nospace() << unreadableText(c) << "; read as no value";
}

enum class Got { Value, Null, Unusable };

void checkPresent(const Cell &c)
{
    if (c.at() < 0)
        throw DatabaseError(QStringLiteral("Cannot read a row of \"%1\": the result has no column \"%2\"")
                                .arg(c.table.sqlName(), c.info().sqlName()));
}

Got getInteger(const Cell &c, qint64 &out)
{
    checkPresent(c);
    switch (c.s.columnType(c.at())) {
    case SqlType::Integer:
    case SqlType::Real:
        out = c.s.columnInteger(c.at());
        return Got::Value;
    case SqlType::Null:
        return Got::Null;
    case SqlType::Text:
    case SqlType::Blob:
        break;
    }
    return Got::Unusable;
}

Got getText(const Cell &c, QString &out)
{
    checkPresent(c);
    switch (c.s.columnType(c.at())) {
    case SqlType::Text:
    case SqlType::Integer:
    case SqlType::Real:
        out = c.s.columnText(c.at());
        return Got::Value;
    case SqlType::Null:
        return Got::Null;
    case SqlType::Blob:
        break;
    }
    return Got::Unusable;
}

Got getDateTime(const Cell &c, QDateTime &out)
{
    qint64 secs = 0;
    const Got got = getInteger(c, secs);
    if (got != Got::Value)
        return got;
    // Rows keep their times as UTC instants: a local date-time costs a time-zone lookup per value, so local
    // time is worked out only where a date is shown or a local calendar day is needed.
    out = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    return out.isValid() ? Got::Value : Got::Unusable;
}

// A required column: anything but a value fails the read.
template<typename T>
void require(const Cell &c, Got got, T &&value, T &out)
{
    if (got != Got::Value)
        failRead(c);
    out = std::forward<T>(value);
}

// A nullable column: NULL is no value; an unusable value is no value and one diagnostic line.
template<typename T>
void optional(const Cell &c, Got got, T &&value, std::optional<T> &out)
{
    if (got == Got::Value) {
        out = std::forward<T>(value);
        return;
    }
    if (got == Got::Unusable)
        warnUnreadable(c);
    out.reset();
}

void readField(const Cell &c, qint64 &out)
{
    qint64 v = 0;
    const Got got = getInteger(c, v);
    require(c, got, std::move(v), out);
}

[[maybe_unused]] void readField(const Cell &c, std::optional<qint64> &out)
{
    qint64 v = 0;
    const Got got = getInteger(c, v);
    optional(c, got, std::move(v), out);
}

void readField(const Cell &c, bool &out)
{
    // 0 is false, any other integer true.
    qint64 v = 0;
    const Got got = getInteger(c, v);
    require(c, got, v != 0, out);
}

void readField(const Cell &c, QDateTime &out)
{
    QDateTime v;
    const Got got = getDateTime(c, v);
    require(c, got, std::move(v), out);
}

void readField(const Cell &c, std::optional<QDateTime> &out)
{
    QDateTime v;
    const Got got = getDateTime(c, v);
    optional(c, got, std::move(v), out);
}

void readField(const Cell &c, QString &out)
{
    QString v;
    const Got got = getText(c, v);
    require(c, got, std::move(v), out);
}

void readField(const Cell &c, std::optional<QString> &out)
{
    QString v;
    const Got got = getText(c, v);
    optional(c, got, std::move(v), out);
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
#define PELOMAR_READ_FIELD(sql, field, ...) readField(Cell{s, info, index, Col::field}, r.field);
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

// ---- the stock list's rows ------------------------------------------------------------------------------

namespace {

using StockCol = StockItemsColumn;

// The table columns a list row holds, its texts in StockListRow::Text order.
constexpr int kListTextColumns[StockListRow::TextCount] = {
    StockCol::name,          StockCol::code,           StockCol::alias,     StockCol::currentPrice,
    StockCol::pPriceBuy,     StockCol::pPriceSale,     StockCol::pMarketCapBuy, StockCol::pMarketCapSale,
    StockCol::pPeTtmBuy,     StockCol::pPeTtmSale,     StockCol::rBuyPrice, StockCol::rHoldShares,
};
constexpr int kListOtherColumns[] = {
    StockCol::id,          StockCol::updateAt,       StockCol::cMeetUpdateAt,       StockCol::cNearUpdateAt,
    StockCol::rHoldStatus, StockCol::cPriceCondition, StockCol::cMarketCapCondition, StockCol::cPeTtmCondition,
    StockCol::opTop,       StockCol::opCollect,      StockCol::opDelete,            StockCol::opBuy,
};

} // namespace

QString StockListRow::selectSql(const QString &where, const QString &tail)
{
    QStringList names;
    for (int c : kListOtherColumns)
        names << quoted(kStockItems.columns[c].name);
    for (int c : kListTextColumns)
        names << quoted(kStockItems.columns[c].name);
    QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + quoted(kStockItems.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    return sql;
}

QList<StockListRow> StockListRow::readAll(SqliteStatement &s)
{
    QList<StockListRow> rows;
    std::vector<int> index;
    std::array<QByteArrayView, TextCount> utf8;
    std::optional<QString> other;
    QString required;
    qint64 integer = 0;
    while (s.step()) {
        if (index.empty())
            index = resolveColumns(kStockItems, s, {});
        const auto cell = [&](int column) { return Cell{s, kStockItems, index.data(), column}; };
        StockListRow r;
        readField(cell(StockCol::id), r.id);
        readField(cell(StockCol::updateAt), r.updateAt);
        readField(cell(StockCol::cMeetUpdateAt), r.cMeetUpdateAt);
        readField(cell(StockCol::cNearUpdateAt), r.cNearUpdateAt);
        readField(cell(StockCol::rHoldStatus), r.rHoldStatus);
        readField(cell(StockCol::cPriceCondition), integer);
        r.cPriceCondition = int(integer);
        readField(cell(StockCol::cMarketCapCondition), integer);
        r.cMarketCapCondition = int(integer);
        readField(cell(StockCol::cPeTtmCondition), integer);
        r.cPeTtmCondition = int(integer);
        readField(cell(StockCol::opTop), r.opTop);
        readField(cell(StockCol::opCollect), r.opCollect);
        readField(cell(StockCol::opDelete), r.opDelete);
        readField(cell(StockCol::opBuy), r.opBuy);
        // The texts are decoded straight into the row's block, with no text of their own on the way.
        qsizetype bytes = 0;
        for (int t = 0; t < TextCount; ++t) {
            const Cell c = cell(kListTextColumns[t]);
            checkPresent(c);
            utf8[size_t(t)] = {};
            const SqlType type = s.columnType(c.at());
            if (type == SqlType::Text || type == SqlType::Integer || type == SqlType::Real) {
                utf8[size_t(t)] = s.columnUtf8(c.at());
                r.m_present |= 1u << t;
                bytes += utf8[size_t(t)].size();
            } else if (c.info().nullable) {
                readField(c, other); // NULL, or what cannot be a text: no value (with its diagnostic)
            } else {
                readField(c, required); // fails the read
            }
        }
        // UTF-16 takes at most one unit per UTF-8 byte.
        r.m_texts.resize(bytes);
        QChar *const begin = r.m_texts.data();
        QChar *at = begin;
        for (int t = 0; t < TextCount; ++t) {
            if (!utf8[size_t(t)].isEmpty()) {
                QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                at = decoder.appendToBuffer(at, utf8[size_t(t)]);
            }
            r.m_ends[size_t(t)] = quint32(at - begin);
        }
        r.m_texts.truncate(at - begin);
        r.m_texts.squeeze();
        rows.append(std::move(r));
    }
    // The list is kept as long as the rows are shown: no room beyond them.
    rows.squeeze();
    return rows;
}

#pragma once

// The nine tables of a data source. Each table is described once, by its column list below; that list
// makes the row record (one stored row, a value), the partial row (`...Companion`, each column present or
// absent), the SQL definition, the row reader and the integrity check.
//
// Column list entries: C(sql name, field name, kind, null, default, constraint)
//   kind:       Int (64-bit integer), Text, Flag (boolean stored as 0 or 1), Date (an instant stored as
//               whole seconds since the Unix epoch, read as a UTC date-time; show it through
//               DateTimeExtension, which converts to local time)
//   null:       Req (NOT NULL) or Opt (NULL: the field is a std::optional)
//   default:    NoDef, Now (the time of the insert) or Zero

#include "common/database/column_value.h"
#include "common/database/table_info.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QDebug;

#define PELOMAR_STOCK_ITEMS_COLUMNS(C)                                                                    \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(created_at, createdAt, Date, Req, Now, "")                                                           \
    C(update_at, updateAt, Date, Req, Now, "")                                                             \
    C(market_type, marketType, Text, Req, NoDef, "")                                                       \
    C(name, name, Text, Req, NoDef, "")                                                                    \
    C(code, code, Text, Req, NoDef, "")                                                                    \
    C(alias, alias, Text, Opt, NoDef, "")                                                                  \
    C(current_price, currentPrice, Text, Opt, NoDef, "")                                                   \
    C(pe_ratio_ttm, peRatioTtm, Text, Opt, NoDef, "")                                                      \
    C(total_market_cap, totalMarketCap, Text, Opt, NoDef, "")                                              \
    C(pb_ratio, pbRatio, Text, Opt, NoDef, "")                                                             \
    C(dividend_ratio, dividendRatio, Text, Opt, NoDef, "")                                                 \
    C(op_top, opTop, Flag, Req, Zero, "")                                                                  \
    C(op_collect, opCollect, Flag, Req, Zero, "")                                                          \
    C(op_delete, opDelete, Flag, Req, Zero, "")                                                            \
    C(op_buy, opBuy, Flag, Req, Zero, "")                                                                  \
    C(p_price_buy, pPriceBuy, Text, Opt, NoDef, "")                                                        \
    C(p_price_sale, pPriceSale, Text, Opt, NoDef, "")                                                      \
    C(p_price_remark, pPriceRemark, Text, Opt, NoDef, "")                                                  \
    C(p_market_cap_buy, pMarketCapBuy, Text, Opt, NoDef, "")                                               \
    C(p_market_cap_sale, pMarketCapSale, Text, Opt, NoDef, "")                                             \
    C(p_market_remark, pMarketRemark, Text, Opt, NoDef, "")                                                \
    C(p_pe_ttm_buy, pPeTtmBuy, Text, Opt, NoDef, "")                                                       \
    C(p_pe_ttm_sale, pPeTtmSale, Text, Opt, NoDef, "")                                                     \
    C(p_pe_ttm_remark, pPeTtmRemark, Text, Opt, NoDef, "")                                                 \
    C(r_all_remark, rAllRemark, Text, Opt, NoDef, "")                                                      \
    C(r_event_remark, rEventRemark, Text, Opt, NoDef, "")                                                  \
    C(r_buy_price, rBuyPrice, Text, Opt, NoDef, "")                                                        \
    C(r_hold_shares, rHoldShares, Text, Opt, NoDef, "")                                                    \
    C(r_note, rNote, Text, Opt, NoDef, "")                                                                 \
    C(r_hold_status, rHoldStatus, Int, Req, Zero, "")                                                      \
    C(c_meet_update_at, cMeetUpdateAt, Date, Req, Now, "")                                                 \
    C(c_near_update_at, cNearUpdateAt, Date, Req, Now, "")                                                 \
    C(c_price_condition, cPriceCondition, Int, Req, Zero, "")                                              \
    C(c_market_cap_condition, cMarketCapCondition, Int, Req, Zero, "")                                     \
    C(c_pe_ttm_condition, cPeTtmCondition, Int, Req, Zero, "")

#define PELOMAR_NOTE_ITEMS_COLUMNS(C)                                                                     \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(created_at, createdAt, Date, Req, Now, "")                                                           \
    C(update_at, updateAt, Date, Req, Now, "")                                                             \
    C(title, title, Text, Req, NoDef, "")                                                                  \
    C(content, content, Text, Opt, NoDef, "")                                                              \
    C(op_top, opTop, Flag, Req, Zero, "")                                                                  \
    C(op_collect, opCollect, Flag, Req, Zero, "")                                                          \
    C(op_delete, opDelete, Flag, Req, Zero, "")

#define PELOMAR_STOCK_ITEM_TAGS_COLUMNS(C)                                                                \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(name, name, Text, Req, NoDef, "")                                                                    \
    C(sort_order, sortOrder, Int, Req, Zero, "")

#define PELOMAR_STOCK_TAGS_COLUMNS(C)                                                                     \
    C(stock_id, stockId, Int, Req, NoDef, "REFERENCES \"stock_items\" (\"id\")")                           \
    C(tag_id, tagId, Int, Req, NoDef, "REFERENCES \"stock_item_tags\" (\"id\")")

#define PELOMAR_STOCK_TRADES_COLUMNS(C)                                                                   \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(created_at, createdAt, Date, Req, Now, "")                                                           \
    C(update_at, updateAt, Date, Req, Now, "")                                                             \
    C(stock_id, stockId, Int, Req, NoDef, "REFERENCES \"stock_items\" (\"id\")")                           \
    C(trade_type, tradeType, Int, Req, NoDef, "")                                                          \
    C(price, price, Text, Opt, NoDef, "")                                                                  \
    C(shares, shares, Text, Opt, NoDef, "")                                                                \
    C(remark, remark, Text, Opt, NoDef, "")                                                                \
    C(trade_date, tradeDate, Date, Opt, NoDef, "")                                                         \
    C(open_price, openPrice, Text, Opt, NoDef, "")                                                         \
    C(open_shares, openShares, Text, Opt, NoDef, "")                                                       \
    C(close_price, closePrice, Text, Opt, NoDef, "")                                                       \
    C(close_shares, closeShares, Text, Opt, NoDef, "")                                                     \
    C(plan_buy_price, planBuyPrice, Text, Opt, NoDef, "")                                                  \
    C(plan_sale_price, planSalePrice, Text, Opt, NoDef, "")

#define PELOMAR_NOTE_ITEM_TAGS_COLUMNS(C)                                                                 \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(name, name, Text, Req, NoDef, "")                                                                    \
    C(sort_order, sortOrder, Int, Req, Zero, "")

#define PELOMAR_NOTE_TAGS_COLUMNS(C)                                                                      \
    C(note_id, noteId, Int, Req, NoDef, "REFERENCES \"note_items\" (\"id\")")                              \
    C(tag_id, tagId, Int, Req, NoDef, "REFERENCES \"note_item_tags\" (\"id\")")

#define PELOMAR_MESSAGE_ITEMS_COLUMNS(C)                                                                  \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(created_at, createdAt, Date, Req, Now, "")                                                           \
    C(update_at, updateAt, Date, Req, Now, "")                                                             \
    C(stock_code, stockCode, Text, Req, NoDef, "")                                                         \
    C(stock_name, stockName, Text, Req, NoDef, "")                                                         \
    C(msg_type, msgType, Int, Req, NoDef, "")                                                              \
    C(cond_kind, condKind, Int, Req, NoDef, "")                                                            \
    C(current_value, currentValue, Text, Opt, NoDef, "")                                                   \
    C(target_value, targetValue, Text, Opt, NoDef, "")                                                     \
    C(is_read, isRead, Flag, Req, Zero, "")

#define PELOMAR_NOTE_ASSETS_COLUMNS(C)                                                                    \
    C(id, id, Int, Req, NoDef, "PRIMARY KEY AUTOINCREMENT")                                                \
    C(created_at, createdAt, Date, Req, Now, "")                                                           \
    C(update_at, updateAt, Date, Req, Now, "")                                                             \
    C(note_id, noteId, Int, Req, NoDef, "REFERENCES \"note_items\" (\"id\")")                              \
    C(name, name, Text, Req, NoDef, "")                                                                    \
    C(buy_amount, buyAmount, Text, Opt, NoDef, "")                                                         \
    C(sell_amount, sellAmount, Text, Opt, NoDef, "")

// The field types of the kinds.
#define PELOMAR_FT_Int_Req qint64
#define PELOMAR_FT_Int_Opt std::optional<qint64>
#define PELOMAR_FT_Text_Req QString
#define PELOMAR_FT_Text_Opt std::optional<QString>
#define PELOMAR_FT_Flag_Req bool
#define PELOMAR_FT_Date_Req QDateTime
#define PELOMAR_FT_Date_Opt std::optional<QDateTime>

#define PELOMAR_ROW_FIELD(sql, field, kind, null, def, cons) PELOMAR_FT_##kind##_##null field{};
#define PELOMAR_COMPANION_FIELD(sql, field, kind, null, def, cons) ColumnValue<PELOMAR_FT_##kind##_##null> field{};
#define PELOMAR_COLUMN_ENUM(sql, field, kind, null, def, cons) field,

class SqliteStatement;

// Members shared by every row record.
#define PELOMAR_ROW_MEMBERS(Row, Companion)                                                               \
    bool operator==(const Row &) const = default;                                                          \
    /* A new record with the present fields of changes replacing this record's. */                        \
    Row copyWith(const Companion &changes) const;                                                          \
    Row copyWith() const { return *this; }                                                                 \
    /* The whole row as a partial row with every field present. */                                       \
    Companion toCompanion() const;                                                                         \
    ColumnValues toColumns() const;                                                                        \
    QString toString() const;                                                                              \
    static const TableInfo &table();                                                                       \
    /* Reads the current result row; index holds the result column of each table column (-1: none). */    \
    static Row read(const SqliteStatement &statement, const int *index);                                  \
    /* Reads every remaining result row, each column under its name or prefix + "." + name. */            \
    static QList<Row> readAll(SqliteStatement &statement, const QString &prefix = {});

// Members shared by every partial row.
#define PELOMAR_COMPANION_MEMBERS(Companion)                                                              \
    bool operator==(const Companion &) const = default;                                                    \
    /* A new partial row with the present fields of changes replacing this one's. */                      \
    Companion copyWith(const Companion &changes) const;                                                    \
    /* The present fields as column values (an empty value becomes NULL). */                              \
    ColumnValues toColumns() const;                                                                        \
    QString toString() const;                                                                              \
    static const TableInfo &table();

struct StockItemsCompanion;
struct NoteItemsCompanion;
struct StockItemTagsCompanion;
struct StockTagsCompanion;
struct StockTradesCompanion;
struct NoteItemTagsCompanion;
struct NoteTagsCompanion;
struct MessageItemsCompanion;
struct NoteAssetsCompanion;

// Column indices, in declared order.
struct StockItemsColumn { enum : int { PELOMAR_STOCK_ITEMS_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };
struct NoteItemsColumn { enum : int { PELOMAR_NOTE_ITEMS_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };
struct StockItemTagsColumn { enum : int { PELOMAR_STOCK_ITEM_TAGS_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };
struct StockTagsColumn { enum : int { PELOMAR_STOCK_TAGS_COLUMNS(PELOMAR_COLUMN_ENUM) rowid, count = rowid }; };
struct StockTradesColumn { enum : int { PELOMAR_STOCK_TRADES_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };
struct NoteItemTagsColumn { enum : int { PELOMAR_NOTE_ITEM_TAGS_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };
struct NoteTagsColumn { enum : int { PELOMAR_NOTE_TAGS_COLUMNS(PELOMAR_COLUMN_ENUM) rowid, count = rowid }; };
struct MessageItemsColumn { enum : int { PELOMAR_MESSAGE_ITEMS_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };
struct NoteAssetsColumn { enum : int { PELOMAR_NOTE_ASSETS_COLUMNS(PELOMAR_COLUMN_ENUM) count }; };

// One watched stock.
struct StockItem
{
    PELOMAR_STOCK_ITEMS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(StockItem, StockItemsCompanion)
};

// One note.
struct NoteItem
{
    PELOMAR_NOTE_ITEMS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(NoteItem, NoteItemsCompanion)
};

// A tag for stocks.
struct StockItemTag
{
    PELOMAR_STOCK_ITEM_TAGS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(StockItemTag, StockItemTagsCompanion)
};

// The link of a stock to a stock tag.
struct StockTag
{
    PELOMAR_STOCK_TAGS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(StockTag, StockTagsCompanion)
};

// One trade of a stock: trade type 0 is long (buy first), 1 short (sell first). `price` and `shares` are
// the legacy columns of older files.
struct StockTrade
{
    PELOMAR_STOCK_TRADES_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(StockTrade, StockTradesCompanion)
};

// A tag for notes.
struct NoteItemTag
{
    PELOMAR_NOTE_ITEM_TAGS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(NoteItemTag, NoteItemTagsCompanion)
};

// The link of a note to a note tag.
struct NoteTag
{
    PELOMAR_NOTE_TAGS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(NoteTag, NoteTagsCompanion)
};

// One condition message: msgType 1 buy point met, 2 sell point met; condKind 1 price, 2 market value,
// 3 P/E TTM.
struct MessageItem
{
    PELOMAR_MESSAGE_ITEMS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(MessageItem, MessageItemsCompanion)
};

// An asset line of a note.
struct NoteAsset
{
    PELOMAR_NOTE_ASSETS_COLUMNS(PELOMAR_ROW_FIELD)
    PELOMAR_ROW_MEMBERS(NoteAsset, NoteAssetsCompanion)
};

// Row records hold nothing that points into themselves: lists of them grow by realloc and move rows by
// memmove, so a large result set is not held twice while its list grows.
Q_DECLARE_TYPEINFO(StockItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NoteItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StockItemTag, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StockTag, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StockTrade, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NoteItemTag, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NoteTag, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(MessageItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NoteAsset, Q_RELOCATABLE_TYPE);

struct StockItemsCompanion
{
    PELOMAR_STOCK_ITEMS_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(StockItemsCompanion)
    static StockItemsCompanion insert(const QString &marketType, const QString &name, const QString &code);
};

struct NoteItemsCompanion
{
    PELOMAR_NOTE_ITEMS_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(NoteItemsCompanion)
    static NoteItemsCompanion insert(const QString &title);
};

struct StockItemTagsCompanion
{
    PELOMAR_STOCK_ITEM_TAGS_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(StockItemTagsCompanion)
    static StockItemTagsCompanion insert(const QString &name);
};

struct StockTagsCompanion
{
    PELOMAR_STOCK_TAGS_COLUMNS(PELOMAR_COMPANION_FIELD)
    ColumnValue<qint64> rowid{};
    PELOMAR_COMPANION_MEMBERS(StockTagsCompanion)
    static StockTagsCompanion insert(qint64 stockId, qint64 tagId);
};

struct StockTradesCompanion
{
    PELOMAR_STOCK_TRADES_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(StockTradesCompanion)
    static StockTradesCompanion insert(qint64 stockId, qint64 tradeType);
};

struct NoteItemTagsCompanion
{
    PELOMAR_NOTE_ITEM_TAGS_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(NoteItemTagsCompanion)
    static NoteItemTagsCompanion insert(const QString &name);
};

struct NoteTagsCompanion
{
    PELOMAR_NOTE_TAGS_COLUMNS(PELOMAR_COMPANION_FIELD)
    ColumnValue<qint64> rowid{};
    PELOMAR_COMPANION_MEMBERS(NoteTagsCompanion)
    static NoteTagsCompanion insert(qint64 noteId, qint64 tagId);
};

struct MessageItemsCompanion
{
    PELOMAR_MESSAGE_ITEMS_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(MessageItemsCompanion)
    static MessageItemsCompanion insert(const QString &stockCode, const QString &stockName, qint64 msgType,
                                        qint64 condKind);
};

struct NoteAssetsCompanion
{
    PELOMAR_NOTE_ASSETS_COLUMNS(PELOMAR_COMPANION_FIELD)
    PELOMAR_COMPANION_MEMBERS(NoteAssetsCompanion)
    static NoteAssetsCompanion insert(qint64 noteId, const QString &name);
};

#define PELOMAR_FOR_EACH_TABLE(X)                                                                         \
    X(StockItem, StockItemsCompanion, StockItemsTable)                                                     \
    X(NoteItem, NoteItemsCompanion, NoteItemsTable)                                                        \
    X(StockItemTag, StockItemTagsCompanion, StockItemTagsTable)                                            \
    X(StockTag, StockTagsCompanion, StockTagsTable)                                                        \
    X(StockTrade, StockTradesCompanion, StockTradesTable)                                                  \
    X(NoteItemTag, NoteItemTagsCompanion, NoteItemTagsTable)                                               \
    X(NoteTag, NoteTagsCompanion, NoteTagsTable)                                                           \
    X(MessageItem, MessageItemsCompanion, MessageItemsTable)                                               \
    X(NoteAsset, NoteAssetsCompanion, NoteAssetsTable)

#define PELOMAR_DECLARE_ROW_FUNCTIONS(Row, Companion, Table)                                              \
    size_t qHash(const Row &row, size_t seed = 0);                                                         \
    QDebug operator<<(QDebug debug, const Row &row);                                                       \
    QDebug operator<<(QDebug debug, const Companion &companion);
PELOMAR_FOR_EACH_TABLE(PELOMAR_DECLARE_ROW_FUNCTIONS)
#undef PELOMAR_DECLARE_ROW_FUNCTIONS

// A table as one AppDatabase knows it, possibly under an alias.
class TableDescription
{
public:
    TableDescription(const TableInfo &info, const void *owner, const QString &alias = {})
        : m_info(&info), m_owner(owner), m_alias(alias)
    {
    }
    const TableInfo &info() const { return *m_info; }
    QString actualTableName() const { return m_info->sqlName(); }
    // The name statements use: the alias, or the table's own name.
    QString aliasedName() const { return m_alias.isEmpty() ? m_info->sqlName() : m_alias; }
    const void *owner() const { return m_owner; }
    bool operator==(const TableDescription &other) const
    {
        return m_info == other.m_info && m_owner == other.m_owner && aliasedName() == other.aliasedName();
    }

private:
    const TableInfo *m_info;
    const void *m_owner;
    QString m_alias;
};

#define PELOMAR_DECLARE_TABLE(Row, Companion, Table)                                                      \
    class Table : public TableDescription                                                                  \
    {                                                                                                      \
    public:                                                                                                \
        using RowType = Row;                                                                               \
        using CompanionType = Companion;                                                                   \
        explicit Table(const void *owner = nullptr, const QString &alias = {})                             \
            : TableDescription(Row::table(), owner, alias)                                                 \
        {                                                                                                  \
        }                                                                                                  \
        Table createAlias(const QString &alias) const { return Table(owner(), alias); }                    \
        /* The row record of the current result row, each column under its name (or prefix.name). */      \
        Row map(const SqliteStatement &row, const QString &prefix = {}) const;                             \
        QList<RefusedField> validateIntegrity(const Companion &companion, WriteMode mode) const;           \
    };
PELOMAR_FOR_EACH_TABLE(PELOMAR_DECLARE_TABLE)
#undef PELOMAR_DECLARE_TABLE

// The nine tables in the order in which a new file creates them.
std::array<const TableInfo *, 9> tablesInCreationOrder();

// For a join: the result column of each table column under prefix + "." + name (or the plain name when
// the prefix is empty), -1 where the result has none.
std::vector<int> resolveColumns(const TableInfo &table, const SqliteStatement &statement, const QString &prefix);

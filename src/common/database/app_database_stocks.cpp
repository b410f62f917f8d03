// The queries of stocks, stock tags and trades.

#include "common/database/app_database.h"
#include "common/database/extra_state.h"
#include "common/database/query_support.h"

namespace {

using Col = StockItemsColumn;

// Builds the statements for stocks, their tags and their trades and queues them on the worker. The
// home lists differ only in their flag conditions; they share one sort clause and one step that
// attaches tags within the same task. Small changes go by row id and write a few columns, and
// changes of several rows run as one transaction. The largest write, updateStocksByCode, stores
// the messages first, then maps codes to row ids once and applies its records in order, keeping
// that map in step with the table.
const TableInfo &stocksTable()
{
    return StockItem::table();
}

SqlCondition stockWithId(qint64 id)
{
    return SqlCondition::equals(stocksTable(), Col::id, id);
}

// May match more than one row, since several stocks can hold the same code: updateStock then
// changes all of them, while firstWithCode picks one.
SqlCondition stockWithCode(const QString &code)
{
    return SqlCondition::equals(stocksTable(), Col::code, code);
}

QString homeOrder(bool byMeet, bool byNear)
{
    // byMeet wins when both are set. SQLite counts NULL as the smallest value, so with DESC a
    // stock without such a time comes after the dated ones of its pinned or unpinned group.
    const char *sortTime = byMeet ? "c_meet_update_at" : byNear ? "c_near_update_at" : "update_at";
    return QStringLiteral("ORDER BY \"op_top\" DESC, %1 DESC, \"id\" DESC").arg(quoted(sortTime));
}

// A stock code as a hash key whose hash is worked out once: a lookup compares the hashes before the texts.
struct CodeKey
{
    explicit CodeKey(const QString &text) : code(text), hash(qHash(text)) {}
    QString code;
    size_t hash;
    // Different hashes settle most comparisons without reading the text. Equal hashes prove
    // nothing by themselves, so the codes are still compared.
    bool operator==(const CodeKey &other) const { return hash == other.hash && code == other.code; }
};

// QHash finds this function by the type of its key. The stored hash is made without the table's
// seed, which is mixed in here, so one key object can serve any table.
size_t qHash(const CodeKey &key, size_t seed)
{
    return key.hash ^ seed;
}

SqlCondition flagIs(int column, bool value)
{
    return SqlCondition::equals(stocksTable(), column, value);
}

// The columns that a flag change writes (of a whole row or a list row).
template<typename Row>
StockItemsCompanion flagsOf(const Row &s)
{
    // The edit time is not among the fields, so a list sorted by it keeps its order when a stock
    // is collected or marked as held; only pinning moves the row. The same five fields must exist
    // in both row types that this is used with.
    StockItemsCompanion c;
    c.opTop = s.opTop;
    c.opCollect = s.opCollect;
    c.opDelete = s.opDelete;
    c.opBuy = s.opBuy;
    c.rHoldStatus = s.rHoldStatus;
    return c;
}

std::optional<StockItem> firstWithCode(DatabaseConnection &c, const QString &code)
{
    // With rows 3 and 8 under one code, row 3 is returned. Both lookups by code come through here
    // and so agree on the row.
    const QList<StockItem> rows =
        c.selectWhere<StockItem>(stockWithCode(code), QStringLiteral("ORDER BY \"id\" LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QHash<qint64, QList<StockItemTag>> stockTagGroups(DatabaseConnection &c, const QList<qint64> &ids)
{
    return query::tagsByOwner<StockItemTag, StockTag>(c, StockTagsColumn::stockId, ids);
}

// Sets each stock's tag list in its side record.
template<typename Row>
void attachStockTags(DatabaseConnection &c, const QList<Row> &stocks)
{
    if (stocks.isEmpty())
        return;
    // The tags of all stocks are asked for in one call, instead of one query per stock.
    const QHash<qint64, QList<StockItemTag>> groups = stockTagGroups(c, query::idsOf(stocks));
    QList<std::pair<qint64, QList<StockItemTag>>> lists;
    lists.reserve(stocks.size());
    // Goes over the stocks and not over the groups: a stock without tags has to get an empty list,
    // or its side record would keep the tags it had before.
    for (const Row &s : stocks)
        lists.append({s.id, groups.value(s.id)});
    ItemExtras::setStockTagLists(lists);
}

// The rows of a home list, with their tags when asked.
QList<StockItem> homeRows(DatabaseConnection &c, const SqlCondition &where, const QString &order, bool withTags)
{
    QList<StockItem> rows = c.selectWhere<StockItem>(where, order);
    if (withTags)
        attachStockTags(c, rows);
    return rows;
}

const TableInfo &tradesTable()
{
    return StockTrade::table();
}

// Trades dated 200, none and 100 come out as 200, 100, none. Trades of the same date fall back to
// the creation time and then to the id, so their order is fixed.
const QString kTradeOrder = QStringLiteral("ORDER BY \"trade_date\" DESC NULLS LAST, \"created_at\" DESC, \"id\" DESC");

} // namespace

QFuture<QList<StockItem>> AppDatabase::getStockItemsOnHome(bool byMeet, bool byNear, bool withTags)
{
    // The clause is built before queuing, so the worker gets a finished text and the two sort
    // switches need not be captured.
    const QString order = homeOrder(byMeet, byNear);
    return run<QList<StockItem>>([order, withTags](DatabaseConnection &c) {
        return homeRows(c, flagIs(Col::opDelete, false), order, withTags);
    });
}

QFuture<QList<StockItem>> AppDatabase::getStockItemsOnHomeWithBuy(bool byMeet, bool byNear, bool withTags)
{
    const QString order = homeOrder(byMeet, byNear);
    return run<QList<StockItem>>([order, withTags](DatabaseConnection &c) {
        // A held stock in the recycle bin is left out here; getStockItemsOnHomeWithDelete still
        // lists it.
        return homeRows(c, flagIs(Col::opBuy, true) && flagIs(Col::opDelete, false), order, withTags);
    });
}

QFuture<QList<StockItem>> AppDatabase::getStockItemsOnHomeWithCollect(bool byMeet, bool byNear, bool withTags)
{
    const QString order = homeOrder(byMeet, byNear);
    return run<QList<StockItem>>([order, withTags](DatabaseConnection &c) {
        return homeRows(c, flagIs(Col::opCollect, true) && flagIs(Col::opDelete, false), order, withTags);
    });
}

QFuture<QList<StockItem>> AppDatabase::getStockItemsOnHomeWithDelete(bool byMeet, bool byNear, bool withTags)
{
    const QString order = homeOrder(byMeet, byNear);
    return run<QList<StockItem>>([order, withTags](DatabaseConnection &c) {
        return homeRows(c, flagIs(Col::opDelete, true), order, withTags);
    });
}

QFuture<QList<StockListRow>> AppDatabase::getStockListRows(StockList list, bool byMeet, bool byNear)
{
    // This one condition serves both Home and RecycleBin, as the flag must be true only for the
    // latter. Held and Collected add a second flag to it: Held asks for op_buy true and op_delete
    // false.
    SqlCondition where = flagIs(Col::opDelete, list == StockList::RecycleBin);
    if (list == StockList::Held)
        where = flagIs(Col::opBuy, true) && where;
    else if (list == StockList::Collected)
        where = flagIs(Col::opCollect, true) && where;
    // The text and the values must come from the same finished condition, because the values fill
    // its placeholders by position.
    const QString sql = StockListRow::selectSql(where.sql, homeOrder(byMeet, byNear));
    const SqlValues args = where.args;
    return run<QList<StockListRow>>([sql, args](DatabaseConnection &c) {
        QList<StockListRow> rows;
        {
            // The inner block ends the statement's use before the tags are read: all rows are
            // fetched, then the reset runs, and only then does the connection take the next query.
            SqliteStatement &s = c.bound(sql, args);
            StatementReset reset(s);
            rows = StockListRow::readAll(s);
        }
        attachStockTags(c, rows);
        return rows;
    });
}

QFuture<QList<StockItem>> AppDatabase::getStockItemsWithTagsByStockItems(const QList<StockItem> &stocks)
{
    // Nothing to look up, so the answer is given without a task on the worker.
    if (stocks.isEmpty())
        return query::ready(QList<StockItem>());
    return run<QList<StockItem>>([stocks](DatabaseConnection &c) {
        attachStockTags(c, stocks);
        return stocks;
    });
}

QFuture<std::optional<StockItem>> AppDatabase::getStockItem(const QString &code)
{
    return run<std::optional<StockItem>>([code](DatabaseConnection &c) { return firstWithCode(c, code); });
}

QFuture<std::optional<StockItem>> AppDatabase::getStockItemWithTagsByCode(const QString &code)
{
    return run<std::optional<StockItem>>([code](DatabaseConnection &c) {
        std::optional<StockItem> stock = firstWithCode(c, code);
        if (stock) {
            // value() turns a stock without tags into an empty list, which then replaces whatever
            // its side record held.
            const QList<StockItemTag> tags = stockTagGroups(c, {stock->id}).value(stock->id);
            ItemExtras::setStockTagLists({{stock->id, tags}});
        }
        return stock;
    });
}

QFuture<QList<StockItem>> AppDatabase::getStockItemsByIds(const QList<qint64> &ids)
{
    return run<QList<StockItem>>([ids](DatabaseConnection &c) {
        QList<StockItem> rows;
        // Rows come chunk by chunk and without a set order, and unknown ids are simply missing.
        // Callers must match the result by id, not by position in the list they passed.
        for (const SqlValues &chunk : query::chunked(ids))
            rows += c.selectWhere<StockItem>(SqlCondition::in(stocksTable(), Col::id, chunk));
        return rows;
    });
}

QFuture<qint64> AppDatabase::addStock(const StockItemsCompanion &stock)
{
    return run<qint64>([stock](DatabaseConnection &c) { return c.insert(stock); });
}

QFuture<void> AppDatabase::addStockOnConflictUpdate(const StockItemsCompanion &stock)
{
    // Taken at the call, so time spent waiting in the queue does not count, and any edit time in
    // the given companion is overridden.
    const StockItemsCompanion row = stock.copyWith({.updateAt = query::now()});
    return run<void>([row](DatabaseConnection &c) { c.insertOnConflictUpdate(row); });
}

QFuture<void> AppDatabase::addStockOnConflictUpdateWithNoUpdateTime(const StockItemsCompanion &stock)
{
    // Written as given: whatever edit time the companion carries, or lacks, is left to the caller.
    return run<void>([stock](DatabaseConnection &c) { c.insertOnConflictUpdate(stock); });
}

QFuture<int> AppDatabase::updateStock(const QString &code, const StockItemsCompanion &stock)
{
    // The edit time changes only if the companion sets it. The result is the number of rows with
    // this code that were updated, which can exceed one.
    return run<int>([code, stock](DatabaseConnection &c) { return c.updateWhere(stock, stockWithCode(code)); });
}

QFuture<int> AppDatabase::updateStocksByCode(const QList<std::pair<QString, StockItemsCompanion>> &updates,
                                             const QList<MessageItemsCompanion> &messages)
{
    // One day for the whole batch, fixed at the call, so all messages are tested against the same
    // bounds even if midnight passes while they are written.
    const std::pair<qint64, qint64> day = query::today();
    return batch<int>([updates, messages, day](DatabaseConnection &c) {
        int refused = 0;
        for (const MessageItemsCompanion &m : messages) {
            // Only refused data is caught. Any other error leaves the work and undoes the whole
            // batch, messages included. A message that already has its like today is not an error:
            // it is not written and not counted, and that also holds for a second one in the same
            // list.
            try {
                query::insertMessageIfNone(c, m, day);
            } catch (const InvalidDataError &) {
                ++refused;
            }
        }
        // The rows of each code, read once in this transaction and written by id: code has no index, so an
        // update by code would scan the table once for every record.
        QHash<CodeKey, SqlValues> idsByCode;
        idsByCode.reserve(updates.size());
        {
            // Stocks in the recycle bin are read too, so their values are updated as well. Rows 3
            // and 8 with the same code become one entry holding 3, 8.
            SqliteStatement &s = c.bound(QStringLiteral("SELECT \"id\", \"code\" FROM \"stock_items\" "
                                                        "WHERE \"code\" IS NOT NULL ORDER BY \"id\""),
                                         {});
            StatementReset reset(s);
            while (s.step())
                idsByCode[CodeKey(s.columnText(1))].append(s.columnInteger(0));
        }
        for (const auto &[code, stock] : updates) {
            // A copy, which the move below depends on: it removes this entry and then still needs
            // its ids. An unknown code gives an empty list, and so no row to write.
            const SqlValues ids = idsByCode.value(CodeKey(code));
            try {
                c.updateByKeys(stock, ids);
            } catch (const InvalidDataError &) {
                ++refused; // checked before SQLite saw it: nothing of this row was written
                // Skipping the rest matters: the rows still have their old code, so the map must
                // not move them.
                continue;
            }
            // A record that changes the code moves its rows to the new code, where a later record finds them.
            if (stock.code.present() && stock.code.value() != code && !ids.isEmpty()) {
                // Say A holds rows 3 and 8 and B holds row 5. After a record that renames A to B,
                // the entry of A is gone and B holds 5, 3, 8: a later record for B writes all
                // three, and one for A finds nothing. This is what an update by code would have
                // matched at that point.
                idsByCode.remove(CodeKey(code));
                idsByCode[CodeKey(stock.code.value())].append(ids);
            }
        }
        // The number of skipped messages and records, not of rows written; 0 means that the checks
        // refused nothing.
        return refused;
    });
}

QFuture<bool> AppDatabase::updateStockWithOp(const StockItem &stock)
{
    const StockItemsCompanion flags = flagsOf(stock);
    const qint64 id = stock.id;
    // Gives false when the row no longer exists; nothing is inserted in its place.
    return run<bool>([flags, id](DatabaseConnection &c) { return c.updateWhere(flags, stockWithId(id)) > 0; });
}

QFuture<void> AppDatabase::updateBatchStockWithOp(const QList<StockItem> &stocks)
{
    // One transaction for all stocks, so a failure part way leaves none of them changed. Stocks
    // whose row is gone are passed over.
    return batch<void>([stocks](DatabaseConnection &c) {
        for (const StockItem &s : stocks)
            c.updateWhere(flagsOf(s), stockWithId(s.id));
    });
}

QFuture<int> AppDatabase::updateStockRNote(qint64 id, const std::optional<QString> &note)
{
    StockItemsCompanion row;
    // Editing the note counts as an edit of the stock, which moves it up in lists sorted by edit
    // time. The row is addressed by id, so another stock with the same code is not touched.
    row.updateAt = query::now();
    row.rNote = note;
    return run<int>([row, id](DatabaseConnection &c) { return c.updateWhere(row, stockWithId(id)); });
}

QFuture<int> AppDatabase::updateStockAlias(qint64 id, const std::optional<QString> &alias)
{
    StockItemsCompanion row;
    row.updateAt = query::now();
    row.alias = alias;
    return run<int>([row, id](DatabaseConnection &c) { return c.updateWhere(row, stockWithId(id)); });
}

QFuture<int> AppDatabase::deleteStock(const StockItem &stock)
{
    const qint64 id = stock.id;
    return run<int>([id](DatabaseConnection &c) { return c.deleteWhere(stocksTable(), stockWithId(id)); });
}

QFuture<int> AppDatabase::deleteStockList(const QList<StockItem> &stocks)
{
    const QList<qint64> ids = query::idsOf(stocks);
    // Each chunk is its own DELETE, and the transaction keeps a failure in a later one from
    // leaving the earlier rows deleted. The counts add up to the rows that really existed.
    return batch<int>([ids](DatabaseConnection &c) {
        int count = 0;
        for (const SqlValues &chunk : query::chunked(ids))
            count += c.deleteWhere(stocksTable(), SqlCondition::in(stocksTable(), Col::id, chunk));
        return count;
    });
}

QFuture<bool> AppDatabase::updateStockFlags(const StockListRow &stock)
{
    // Only the flags and the id are kept for the worker, not the whole list row.
    const StockItemsCompanion flags = flagsOf(stock);
    const qint64 id = stock.id;
    return run<bool>([flags, id](DatabaseConnection &c) { return c.updateWhere(flags, stockWithId(id)) > 0; });
}

QFuture<void> AppDatabase::updateStocksFlags(const QList<StockListRow> &stocks)
{
    return batch<void>([stocks](DatabaseConnection &c) {
        for (const StockListRow &s : stocks)
            c.updateWhere(flagsOf(s), stockWithId(s.id));
    });
}

QFuture<int> AppDatabase::deleteStocksById(const QList<qint64> &ids)
{
    return batch<int>([ids](DatabaseConnection &c) {
        int count = 0;
        for (const SqlValues &chunk : query::chunked(ids))
            count += c.deleteWhere(stocksTable(), SqlCondition::in(stocksTable(), Col::id, chunk));
        return count;
    });
}

QFuture<QList<StockItemTag>> AppDatabase::getStockItemTags()
{
    return run<QList<StockItemTag>>([](DatabaseConnection &c) {
        return c.selectWhere<StockItemTag>({}, QStringLiteral("ORDER BY \"sort_order\" ASC, \"id\" ASC"));
    });
}

QFuture<std::optional<StockItemTag>> AppDatabase::getStockItemTag(const QString &name)
{
    return run<std::optional<StockItemTag>>([name](DatabaseConnection &c) -> std::optional<StockItemTag> {
        // Names may repeat; the lowest id wins, so the answer stays the same from call to call.
        const QList<StockItemTag> rows = c.selectWhere<StockItemTag>(
            SqlCondition::equals(StockItemTag::table(), StockItemTagsColumn::name, name),
            QStringLiteral("ORDER BY \"id\" LIMIT 1"));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    });
}

QFuture<qint64> AppDatabase::addStockItemTag(const StockItemTagsCompanion &tag)
{
    return run<qint64>([tag](DatabaseConnection &c) { return c.insert(tag); });
}

QFuture<void> AppDatabase::addStockItemTagOnConflictUpdate(const StockItemTagsCompanion &tag)
{
    return run<void>([tag](DatabaseConnection &c) { c.insertOnConflictUpdate(tag); });
}

QFuture<int> AppDatabase::deleteStockItemTag(const StockItemTag &tag)
{
    const qint64 id = tag.id;
    return run<int>([id](DatabaseConnection &c) {
        const TableInfo &t = StockItemTag::table();
        return c.deleteWhere(t, SqlCondition::equals(t, StockItemTagsColumn::id, id));
    });
}

QFuture<void> AppDatabase::updateStockItemTagsSortOrder(const QList<StockItemTag> &tags)
{
    const QList<qint64> ids = query::idsOf(tags);
    return batch<void>([ids](DatabaseConnection &c) {
        const TableInfo &t = StockItemTag::table();
        // For the ids 7, 2, 5, tag 7 gets 0, tag 2 gets 1 and tag 5 gets 2. A tag missing from the
        // list keeps its old number and may then tie with another; getStockItemTags settles such
        // ties by id.
        for (qsizetype i = 0; i < ids.size(); ++i)
            c.updateWhere(StockItemTagsCompanion{.sortOrder = qint64(i)},
                          SqlCondition::equals(t, StockItemTagsColumn::id, ids[i]));
    });
}

QFuture<QList<StockTag>> AppDatabase::getStockTagsByStockItemId(qint64 stockId)
{
    return run<QList<StockTag>>([stockId](DatabaseConnection &c) {
        return c.selectWhere<StockTag>(SqlCondition::equals(StockTag::table(), StockTagsColumn::stockId, stockId));
    });
}

QFuture<void> AppDatabase::updateStockTagsByStockItemId(qint64 stockId, const QList<StockItemTag> &tags)
{
    const QList<qint64> tagIds = query::idsOf(tags);
    return batch<void>([stockId, tagIds](DatabaseConnection &c) {
        const TableInfo &t = StockTag::table();
        // Clearing first means that the new list need not be compared with the old one, and an
        // empty list removes all tags of the stock. The transaction brings the old links back if
        // an insert fails.
        c.deleteWhere(t, SqlCondition::equals(t, StockTagsColumn::stockId, stockId));
        for (qint64 tagId : tagIds)
            c.insert(StockTagsCompanion::insert(stockId, tagId));
    });
}

QFuture<QList<StockTrade>> AppDatabase::getAllStockTrades()
{
    // Reads the trades table alone, so trades of stocks in the recycle bin are included.
    return run<QList<StockTrade>>([](DatabaseConnection &c) { return c.selectWhere<StockTrade>({}, kTradeOrder); });
}

QFuture<QList<StockTrade>> AppDatabase::getStockTradesByStockId(qint64 stockId)
{
    return run<QList<StockTrade>>([stockId](DatabaseConnection &c) {
        return c.selectWhere<StockTrade>(SqlCondition::equals(tradesTable(), StockTradesColumn::stockId, stockId),
                                         kTradeOrder);
    });
}

QFuture<qint64> AppDatabase::addStockTrade(const StockTradesCompanion &trade)
{
    return run<qint64>([trade](DatabaseConnection &c) { return c.insert(trade); });
}

QFuture<bool> AppDatabase::updateStockTrade(const StockTradesCompanion &trade)
{
    return run<bool>([trade](DatabaseConnection &c) { return c.replace(trade); });
}

QFuture<int> AppDatabase::deleteStockTrade(const StockTrade &trade)
{
    // Only the id matters, so a copy with outdated values still deletes its row; the result is 0
    // if that row is already gone.
    const qint64 id = trade.id;
    return run<int>([id](DatabaseConnection &c) {
        return c.deleteWhere(tradesTable(), SqlCondition::equals(tradesTable(), StockTradesColumn::id, id));
    });
}

#pragma once

// The one access object of an open data source. Constructing it touches no file; the first statement
// opens the file on the object's own worker thread (creating its folder chain and the file, then creating
// or upgrading the schema), and every statement then runs there, one at a time, in the order issued.
// Every call returns a QFuture whose result does not depend on the UI event loop; errors arrive as the
// future's exception (DatabaseError and its kinds).
//
// Failures of the opening: when the folder or the file cannot be made or opened, or another program holds
// the file busy or locked past the busy time, the statements issued up to then fail and the next one tries
// again. When the file is not a database or its schema step fails otherwise, the step leaves the file as it
// was and every statement of this object fails with that error.

#include "common/database/database_connection.h"
#include "common/database/stock_list_row.h"
#include "common/database/tables.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class AppDatabase
{
public:
    static constexpr int schemaVersion = DatabaseConnection::schemaVersion;

    explicit AppDatabase(const QString &path);
    // Runs what was issued, closes the file and ends the worker.
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    QString path() const;

    // The table descriptions, in creation order.
    const StockItemsTable stockItems;
    const NoteItemsTable noteItems;
    const StockItemTagsTable stockItemTags;
    const StockTagsTable stockTags;
    const StockTradesTable stockTrades;
    const NoteItemTagsTable noteItemTags;
    const NoteTagsTable noteTags;
    const MessageItemsTable messageItems;
    const NoteAssetsTable noteAssets;
    QList<const TableDescription *> allTables() const;

    // Every row of a table, in the order SQLite returns them.
#define PELOMAR_DECLARE_SELECT(Row, Companion, Table) QFuture<QList<Row>> select(const Table &table);
    PELOMAR_FOR_EACH_TABLE(PELOMAR_DECLARE_SELECT)
#undef PELOMAR_DECLARE_SELECT

    // Stocks. The home lists are ordered pinned first, then by the sort time, newest first: the time a
    // condition was last met (byMeet), else last neared (byNear), else the edit time. withTags: each
    // stock's tag list is set in its side record in the same read.
    QFuture<QList<StockItem>> getStockItemsOnHome(bool byMeet, bool byNear, bool withTags = false);
    QFuture<QList<StockItem>> getStockItemsOnHomeWithBuy(bool byMeet, bool byNear, bool withTags = false);
    QFuture<QList<StockItem>> getStockItemsOnHomeWithCollect(bool byMeet, bool byNear, bool withTags = false);
    QFuture<QList<StockItem>> getStockItemsOnHomeWithDelete(bool byMeet, bool byNear, bool withTags = false);
    // The same lists as the stock list holds them (StockListRow), each stock's tag list set in its side record
    // in the same read: all stocks out of the recycle bin, the held ones, the collected ones, the recycle bin.
    enum class StockList { Home, Held, Collected, RecycleBin };
    QFuture<QList<StockListRow>> getStockListRows(StockList list, bool byMeet, bool byNear);
    // Sets each stock's tag list in its side record (tag order, then id) and returns the same list.
    QFuture<QList<StockItem>> getStockItemsWithTagsByStockItems(const QList<StockItem> &stocks);
    // The stock of a code, in the recycle bin too; of several rows with one code, the oldest.
    QFuture<std::optional<StockItem>> getStockItem(const QString &code);
    QFuture<std::optional<StockItem>> getStockItemWithTagsByCode(const QString &code);
    QFuture<QList<StockItem>> getStockItemsByIds(const QList<qint64> &ids);
    QFuture<qint64> addStock(const StockItemsCompanion &stock);
    // Insert-or-update with the edit time set to now.
    QFuture<void> addStockOnConflictUpdate(const StockItemsCompanion &stock);
    QFuture<void> addStockOnConflictUpdateWithNoUpdateTime(const StockItemsCompanion &stock);
    QFuture<int> updateStock(const QString &code, const StockItemsCompanion &stock);
    // Each message inserted as addMessageIfNoneToday does, then each update applied to the rows of its
    // code, all in one transaction; a message or update refused by the checks is skipped and counted, the
    // others are written.
    QFuture<int> updateStocksByCode(const QList<std::pair<QString, StockItemsCompanion>> &updates,
                                    const QList<MessageItemsCompanion> &messages = {});
    // Writes the flags (pinned, collected, deleted, held) and the hold status of the row, nothing else, so
    // that an older copy of the row never undoes newer quote values or edits.
    QFuture<bool> updateStockWithOp(const StockItem &stock);
    QFuture<void> updateBatchStockWithOp(const QList<StockItem> &stocks);
    QFuture<int> updateStockRNote(qint64 id, const std::optional<QString> &note);
    QFuture<int> updateStockAlias(qint64 id, const std::optional<QString> &alias);
    QFuture<int> deleteStock(const StockItem &stock);
    QFuture<int> deleteStockList(const QList<StockItem> &stocks);
    // The flags and hold status of list rows, as updateStockWithOp writes them: nothing else of the row.
    QFuture<bool> updateStockFlags(const StockListRow &stock);
    QFuture<void> updateStocksFlags(const QList<StockListRow> &stocks);
    QFuture<int> deleteStocksById(const QList<qint64> &ids);

    // Stock tags and the links of stocks to them.
    QFuture<QList<StockItemTag>> getStockItemTags();
    QFuture<std::optional<StockItemTag>> getStockItemTag(const QString &name);
    QFuture<qint64> addStockItemTag(const StockItemTagsCompanion &tag);
    QFuture<void> addStockItemTagOnConflictUpdate(const StockItemTagsCompanion &tag);
    QFuture<int> deleteStockItemTag(const StockItemTag &tag);
    // The list is the new order: its tags get the sort orders 0, 1, 2, ...
    QFuture<void> updateStockItemTagsSortOrder(const QList<StockItemTag> &tags);
    QFuture<QList<StockTag>> getStockTagsByStockItemId(qint64 stockId);
    // Replaces every link of the stock, in one transaction.
    QFuture<void> updateStockTagsByStockItemId(qint64 stockId, const QList<StockItemTag> &tags);

    // Trades, newest trade date first (undated ones last), then newest created first.
    QFuture<QList<StockTrade>> getAllStockTrades();
    QFuture<QList<StockTrade>> getStockTradesByStockId(qint64 stockId);
    QFuture<qint64> addStockTrade(const StockTradesCompanion &trade);
    QFuture<bool> updateStockTrade(const StockTradesCompanion &trade);
    QFuture<int> deleteStockTrade(const StockTrade &trade);

    // Notes, pinned first, then newest edit first. withTagsAndAssets: each note's tag list and then its
    // asset lines are set in its side record in the same read.
    QFuture<QList<NoteItem>> getNoteItemsOnHome(bool withTagsAndAssets = false);
    QFuture<QList<NoteItem>> getNoteItemsOnHomeWithCollect(bool withTagsAndAssets = false);
    QFuture<QList<NoteItem>> getNoteItemsOnHomeWithDelete(bool withTagsAndAssets = false);
    // Set each note's tag list (tag order, then id) or asset list (by id) in its side record; return the
    // same list.
    QFuture<QList<NoteItem>> getNoteItemsWithTagsByNoteItems(const QList<NoteItem> &notes);
    QFuture<QList<NoteItem>> getNoteItemsWithAssetsByNoteItems(const QList<NoteItem> &notes);
    QFuture<std::optional<NoteItem>> getNoteItem(qint64 id);
    QFuture<std::optional<NoteItem>> getNoteItemWithTags(qint64 id);
    QFuture<qint64> addNote(const NoteItemsCompanion &note);
    // Insert-or-update with the edit time set to now.
    QFuture<void> addNoteOnConflictUpdate(const NoteItemsCompanion &note);
    // Writes the flags (pinned, collected, deleted) of the row, nothing else.
    QFuture<bool> updateNoteWithOp(const NoteItem &note);
    QFuture<void> updateBatchNoteWithOp(const QList<NoteItem> &notes);
    QFuture<int> deleteNote(const NoteItem &note);
    QFuture<int> deleteNoteList(const QList<NoteItem> &notes);

    // Note tags and the links of notes to them.
    QFuture<QList<NoteItemTag>> getNoteItemTags();
    QFuture<std::optional<NoteItemTag>> getNoteItemTag(const QString &name);
    QFuture<qint64> addNoteItemTag(const NoteItemTagsCompanion &tag);
    QFuture<void> addNoteItemTagOnConflictUpdate(const NoteItemTagsCompanion &tag);
    QFuture<int> deleteNoteItemTag(const NoteItemTag &tag);
    QFuture<QList<NoteTag>> getNoteTagsByNoteItemId(qint64 noteId);
    QFuture<void> updateNoteTagsByNoteItemId(qint64 noteId, const QList<NoteItemTag> &tags);

    // Asset lines of a note, by id (the first line is the oldest).
    QFuture<QList<NoteAsset>> getNoteAssetsByNoteId(qint64 noteId);
    QFuture<qint64> addNoteAsset(const NoteAssetsCompanion &asset);
    QFuture<bool> updateNoteAsset(const NoteAssetsCompanion &asset);
    QFuture<int> deleteNoteAsset(const NoteAsset &asset);

    // Condition messages, newest first.
    QFuture<QList<MessageItem>> getMessages();
    QFuture<int> getUnreadMessageCount();
    // Whether the stock has a message of this kind and type created in today's local calendar day.
    QFuture<bool> hasMessageToday(qint64 condKind, qint64 msgType, const QString &stockCode);
    QFuture<qint64> addMessage(const MessageItemsCompanion &message);
    // Inserts the message unless the stock has one of the same kind and type today, in one statement, so
    // that two checks in flight never write it twice. Returns whether it was written.
    QFuture<bool> addMessageIfNoneToday(const MessageItemsCompanion &message);
    QFuture<int> markAllMessagesRead();
    QFuture<int> deleteMessage(const MessageItem &message);
    QFuture<int> deleteAllMessages();

    // One statement of our own text (for example "VACUUM INTO ?") with bound values.
    QFuture<void> customStatement(const QString &sql, const SqlValues &args = {});

    // Lets data go on the worker once everything issued before has run. Rows read there are then freed by
    // the thread that made them: freed on the UI thread, a list of 10,000 notes cost that thread its time
    // and left the worker's allocator to grow its heap again for the next read.
    template<typename T>
    void releaseOnWorker(T data);

    // Closes the file once everything issued before has run; later statements fail.
    QFuture<void> close();
    bool isClosed() const;

private:
    // The connection is for the queries' own use: they run work on the worker after everything issued
    // before it; batch runs it as one transaction (every write of work takes effect, or none). The storage
    // tests and benchmarks reach them through AppDatabaseInternals.
    friend struct AppDatabaseInternals;
    template<typename T>
    QFuture<T> run(std::function<T(DatabaseConnection &)> work);
    template<typename T>
    QFuture<T> batch(std::function<T(DatabaseConnection &)> work);

    using Task = std::function<void(DatabaseConnection *, std::exception_ptr)>;
    // Queues a task; it receives the open connection, or the error that prevents it.
    void post(Task task, bool needsOpen = true);

    struct Worker;
    std::shared_ptr<Worker> m_worker;
};

template<typename T>
QFuture<T> AppDatabase::run(std::function<T(DatabaseConnection &)> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    post([promise, work = std::move(work)](DatabaseConnection *connection, std::exception_ptr error) {
        if (!error) {
            try {
                if constexpr (std::is_void_v<T>)
                    work(*connection);
                else
                    promise->addResult(work(*connection));
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (error)
            promise->setException(error);
        promise->finish();
    });
    return future;
}

template<typename T>
void AppDatabase::releaseOnWorker(T data)
{
    // Moved in: a copy kept here until the return would be the last one when the worker ran first.
    auto held = std::make_shared<T>(std::move(data));
    post([held = std::move(held)](DatabaseConnection *, std::exception_ptr) mutable { held.reset(); }, false);
}

template<typename T>
QFuture<T> AppDatabase::batch(std::function<T(DatabaseConnection &)> work)
{
    return run<T>([work = std::move(work)](DatabaseConnection &c) -> T {
        SqliteTransaction transaction(c.sqlite());
        if constexpr (std::is_void_v<T>) {
            work(c);
            transaction.commit();
        } else {
            T result = work(c);
            transaction.commit();
            return result;
        }
    });
}

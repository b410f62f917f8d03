#pragma once

// The one access object of an open data source. Constructing it touches no file; the first statement
// opens the file on the object's own worker thread (creating its folder chain and the file, then creating
// or upgrading the schema), and every statement then runs there, one at a time, in the order issued.
// Every call returns a QFuture whose result does not depend on the UI event loop; errors arrive as the
// future's exception (DatabaseError and its kinds).
//
// Failures of the opening: when the folder or the file cannot be made or opened, the statements issued
// up to then fail and the next one tries again. When the file is not a database or its schema step
// fails, the step leaves the file as it was and every statement of this object fails with that error.

#include "common/database/database_connection.h"
#include "common/database/tables.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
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

    // Runs work on the worker after everything issued before it.
    template<typename T>
    QFuture<T> run(std::function<T(DatabaseConnection &)> work);
    // The same, as one transaction: every write of work takes effect, or none.
    template<typename T>
    QFuture<T> batch(std::function<T(DatabaseConnection &)> work);
    // One statement of our own text (for example "VACUUM INTO ?") with bound values.
    QFuture<void> customStatement(const QString &sql, const SqlValues &args = {});

    // Closes the file once everything issued before has run; later statements fail.
    QFuture<void> close();
    bool isClosed() const;

private:
    using Task = std::function<void(DatabaseConnection *, std::exception_ptr)>;
    // Queues a task; it receives the open connection, or the error that prevents it.
    void post(Task task, bool needsOpen = true);

    struct Worker;
    std::unique_ptr<Worker> m_worker;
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

#include "common/database/app_database.h"

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct AppDatabase::Worker
{
    struct Item
    {
        quint64 seq;
        bool needsOpen;
        Task task;
    };

    explicit Worker(const QString &p) : path(p) {}

    const QString path;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> queue;
    quint64 issued = 0;
    bool closing = false; // no task is accepted any more
    QFuture<void> closed;  // of the first close(): every later one returns it
    bool stop = false;    // the thread ends once the queue is empty
    std::thread thread;

    // Used on the worker thread only.
    std::unique_ptr<DatabaseConnection> connection;
    std::exception_ptr remembered; // a failed schema step: every statement fails with it
    std::exception_ptr openError;  // a failed opening: the statements issued up to then fail with it
    quint64 openFailedUpTo = 0;

    void loop()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !queue.empty() || stop; });
                if (queue.empty())
                    break;
                item = std::move(queue.front());
                queue.pop_front();
            }
            std::exception_ptr error = item.needsOpen ? ensureOpen(item.seq) : nullptr;
            item.task(connection.get(), error);
        }
        connection.reset();
    }

    std::exception_ptr ensureOpen(quint64 seq)
    {
        if (remembered)
            return remembered;
        if (connection)
            return nullptr;
        if (openError && seq <= openFailedUpTo)
            return openError;
        auto c = std::make_unique<DatabaseConnection>(path);
        try {
            c->open();
        } catch (...) {
            return failOpening();
        }
        try {
            c->migrate();
        } catch (const SqliteError &e) {
            // Another program holding the file past the busy time is not a broken file: like a folder
            // that cannot be opened, it fails what waits now, and the next statement tries again.
            if (e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED)
                return failOpening();
            remembered = std::current_exception();
            return remembered;
        } catch (...) {
            remembered = std::current_exception();
            return remembered;
        }
        openError = nullptr;
        connection = std::move(c);
        return nullptr;
    }

    // The statements issued up to now fail with the current exception; the next one tries again.
    std::exception_ptr failOpening()
    {
        openError = std::current_exception();
        std::lock_guard lock(mutex);
        openFailedUpTo = issued;
        return openError;
    }
};

AppDatabase::AppDatabase(const QString &path)
    : stockItems(this), noteItems(this), stockItemTags(this), stockTags(this), stockTrades(this),
      noteItemTags(this), noteTags(this), messageItems(this), noteAssets(this),
      m_worker(std::make_shared<Worker>(path))
{
}

AppDatabase::~AppDatabase()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->closing = true;
        m_worker->stop = true;
    }
    m_worker->wake.notify_all();
    if (!m_worker->thread.joinable())
        return;
    // The last owner may let go on the worker itself (in a continuation): the thread then finishes the
    // queue on its own, keeping the worker state alive until it ends.
    if (m_worker->thread.get_id() == std::this_thread::get_id())
        m_worker->thread.detach();
    else
        m_worker->thread.join();
}

QString AppDatabase::path() const
{
    return m_worker->path;
}

QList<const TableDescription *> AppDatabase::allTables() const
{
    return {&stockItems, &noteItems, &stockItemTags, &stockTags, &stockTrades,
            &noteItemTags, &noteTags, &messageItems, &noteAssets};
}

void AppDatabase::post(Task task, bool needsOpen)
{
    {
        std::unique_lock lock(m_worker->mutex);
        if (!m_worker->closing) {
            m_worker->queue.push_back({++m_worker->issued, needsOpen, std::move(task)});
            if (!m_worker->thread.joinable())
                m_worker->thread = std::thread([w = m_worker] { w->loop(); });
            lock.unlock();
            m_worker->wake.notify_one();
            return;
        }
    }
    task(nullptr, std::make_exception_ptr(DatabaseError(QStringLiteral("The database is closed"))));
}

QFuture<void> AppDatabase::customStatement(const QString &sql, const SqlValues &args)
{
    return run<void>([sql, args](DatabaseConnection &c) { c.execute(sql, args); });
}

#define PELOMAR_DEFINE_SELECT(Row, Companion, Table)                                                      \
    QFuture<QList<Row>> AppDatabase::select(const Table &table)                                            \
    {                                                                                                      \
        const QString sql = QStringLiteral("SELECT ") + table.info().selectList(table.aliasedName())      \
                            + QStringLiteral(" FROM ") + quoted(table.actualTableName())                   \
                            + QStringLiteral(" AS ") + quoted(table.aliasedName());                        \
        return run<QList<Row>>([sql](DatabaseConnection &c) { return c.select<Row>(sql); });              \
    }
PELOMAR_FOR_EACH_TABLE(PELOMAR_DEFINE_SELECT)
#undef PELOMAR_DEFINE_SELECT

QFuture<void> AppDatabase::close()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    Worker *w = m_worker.get();
    Task closeTask = [promise, w](DatabaseConnection *, std::exception_ptr) {
        w->connection.reset();
        {
            std::lock_guard lock(w->mutex);
            w->stop = true;
        }
        promise->finish();
    };
    {
        std::unique_lock lock(w->mutex);
        // A second close finishes with the first, once the file is closed.
        if (w->closing)
            return w->closed.isValid() ? w->closed : QtFuture::makeReadyFuture();
        w->closing = true;
        w->closed = future;
        if (w->thread.joinable()) {
            // After everything issued so far; nothing is accepted behind it.
            w->queue.push_back({++w->issued, false, std::move(closeTask)});
            lock.unlock();
            w->wake.notify_one();
            return future;
        }
    }
    promise->finish();
    return future;
}

bool AppDatabase::isClosed() const
{
    std::lock_guard lock(m_worker->mutex);
    return m_worker->closing;
}

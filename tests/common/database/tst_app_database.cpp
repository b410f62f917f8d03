// AppDatabase on its worker: order of statements, batches as transactions, closing.

#include "common/database/app_database.h"
#include "support/app_database_internals.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

// Drives an AppDatabase against a real file in a temporary folder and checks what its worker
// promises to callers. Work goes in through select, customStatement, releaseOnWorker and the run
// and batch helpers of AppDatabaseInternals, and comes back as a QFuture, whose result or
// exception the test then waits for. Several tests hold the worker inside a task with a semaphore,
// so that what is queued behind it can be examined before it runs. Tests that check what reached
// the disk open a second AppDatabase on the same path.
class TestAppDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void statementsRunInIssueOrder();
    void failingBatchWritesNothing_data();
    void failingBatchWritesNothing();
    void closeDrainsWhatWasIssued();
    void customStatementIsOneStatement();
    void continuationOnTheCallerThread();
    void lastOwnerOnTheWorker();
    void releasedOnTheWorkerAfterWhatWasIssued();
    void tableDescriptions();

private:
    // Replaced by init, so path() names the same file throughout one test and a new one in the
    // next; opening path() twice within a test therefore finds the rows written before.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("app.sqlite")); }
};

// Qt Test calls this before each test function and before each data row, so the three failure rows
// each begin with an empty database. Assigning the new folder deletes the previous one.
void TestAppDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAppDatabase::statementsRunInIssueOrder()
{
    AppDatabase db(path());
    QList<QFuture<qint64>> inserts;
    QList<QFuture<QList<NoteItem>>> reads;
    // Nothing is awaited: each read must see exactly the inserts issued before it.
    for (int i = 0; i < 40; ++i) {
        const QString title = QString::number(i);
        inserts << AppDatabaseInternals::run<qint64>(db,
            [title](DatabaseConnection &c) { return c.insert(NoteItemsCompanion::insert(title)); });
        // Reads are queued after i = 9, 19, 29 and 39, which gives four of them among the forty
        // inserts.
        if (i % 10 == 9)
            reads << db.select(db.noteItems);
    }
    // The file is new, so the row ids count up from 1 in the order of insertion: the insert with i
    // = 0 must give 1, the last one 40.
    for (int i = 0; i < inserts.size(); ++i)
        QCOMPARE(inserts[i].result(), qint64(i + 1));
    for (int r = 0; r < reads.size(); ++r) {
        const QList<NoteItem> notes = reads[r].result();
        QCOMPARE(notes.size(), (r + 1) * 10);
        // For r = 1 the read was queued after i = 19: twenty rows, the last titled "19".
        QCOMPARE(notes.last().title, QString::number((r + 1) * 10 - 1));
    }
}

void TestAppDatabase::failingBatchWritesNothing_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("refused row") << 0;
    QTest::newRow("SQLite error") << 1;
    QTest::newRow("exception of the caller") << 2;
}

void TestAppDatabase::failingBatchWritesNothing()
{
    QFETCH(int, failure);
    AppDatabase db(path());
    // Two good inserts into different tables come before the failure, so the rollback has
    // something to undo in both. The insert of "b" is not reached, as each failure leaves the
    // function by an exception.
    QFuture<void> batch = AppDatabaseInternals::batch<void>(db, [failure](DatabaseConnection &c) {
        c.insert(NoteItemsCompanion::insert(QStringLiteral("a")));
        c.insert(StockTagsCompanion::insert(1, 1));
        if (failure == 0)
            c.insert(NoteItemsCompanion{});
        else if (failure == 1)
            c.insert(StockTagsCompanion::insert(1, 1)); // the key exists
        else
            throw std::runtime_error("stop");
        c.insert(NoteItemsCompanion::insert(QStringLiteral("b")));
    });
    // waitForFinished rethrows what the batch threw. The base class is expected because the
    // caller's own std::runtime_error has to arrive here as well as the database's errors.
    QVERIFY_THROWS_EXCEPTION(std::exception, batch.waitForFinished());
    QCOMPARE(db.select(db.noteItems).result().size(), 0);
    QCOMPARE(db.select(db.stockTags).result().size(), 0);

    // The connection is usable afterwards.
    AppDatabaseInternals::batch<void>(
        db, [](DatabaseConnection &c) { c.insert(NoteItemsCompanion::insert(QStringLiteral("c"))); })
        .waitForFinished();
    // One row, not two: "a" from the failed batch must not surface with the next commit.
    QCOMPARE(db.select(db.noteItems).result().size(), 1);
}

void TestAppDatabase::closeDrainsWhatWasIssued()
{
    {
        AppDatabase db(path());
        for (int i = 0; i < 20; ++i)
            AppDatabaseInternals::run<qint64>(db,
                [](DatabaseConnection &c) { return c.insert(NoteItemsCompanion::insert(QStringLiteral("n"))); });
        QFuture<void> closed = db.close();
        // Issued after close but before anything is awaited: it must fail, while the twenty
        // inserts queued earlier still go through.
        QFuture<QList<NoteItem>> late = db.select(db.noteItems);
        closed.waitForFinished();
        QVERIFY(db.isClosed());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, late.waitForFinished());
        db.close().waitForFinished(); // a second close is harmless
    }
    AppDatabase again(path());
    QCOMPARE(again.select(again.noteItems).result().size(), 20);

    // A second close while the first still waits for the queue finishes only when the file is closed.
    {
        // Declared before db, so it is destroyed after it; the task on the worker uses it by
        // reference.
        QSemaphore gate;
        AppDatabase db(path());
        QFuture<void> busy = AppDatabaseInternals::run<void>(db, [&gate](DatabaseConnection &) { gate.acquire(); });
        QFuture<void> first = db.close();
        QFuture<void> second = db.close();
        // Kept in a variable and checked only after the release: a failing QVERIFY returns at once
        // and would leave the task blocked on the gate.
        const bool finishedEarly = second.isFinished();
        gate.release();
        QVERIFY(!finishedEarly);
        second.waitForFinished();
        QVERIFY(busy.isFinished());
        QVERIFY(first.isFinished());
    }

    // Closing an object that never opened its file creates nothing.
    const QString other = m_dir->filePath(QStringLiteral("never.sqlite"));
    {
        AppDatabase unused(other);
        unused.close().waitForFinished();
    }
    QVERIFY(!QFile::exists(other));
}

void TestAppDatabase::customStatementIsOneStatement()
{
    AppDatabase db(path());
    // A semicolon at the end does not count as a second statement.
    db.customStatement(QStringLiteral("INSERT INTO note_items (title) VALUES (?);"), {QStringLiteral("one")})
        .waitForFinished();
    // A second statement would be dropped without a word: the whole text is refused instead.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             db.customStatement(QStringLiteral("INSERT INTO note_items (title) VALUES ('two'); "
                                                               "DELETE FROM note_items"))
                                 .waitForFinished());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.customStatement(QStringLiteral(" ; ")).waitForFinished());
    const QList<NoteItem> notes = db.select(db.noteItems).result();
    // Only "one" is there: neither the insert nor the delete of the refused text has run.
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().title, QStringLiteral("one"));
}

void TestAppDatabase::continuationOnTheCallerThread()
{
    AppDatabase db(path());
    QObject context;
    QList<NoteItem> seen;
    bool onCaller = false;
    AppDatabaseInternals::run<qint64>(
        db, [](DatabaseConnection &c) { return c.insert(NoteItemsCompanion::insert(QStringLiteral("x"))); });
    // The context object lives on the test's thread, so the continuation is delivered through that
    // thread's event loop. QTRY_COMPARE keeps the loop turning; a plain blocking wait would not
    // let it run.
    db.select(db.noteItems).then(&context, [&](const QList<NoteItem> &notes) {
        onCaller = QThread::currentThread() == context.thread();
        seen = notes;
    });
    QTRY_COMPARE(seen.size(), 1);
    QVERIFY(onCaller);

    QString error;
    // The exception skips the then step and lands in onFailed, which must return an int because
    // the chain carries one.
    AppDatabaseInternals::run<int>(db, [](DatabaseConnection &) -> int { throw DatabaseError(QStringLiteral("boom")); })
        .then(&context, [](int v) { return v; })
        .onFailed(&context, [&](const DatabaseError &e) {
            error = e.message();
            return 0;
        });
    QTRY_COMPARE(error, QStringLiteral("boom"));
}

void TestAppDatabase::lastOwnerOnTheWorker()
{
    QSemaphore gate;
    QSemaphore ran;
    {
        auto db = std::make_shared<AppDatabase>(path());
        AppDatabaseInternals::run<qint64>(*db,
            [](DatabaseConnection &c) { return c.insert(NoteItemsCompanion::insert(QStringLiteral("a"))); });
        // The task holds the last reference: the object ends on its own worker thread.
        AppDatabaseInternals::run<void>(*db, [db, &gate, &ran](DatabaseConnection &) {
            gate.acquire();
            ran.release();
        });
    }
    // Released only after the block has dropped its own pointer, so the copy captured by the task
    // is the last one.
    gate.release();
    QVERIFY(ran.tryAcquire(1, 5000));
    // The semaphore is signalled inside the task, before its captured pointer goes; the pause
    // gives the object time to end before the file is opened again.
    QTest::qWait(100);
    AppDatabase again(path());
    QCOMPARE(again.select(again.noteItems).result().size(), 1);
}

void TestAppDatabase::releasedOnTheWorkerAfterWhatWasIssued()
{
    // Shared by both threads. The plain members are written before ended is released and read
    // after it is acquired, which orders the accesses.
    struct Ending
    {
        std::atomic<bool> earlierRan = false;
        std::thread::id thread;
        bool afterEarlier = false;
        QSemaphore ended;
    };
    // Held data that notes where and when its last copy goes.
    struct Probe
    {
        std::shared_ptr<Ending> ending;
        Probe() = default;
        // Declaring the move constructor removes the copy, so Probe can only be moved. A
        // moved-from Probe has a null ending, and its destructor reports nothing.
        Probe(Probe &&) = default;
        ~Probe()
        {
            if (!ending)
                return;
            ending->thread = std::this_thread::get_id();
            ending->afterEarlier = ending->earlierRan;
            ending->ended.release();
        }
    };

    auto ending = std::make_shared<Ending>();
    QSemaphore gate;
    AppDatabase db(path());
    AppDatabaseInternals::run<void>(db, [&gate, ending](DatabaseConnection &) {
        gate.acquire();
        ending->earlierRan = true;
    });
    Probe probe;
    probe.ending = ending;
    db.releaseOnWorker(std::move(probe));
    // The worker still waits at the gate, so the data must not have been destroyed yet, on either
    // thread.
    QCOMPARE(ending->ended.available(), 0);
    gate.release();
    QVERIFY(ending->ended.tryAcquire(1, 5000));
    QVERIFY(ending->thread != std::this_thread::get_id());
    QVERIFY(ending->afterEarlier);

    // An idle worker may run the release before the call returns: the caller keeps no copy of its own, so
    // the data still goes on the worker.
    int onCaller = 0;
    for (int i = 0; i < 200; ++i) {
        auto idle = std::make_shared<Ending>();
        Probe p;
        p.ending = idle;
        db.releaseOnWorker(std::move(p));
        // Waiting in each round leaves the worker with an empty queue for the next one, which
        // gives the early release its chance.
        QVERIFY(idle->ended.tryAcquire(1, 5000));
        onCaller += idle->thread == std::this_thread::get_id() ? 1 : 0;
    }
    QCOMPARE(onCaller, 0);
}

void TestAppDatabase::tableDescriptions()
{
    AppDatabase db(path());
    AppDatabase other(m_dir->filePath(QStringLiteral("other.sqlite")));
    QStringList names;
    for (const TableDescription *t : db.allTables())
        names << t->actualTableName();
    QCOMPARE(names, QStringList({"stock_items", "note_items", "stock_item_tags", "stock_tags", "stock_trades",
                                 "note_item_tags", "note_tags", "message_items", "note_assets"}));
    QVERIFY(db.stockItems == db.stockItems);
    // Equality covers the database and the alias, not just the table's name: the same table of
    // another file differs, and so does an alias of it.
    QVERIFY(!(db.stockItems == other.stockItems));
    const StockItemsTable aliased = db.stockItems.createAlias(QStringLiteral("s2"));
    QVERIFY(!(aliased == db.stockItems));
    QCOMPARE(aliased.aliasedName(), QStringLiteral("s2"));
    QCOMPARE(aliased.actualTableName(), QStringLiteral("stock_items"));

    AppDatabaseInternals::run<qint64>(db, [](DatabaseConnection &c) {
        return c.insert(StockItemsCompanion::insert(QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("sh1")));
    });
    // Reading through the alias must reach the row inserted under the real name and still map its
    // columns to a StockItem.
    const QList<StockItem> viaAlias = db.select(aliased).result();
    QCOMPARE(viaAlias.size(), 1);
    QCOMPARE(viaAlias.first().code, QStringLiteral("sh1"));
}

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"

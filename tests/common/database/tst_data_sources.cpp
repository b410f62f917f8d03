// Data sources on real files in a temporary home: names to file names, the first creation and what a
// restart finds, taking files in, snapshots and exports that fail half-way, deleting and selecting.
#include "common/database/app_database.h"
#include "common/database/data_source_files.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/database/sqlite_db.h"
#include "common/event_bus.h"
#include "utils/yd_cache.h"

#include "support/app_database_internals.h"
#include "support/file_access.h"
#include "support/temp_home.h"
#include "support/wait_for_future.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <optional>

#include <sqlite3.h>

namespace {

// Waits up to 10 seconds and returns the value of the call. A timeout ends the whole test program
// through qFatal, as there is no value to go on with. If the call ended with an exception,
// result() throws it again here.
template<class T>
T resultOf(const QFuture<T> &future)
{
    if (!waitForFuture(future, 10000))
        qFatal("a call did not finish");
    return future.result();
}

void finish(const QFuture<void> &future)
{
    if (!waitForFuture(future, 10000))
        qFatal("a call did not finish");
    // waitForFinished() is not const, so it is called on a copy, which shares the state of the
    // original. It throws again whatever exception the call ended with, so a failed close does not
    // pass unnoticed.
    QFuture<void>(future).waitForFinished();
}

// Tells whether the call ended with an exception of whatever type. A call that hangs is not
// counted as a failure: it ends the program as in the helpers above.
bool fails(QFuture<QString> future)
{
    if (!waitForFuture(future, 10000))
        qFatal("a call did not finish");
    try {
        future.waitForFinished();
    } catch (...) {
        return true;
    }
    return false;
}

// SHA-256 of the whole content, used to show that a file was left byte for byte. A file that
// cannot be opened gives an empty array, which no real digest equals, not even that of an empty
// file.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on a file of its own connection (not through the app).
void sqlOnFile(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // One call runs all the statements in the text, which the rows need that create tables and
    // then set the version.
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Both text values come from the code, for example N600000 and 600000, so the code alone tells
// later which database a row came from.
qint64 addStock(AppDatabase &db, const QString &code)
{
    return resultOf(db.addStock(StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("N") + code, code)));
}

QStringList codesIn(AppDatabase &db)
{
    QStringList codes;
    for (const StockItem &s : resultOf(db.select(db.stockItems)))
        codes.append(s.code);
    // Sorted, so that comparisons do not depend on the order in which the database returns its
    // rows.
    codes.sort();
    return codes;
}

QStringList filesOf(const QString &folder)
{
    // Hidden files are listed too: temporary files start with a dot, and the checks that none is
    // left would otherwise pass without seeing them.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test row gets a home, a manager and a DataSources of its own, built by init() and taken
// apart by cleanup(). DataSources holds a bare pointer to the manager, so it has to go first; the
// home has to outlive both, as their files lie in it.
class TestDataSources : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DatabaseManager> m_manager;
    std::unique_ptr<DataSources> m_sources;

    QString docs() const { return AppPaths::current().documents(); }
    QString doc(const QString &name) const { return QDir(docs()).filePath(name); }

    // Call this with both pointers empty, as init() and restart() do. Otherwise the assignment
    // would destroy a manager that a living DataSources still points to.
    void start()
    {
        m_manager = std::make_unique<DatabaseManager>();
        m_manager->init();
        m_sources = std::make_unique<DataSources>(m_manager.get());
    }
    // Closes everything and opens it again, as a new run of the app would.
    void restart()
    {
        m_sources.reset();
        m_manager->closeForShutDown();
        m_manager.reset();
        // The cache and the item extras outlive the manager, being shared by the whole program.
        // Without a reset the second start could read what the first left in memory, and the test
        // would prove nothing about what was stored. As in init(), preInit() has to come before
        // start().
        YdCache::resetForTests();
        ItemExtras::clear();
        YdCache::preInit();
        start();
    }
    // Stores a list and a selection directly, without the checks of rename() or select(), so a
    // test can set up states such as two entries of one name. An empty `selected` stands for no
    // selection, and each entry starts without further keys.
    void setEntries(const QList<std::pair<QString, QString>> &entries, const QString &selected)
    {
        QList<DataSourceEntry> list;
        for (const auto &[name, path] : entries)
            list.append({name, path, {}});
        DataSources::storeEntries(list);
        DataSources::storeSelectedName(selected);
    }
    // A data-source file of this app with one stock of `code`.
    QString makeSource(const QString &path, const QString &code)
    {
        {
            // The block ends the connection before the path is returned, so the caller can digest,
            // copy or lock a finished file that nobody else holds.
            AppDatabase db(path);
            addStock(db, code);
            finish(db.close());
        }
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // The home comes first because docs() and the other paths are read from the current
        // AppPaths; the folders have to exist before start() opens a database in them.
        m_home = std::make_unique<TempHome>();
        QVERIFY(QDir().mkpath(docs()));
        QVERIFY(QDir().mkpath(AppPaths::current().downloads()));
        YdCache::preInit();
        start();
    }
    void cleanup()
    {
        // The hook is static and would stay for the following tests, whose snapshots would then
        // fail at the planted step. It is cleared here as well because a failed check leaves its
        // test early.
        DataSourceFiles::setSnapshotStepHook(nullptr);
        m_sources.reset();
        // The manager is missing when init() failed before start().
        if (m_manager)
            m_manager->closeForShutDown();
        m_manager.reset();
        // Handlers added by the tests hold references to local variables that are gone by now, so
        // none may stay on the bus.
        eventBus().clear();
        YdCache::resetForTests();
        ItemExtras::clear();
        // The home goes last, after the databases in it are closed; some systems refuse to delete
        // an open file.
        m_home.reset();
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "ab" << "pelomar_ab.db";
        // Just the separator is replaced. The dots may stay, because behind the prefix and without
        // a slash they no longer mean the parent folder.
        QTest::newRow("parent folder") << "../x" << "pelomar_.._x.db";
        QTest::newRow("separator") << "a/b" << "pelomar_a_b.db";
        QTest::newRow("windows separator") << "a\\b" << "pelomar_a_b.db";
        QTest::newRow("colon") << "a:b" << "pelomar_a_b.db";
        // On Windows a file called CON.db would stand for a device; the prefix alone prevents
        // that, so the name itself stays as typed.
        QTest::newRow("device name") << "CON" << "pelomar_CON.db";
        QTest::newRow("control character") << QStringLiteral("a\nb") << "pelomar_a_b.db";
        QTest::newRow("ten CJK characters") << QStringLiteral("数据源数据源数据源数") << QStringLiteral("pelomar_数据源数据源数据源数.db");
    }
    // A name becomes a file of the documents folder, never one outside it.
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QCOMPARE(DataSourceFiles::fileNameFor(name), fileName);
        QVERIFY(DataSourceFiles::liesIn(docs(), QDir(docs()).filePath(DataSourceFiles::fileNameFor(name))));
    }

    void liesIn_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");
        QTest::newRow("file") << "pelomar_a.db" << true;
        // The path is resolved before it is judged, and "sub" does not have to exist for that.
        // Inside means directly in the folder, so a file in a sub folder is refused.
        QTest::newRow("up and back") << "sub/../pelomar_a.db" << true;
        QTest::newRow("parent") << "../pelomar_a.db" << false;
        QTest::newRow("sub folder") << "sub/pelomar_a.db" << false;
        QTest::newRow("the folder itself") << "." << false;
    }
    void liesIn()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inside);
        QCOMPARE(DataSourceFiles::liesIn(docs(), docs() + QLatin1Char('/') + relative), inside);
    }

    void createFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing"); // files there before, each with data of its own
        QTest::addColumn<QString>("fileName");
        QTest::newRow("free") << "ab" << QStringList() << "pelomar_ab.db";
        // The first free number is appended: with _1 taken as well, the next row gets _2.
        QTest::newRow("taken") << "ab" << QStringList{"pelomar_ab.db"} << "pelomar_ab_1.db";
        QTest::newRow("taken twice") << "ab" << QStringList{"pelomar_ab.db", "pelomar_ab_1.db"} << "pelomar_ab_2.db";
        // Different names can lead to one file: "a:b" and "a_b" both become a_b behind the prefix.
        // What decides is therefore the file name, not the name typed.
        QTest::newRow("same file after making it safe") << "a:b" << QStringList{"pelomar_a_b.db"} << "pelomar_a_b_1.db";
        // On a file system that ignores case these two are the same file, so the comparison
        // ignores case everywhere.
        QTest::newRow("differs only in case") << "ab" << QStringList{"pelomar_AB.db"} << "pelomar_ab_1.db";
        QTest::newRow("parent folder") << "../x" << QStringList() << "pelomar_.._x.db";
        QTest::newRow("CJK") << QStringLiteral("数据源数据源数据源数") << QStringList() << QStringLiteral("pelomar_数据源数据源数据源数.db");
    }
    // The first creation never touches an existing file; the entry keeps the name as typed; the app works
    // in the new file at once.
    void createFirst()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, fileName);
        QMap<QString, QByteArray> before;
        // Each file holds a stock named after the file itself, so the files differ in content and
        // a mix-up would show in the digests.
        for (const QString &f : existing)
            before.insert(f, digest(makeSource(doc(f), f)));
        // This goes into the database that start() opened. It has to turn up in the new file
        // below, which shows that the first creation takes the present data along.
        addStock(*m_manager->db(), QStringLiteral("600000"));
        int changed = 0;
        eventBus().on(EventNames::eventBusDbChanged, nullptr, [&changed](const QString &) { ++changed; });

        const QString path = resultOf(m_sources->createFirst(name));

        QCOMPARE(QFileInfo(path).fileName(), fileName);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(docs()).absoluteFilePath());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(digest(doc(it.key())), it.value());
        // The files lying there before do not become entries; the list holds the new one alone.
        QCOMPARE(DataSources::entries(), (QList<DataSourceEntry>{{name, path, {}}}));
        QCOMPARE(DataSources::selectedName(), name);
        QVERIFY(m_manager->isOpenFile(path));
        // One switch sends one event. A second would make listeners reload twice, and none would
        // leave them showing the old database.
        QCOMPARE(changed, 1);
        QCOMPARE(codesIn(*m_manager->db()), QStringList{"600000"});
        QVERIFY(!filesOf(docs()).join(u' ').contains(QLatin1String(".part")));
    }

    // What is written after the first creation is there after a restart.
    void createFirstThenRestartKeepsWrites()
    {
        addStock(*m_manager->db(), QStringLiteral("600000"));
        const QString path = resultOf(m_sources->createFirst(QStringLiteral("ab")));
        // The first stock reaches the new file by the copy, this one by a direct write. If the
        // restart opened the earlier database instead, 600001 would be missing.
        addStock(*m_manager->db(), QStringLiteral("600001"));
        restart();
        QVERIFY(m_manager->isOpenFile(path));
        QCOMPARE(codesIn(*m_manager->db()), (QStringList{"600000", "600001"}));
    }

    // Entries there were stay in the list behind the new one.
    void createFirstKeepsOtherEntries()
    {
        const QString other = makeSource(doc(QStringLiteral("pelomar_o.db")), QStringLiteral("1"));
        setEntries({{QStringLiteral("o"), other}}, QString());
        const QString path = resultOf(m_sources->createFirst(QStringLiteral("ab")));
        QCOMPARE(DataSources::entries(),
                 (QList<DataSourceEntry>{{QStringLiteral("ab"), path, {}}, {QStringLiteral("o"), other, {}}}));
    }

    void snapshotStepFails_data()
    {
        QTest::addColumn<QString>("step");
        // The strings are the names the snapshot code hands to the hook at each step; a row whose
        // name did not match would throw nothing and fail the check that the call fails.
        QTest::newRow("after writing") << "written";
        QTest::newRow("after syncing") << "synced";
        QTest::newRow("after checking") << "checked";
    }
    // A snapshot stopped at any step leaves the old file byte for byte and no temporary file.
    void snapshotStepFails()
    {
        QFETCH(QString, step);
        const QString old = makeSource(doc(QStringLiteral("pelomar_ab.db")), QStringLiteral("old"));
        const QByteArray before = digest(old);
        addStock(*m_manager->db(), QStringLiteral("600000"));
        // The hook throws at the chosen step and lets the earlier ones pass. It holds its own copy
        // of `step`, so it does not depend on the variable of this function.
        DataSourceFiles::setSnapshotStepHook([step](const char *at, const QString &) {
            if (step == QLatin1String(at))
                throw DatabaseError(QStringLiteral("planted"));
        });
        QVERIFY(fails(m_sources->openingSnapshot(QStringLiteral("ab"))));
        QCOMPARE(digest(old), before);
        // The whole list is compared, hidden files included: the old target, the database opened
        // by start(), and nothing else.
        QCOMPARE(filesOf(docs()), (QStringList{"pelomar_ab.db", "stock_database.sqlite"}));
        // A snapshot that runs through replaces it whole.
        DataSourceFiles::setSnapshotStepHook(nullptr);
        // No entry is named "ab" here, so the file of that name may be replaced. The stock "old"
        // must be gone afterwards, as the snapshot replaces and does not merge.
        QCOMPARE(resultOf(m_sources->openingSnapshot(QStringLiteral("ab"))), old);
        AppDatabase reread(old);
        QCOMPARE(codesIn(reread), QStringList{"600000"});
        finish(reread.close());
    }

    // A stale rollback journal beside a replaced file goes with it: it would be played into the new file.
    void snapshotRemovesOldJournal()
    {
        const QString old = makeSource(doc(QStringLiteral("pelomar_ab.db")), QStringLiteral("old"));
        QFile journal(old + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        // These bytes are no real journal. What counts is that a file of this name lies beside the
        // database before the snapshot and is gone after it.
        journal.write(QByteArray(512, '\0'));
        journal.close();
        addStock(*m_manager->db(), QStringLiteral("600000"));
        QCOMPARE(resultOf(m_sources->openingSnapshot(QStringLiteral("ab"))), old);
        QVERIFY(!QFileInfo::exists(old + QStringLiteral("-journal")));
        QCOMPARE(DataSourceFiles::checkDatabaseFile(old), DataSourceFiles::Check::Ok);
    }

    // The opening snapshot leaves the open file and another entry's file alone.
    void openingSnapshotTargets()
    {
        addStock(*m_manager->db(), QStringLiteral("600000"));
        const QString path = resultOf(m_sources->createFirst(QStringLiteral("ab")));
        // An empty path means that nothing was written: "ab" leads to the file that is open, and a
        // snapshot of it onto itself makes no sense.
        QCOMPARE(resultOf(m_sources->openingSnapshot(QStringLiteral("ab"))), QString());
        // "cd" was renamed to "ef" and keeps its file pelomar_cd.db; the selected "ab" is renamed to "cd".
        const QString cd = makeSource(doc(QStringLiteral("pelomar_cd.db")), QStringLiteral("cd"));
        setEntries({{QStringLiteral("cd"), path}, {QStringLiteral("ef"), cd}}, QStringLiteral("cd"));
        const QByteArray before = digest(cd);
        // By its name "cd" would lead to the file that "ef" uses, while the entry "cd" itself has
        // the open file. Judging by the name alone would overwrite the data of "ef".
        QCOMPARE(resultOf(m_sources->openingSnapshot(QStringLiteral("cd"))), QString());
        QCOMPARE(digest(cd), before);
        // A name without a file gets its snapshot.
        const QString written = resultOf(m_sources->openingSnapshot(QStringLiteral("gh")));
        QCOMPARE(written, doc(QStringLiteral("pelomar_gh.db")));
        AppDatabase reread(written);
        QCOMPARE(codesIn(reread), QStringList{"600000"});
        finish(reread.close());
        // "ij" pointed at another file by "tihuan" keeps its earlier file: no snapshot writes over it.
        const QString ij = makeSource(doc(QStringLiteral("pelomar_ij.db")), QStringLiteral("ij"));
        QList<DataSourceEntry> list = DataSources::entries();
        list.append({QStringLiteral("ij"), ij, {}});
        // saveEntry() changes the list it is given, so the list has to be stored afterwards. From
        // here on the entry "ij" points at the file of "gh", and no entry lists the earlier file
        // of "ij" any more.
        QCOMPARE(DataSources::saveEntry(list, QStringLiteral("ij"), written, true), DataSources::Saved::Replaced);
        DataSources::storeEntries(list);
        const QByteArray earlier = digest(ij);
        QCOMPARE(resultOf(m_sources->openingSnapshot(QStringLiteral("ij"))), QString());
        QCOMPARE(digest(ij), earlier);
    }

    void importChecks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // empty with a valid SQL: made by SQLite
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<int>("error");
        using E = DataSources::ImportError;
        QTest::newRow("not named .db") << "notes.txt" << QByteArray("x") << QByteArray() << int(E::NotDb);
        QTest::newRow("text file") << "pelomar_t.db" << QByteArray("hello, this is not a database at all")
                                   << QByteArray() << int(E::NotSqlite);
        QTest::newRow("empty file") << "pelomar_e.db" << QByteArray() << QByteArray() << int(E::Empty);
        // The length is given because the text contains a zero byte: 16 bytes of signature and 84
        // zeros make the 100 bytes of an SQLite header. The signature is right, so the file passes
        // as SQLite and fails later, on reading.
        QTest::newRow("header only") << "pelomar_h.db" << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0')
                                     << QByteArray() << int(E::Unreadable);
        // A version number alone does not make a file one of this app: the expected tables are
        // missing.
        QTest::newRow("foreign database") << "pelomar_f.db" << QByteArray()
                                          << QByteArray("CREATE TABLE foo (a); PRAGMA user_version = 13;")
                                          << int(E::Foreign);
        // The opposite case: the tables are there, but user_version was never set and is 0,
        // SQLite's default.
        QTest::newRow("no version") << "pelomar_v.db" << QByteArray()
                                    << QByteArray("CREATE TABLE stock_items (a); CREATE TABLE note_items (a);")
                                    << int(E::Foreign);
        QTest::newRow("newer version") << "pelomar_n.db" << QByteArray()
                                       << QByteArray("CREATE TABLE stock_items (a); CREATE TABLE note_items (a);"
                                                     "PRAGMA user_version = 99;")
                                       << int(E::Foreign);
        // The content "-" is a mark for the test below, which then creates no file.
        QTest::newRow("missing") << "pelomar_m.db" << QByteArray("-") << QByteArray() << int(E::Missing);
    }
    // A file is checked before anything is copied: nothing lands in the documents folder.
    void importChecks()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, sql);
        QFETCH(int, error);
        // The source lies in the home and not in the documents folder, so a file that appears
        // there can come from the import alone.
        const QString source = m_home->file(fileName);
        if (!sql.isEmpty()) {
            sqlOnFile(source, sql.constData());
        } else if (content != "-") {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QStringList before = filesOf(docs());
        const DataSources::Imported imported = resultOf(DataSources::importCopy(source));
        // The enums travel through the table as int, as the columns are declared that way; a
        // failing row therefore prints numbers. The error comes back in the result and not as an
        // exception.
        QCOMPARE(int(imported.error), error);
        QVERIFY(imported.path.isEmpty());
        QCOMPARE(filesOf(docs()), before);
    }

    void unusableNow_data()
    {
        QTest::addColumn<QString>("hold"); // "noread": the file's mode; "lock", "lock writing": another program
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("import");
        using C = DataSourceFiles::Check;
        using E = DataSources::ImportError;
        QTest::newRow("free") << "" << int(C::Ok) << int(E::None);
        QTest::newRow("no read permission") << "noread" << int(C::NoAccess) << int(E::NoAccess);
        QTest::newRow("locked by another program") << "lock" << int(C::Locked) << int(E::Locked);
        QTest::newRow("locked while it writes") << "lock writing" << int(C::Locked) << int(E::Locked);
    }
    // A database of this app that cannot be read now is named for why, neither opened nor taken in, and
    // left as it was.
    void unusableNow()
    {
        QFETCH(QString, hold);
        QFETCH(int, opening);
        QFETCH(int, import);
        const QString path = makeSource(m_home->file(QStringLiteral("pelomar_u.db")), QStringLiteral("u"));
        const QByteArray before = digest(path);
        // The guards are optional so that a row takes the one it needs, keeps it through all the
        // checks and lets go of it at a chosen point further down.
        std::optional<NoReadAccess> noRead;
        std::optional<HeldLock> held;
        if (hold == QLatin1String("noread"))
            QVERIFY(noRead.emplace(path).isValid());
        else if (hold.startsWith(QLatin1String("lock")))
            QVERIFY(held.emplace(path, hold.endsWith(QLatin1String("writing"))).isValid());
        // The journal has to be on disk already, or this row would test the same as a plain lock.
        if (hold.endsWith(QLatin1String("writing")))
            QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        QString why;
        QCOMPARE(int(DataSourceFiles::checkForOpening(path, &why)), opening);
        DataSourceFiles::Check check = DataSourceFiles::Check::Ok;
        // The same file is judged in three ways, by the bare check, by DataSources and by the
        // import, and all have to agree on the reason.
        QCOMPARE(m_sources->opensAsDataSource(path, &why, &check), opening == int(DataSourceFiles::Check::Ok));
        QCOMPARE(int(check), opening);
        const QStringList inDocuments = filesOf(docs());
        QCOMPARE(int(resultOf(DataSources::importCopy(path)).error), import);
        // The free row is imported and does add a file, so the comparison applies to the refused
        // rows.
        if (import != int(DataSources::ImportError::None))
            QCOMPARE(filesOf(docs()), inDocuments);
        // Both guards have to go before the digest, which needs to read the file. Letting go of
        // the writer also has to take its journal away, as the last check expects.
        noRead.reset();
        held.reset();
        QCOMPARE(digest(path), before);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    // A writer that stopped mid-change left its journal, and no program holds the file: it passes, as
    // opening plays the journal back; the same file while its writer still holds it is locked.
    void hotJournalStillOpens()
    {
        const QString path = makeSource(m_home->file(QStringLiteral("pelomar_w.db")), QStringLiteral("w"));
        const QString left = m_home->file(QStringLiteral("pelomar_left.db"));
        {
            HeldLock writer(path, true);
            QVERIFY(writer.isValid());
            QCOMPARE(DataSourceFiles::checkForOpening(path), DataSourceFiles::Check::Locked);
            // Copied while the writer is in the middle of its change, so the pair looks like what
            // a crash leaves behind. The journal has to carry the name of the copy, since SQLite
            // looks for it under the database's name plus "-journal".
            QVERIFY(QFile::copy(path, left));
            QVERIFY(QFile::copy(path + QStringLiteral("-journal"), left + QStringLiteral("-journal")));
        }
        QVERIFY(QFileInfo(left + QStringLiteral("-journal")).size() > 0);
        QCOMPARE(DataSourceFiles::checkForOpening(left), DataSourceFiles::Check::Ok);
        AppDatabase db(left);
        // The stock from before the unfinished change is read back, so playing the journal did not
        // damage the data.
        QCOMPARE(codesIn(db), QStringList{"w"});
        finish(db.close());
    }

    // A good file is copied under its own name, or a free one: never over a file there.
    void importCopies()
    {
        const QString source = makeSource(m_home->file(QStringLiteral("pelomar_q.db")), QStringLiteral("q"));
        const DataSources::Imported first = resultOf(DataSources::importCopy(source));
        QCOMPARE(int(first.error), int(DataSources::ImportError::None));
        QCOMPARE(first.path, doc(QStringLiteral("pelomar_q.db")));
        QCOMPARE(first.name, QStringLiteral("q"));
        QCOMPARE(digest(first.path), digest(source));
        const QByteArray kept = digest(first.path);

        const DataSources::Imported second = resultOf(DataSources::importCopy(source));
        QCOMPARE(second.path, doc(QStringLiteral("pelomar_q_1.db")));
        // The name comes from the file that was picked, not from the one written: the copy is
        // numbered _1, yet the proposed name stays "q". Two imports can thus propose the same
        // name.
        QCOMPARE(second.name, QStringLiteral("q"));
        QCOMPARE(digest(first.path), kept);
        // A file of the documents folder picked: copied beside itself.
        const DataSources::Imported again = resultOf(DataSources::importCopy(first.path));
        QCOMPARE(again.path, doc(QStringLiteral("pelomar_q_2.db")));
        QCOMPARE(digest(first.path), kept);
    }

    void importNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("prefix") << "pelomar_abc.db" << "abc";
        // The ending is dropped and the prefix is cut out wherever it stands, not just at the
        // start: "x_" and "abc" are joined to "x_abc". It is cut once, so a doubled prefix leaves
        // one behind.
        QTest::newRow("prefix inside") << "x_pelomar_abc.db" << "x_abc";
        QTest::newRow("no prefix") << "abc.db" << "abc";
        QTest::newRow("first occurrence only") << "pelomar_pelomar_a.db" << "pelomar_a";
    }
    void importNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QCOMPARE(DataSources::nameFromFileName(fileName), name);
    }

    // The open file can never be deleted, whichever entry points at it; the selected entry neither.
    void removeRefuses()
    {
        const QString open = resultOf(m_sources->createFirst(QStringLiteral("ab")));
        const QString other = makeSource(doc(QStringLiteral("pelomar_o.db")), QStringLiteral("o"));
        // Four entries for the cases below: 0 is selected and open, 1 is another name for the open
        // file, 2 and 3 share the name "o". The file of entry 3 is never made.
        setEntries({{QStringLiteral("ab"), open}, {QStringLiteral("alias"), open}, {QStringLiteral("o"), other},
                    {QStringLiteral("o"), doc(QStringLiteral("pelomar_o2.db"))}},
                   QStringLiteral("ab"));
        // Entry 0 is selected and open at once; the selection is reported, so that check comes
        // first.
        QCOMPARE(m_sources->remove(0), DataSources::Removal::RefusedSelected);
        QCOMPARE(m_sources->remove(1), DataSources::Removal::RefusedOpen);
        QVERIFY(QFileInfo::exists(open));
        QCOMPARE(DataSources::entries().size(), 4);
        // Another entry goes with its file and every entry of its name.
        QCOMPARE(m_sources->remove(2), DataSources::Removal::Removed);
        QVERIFY(!QFileInfo::exists(other));
        QCOMPARE(DataSources::entries(),
                 (QList<DataSourceEntry>{{QStringLiteral("ab"), open, {}}, {QStringLiteral("alias"), open, {}}}));
        QVERIFY(m_manager->isOpenFile(open));
    }

    // A file outside the documents folder, or one another entry still uses, stays.
    void removeKeepsFiles()
    {
        const QString outside = makeSource(m_home->file(QStringLiteral("pelomar_x.db")), QStringLiteral("x"));
        const QString shared = makeSource(doc(QStringLiteral("pelomar_s.db")), QStringLiteral("s"));
        setEntries({{QStringLiteral("x"), outside}, {QStringLiteral("s"), shared}, {QStringLiteral("t"), shared}},
                   QString());
        QCOMPARE(m_sources->remove(0), DataSources::Removal::RemovedKeptFile);
        // Index 0 again, because the list has moved up: "x" is gone and "s" is now first. Its file
        // stays for "t", which still uses it.
        QCOMPARE(m_sources->remove(0), DataSources::Removal::RemovedKeptFile);
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(QFileInfo::exists(shared));
        QCOMPARE(DataSources::entries(), (QList<DataSourceEntry>{{QStringLiteral("t"), shared, {}}}));
    }

    // Of several entries of one name, selecting opens the first, the one a restart opens too.
    void selectDuplicateNames()
    {
        const QString first = makeSource(doc(QStringLiteral("pelomar_q.db")), QStringLiteral("first"));
        const QString second = makeSource(doc(QStringLiteral("pelomar_q_1.db")), QStringLiteral("second"));
        // Both entries are called "q" but hold different stocks, so the content shows which of the
        // two files was opened.
        setEntries({{QStringLiteral("q"), first}, {QStringLiteral("q"), second}}, QString());
        int changed = 0;
        eventBus().on(EventNames::eventBusDbChanged, nullptr, [&changed](const QString &) { ++changed; });
        finish(m_sources->select(QStringLiteral("q")));
        QVERIFY(m_manager->isOpenFile(first));
        QCOMPARE(changed, 1);
        QCOMPARE(codesIn(*m_manager->db()), QStringList{"first"});
        restart();
        QVERIFY(m_manager->isOpenFile(first));
    }

    void saveEntry_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isReplace");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QStringList>("after"); // name=path
        using S = DataSources::Saved;
        QTest::newRow("empty list") << QStringList() << "q" << false << int(S::Added) << QStringList{"q=new"};
        QTest::newRow("to the front") << QStringList{"a"} << "q" << false << int(S::Added)
                                      << QStringList{"q=new", "a=a"};
        // Without isReplace a name that is taken is refused and the list stays as it was; the
        // caller can ask and call again with isReplace.
        QTest::newRow("same name") << QStringList{"a", "q"} << "q" << false << int(S::SameName)
                                   << QStringList{"a=a", "q=q"};
        // The first of the name is the one that select() opens, so that one gets the new path; the
        // second keeps its own.
        QTest::newRow("replace the first of the name") << QStringList{"q", "q"} << "q" << true << int(S::Replaced)
                                                       << QStringList{"q=new", "q=q"};
    }
    void saveEntry()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, name);
        QFETCH(bool, isReplace);
        QFETCH(int, saved);
        QFETCH(QStringList, after);
        QList<DataSourceEntry> list;
        for (const QString &n : names)
            list.append({n, n, {}});
        QCOMPARE(int(DataSources::saveEntry(list, name, QStringLiteral("new"), isReplace)), saved);
        QStringList got;
        for (const DataSourceEntry &e : list)
            got.append(e.name + QLatin1Char('=') + e.path);
        QCOMPARE(got, after);
    }

    // Renaming moves the selection; the file keeps its name; other keys of an entry stay.
    void rename()
    {
        QList<DataSourceEntry> list{{QStringLiteral("a"), doc(QStringLiteral("pelomar_a.db")), {{"extra", 1}}},
                                    {QStringLiteral("b"), doc(QStringLiteral("pelomar_b.db")), {}}};
        DataSources::storeEntries(list);
        DataSources::storeSelectedName(QStringLiteral("a"));
        // An empty name and the present name are both refused.
        QVERIFY(!m_sources->rename(0, QString()));
        QVERIFY(!m_sources->rename(0, QStringLiteral("a")));
        // A name that another entry has is accepted, so the list now holds two entries called "b".
        QVERIFY(m_sources->rename(0, QStringLiteral("b")));
        QCOMPARE(DataSources::selectedName(), QStringLiteral("b"));
        const QList<DataSourceEntry> stored = DataSources::entries();
        QCOMPARE(stored.at(0).name, QStringLiteral("b"));
        QCOMPARE(stored.at(0).path, doc(QStringLiteral("pelomar_a.db")));
        QCOMPARE(stored.at(0).stored.value(QStringLiteral("extra")).toInt(), 1);
        // The selection follows names: another entry of the selected name takes it along too.
        QVERIFY(m_sources->rename(1, QStringLiteral("c")));
        QCOMPARE(DataSources::selectedName(), QStringLiteral("c"));
    }

    // An export replaces an older export of its name; in the documents folder it never replaces a data
    // source's file.
    void exportFiles()
    {
        addStock(*m_manager->db(), QStringLiteral("600000"));
        const QString downloads = AppPaths::current().downloads();
        // An older export under the very name the next one will use, with other content, so that a
        // replaced file can be told from a kept one.
        makeSource(QDir(downloads).filePath(QStringLiteral("pelomar_x.db")), QStringLiteral("older"));
        const QString exported = resultOf(m_sources->exportTo(QStringLiteral("x")));
        QCOMPARE(exported, QDir(downloads).filePath(QStringLiteral("pelomar_x.db")));
        {
            AppDatabase reread(exported);
            QCOMPARE(codesIn(reread), QStringList{"600000"});
            finish(reread.close());
        }
        // One file is left: the export neither took a numbered name nor left a temporary file
        // behind.
        QCOMPARE(filesOf(downloads), QStringList{"pelomar_x.db"});

        AppPaths paths = AppPaths::current();
        // Without a downloads folder the export falls back to the documents folder, where data
        // sources live and replacing is no longer allowed.
        paths.setDownloads(QString());
        AppPaths::setCurrent(paths);
        const QString entryFile = makeSource(doc(QStringLiteral("pelomar_x.db")), QStringLiteral("entry"));
        // The file belongs to an entry called "y" while the export is called "x", so protecting it
        // cannot rest on the name; the export has to step aside to _1.
        setEntries({{QStringLiteral("y"), entryFile}}, QString());
        const QByteArray before = digest(entryFile);
        const QString inDocuments = resultOf(m_sources->exportTo(QStringLiteral("x")));
        QCOMPARE(inDocuments, doc(QStringLiteral("pelomar_x_1.db")));
        QCOMPARE(digest(entryFile), before);
    }

    void listInFolder()
    {
        for (const QString &name : {QStringLiteral("pelomar_a.db"), QStringLiteral("b.db"), QStringLiteral("c.txt"),
                                    QStringLiteral(".pelomar_a.db.0123abcd.part"), QStringLiteral("stock_database.sqlite")}) {
            // Opening for writing is enough to create the file, and no content is needed: the list
            // goes by file names and does not look inside.
            QFile f(doc(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Sorted by name, with both endings .db and .sqlite; the text file and the hidden
        // temporary file are left out.
        QCOMPARE(DataSourceFiles::listInFolder(docs()),
                 (QStringList{doc("b.db"), doc("pelomar_a.db"), doc("stock_database.sqlite")}));
        // Removes the temporary file of an interrupted write and must spare everything else, here
        // the text file.
        DataSourceFiles::removeLeftovers(docs());
        QVERIFY(!QFileInfo::exists(doc(QStringLiteral(".pelomar_a.db.0123abcd.part"))));
        QVERIFY(QFileInfo::exists(doc(QStringLiteral("c.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestDataSources)
#include "tst_data_sources.moc"

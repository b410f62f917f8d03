// The data-source flow under a hard kill: run by bench/fault_datasource.py.
//
//   fault_datasource --home DIR --seed N   runs the flow (create, write, switch, snapshot, export, import,
//                                          rename, delete) over and over in DIR until it is killed
//   fault_datasource --home DIR --check    checks what the killed runs left: every data source's file is
//                                          there, whole, of this app, and holds every row written to it
//
// Each row is written to the open file and, once the write is done, logged in DIR/written.log as
// "W <path> <code>"; an entry removed is logged as "D <path>" before its file goes.

#include "common/database/app_database.h"
#include "common/database/data_source_files.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "utils/app_paths.h"
#include "utils/yd_cache.h"

#include "support/wait_for_future.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <cstdio>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Two modes share DIR and its log. Run mode adds one row per pass to the open data source, logs it
// once the write has succeeded, then does one randomly drawn operation on the sources. Check mode
// replays the log into rows per path and a set of deleted paths, then looks for those rows in the
// files with plain SQLite, apart from the app's own database layer. Both modes take their folders
// from AppPaths, so main sets the paths before it calls either.
QFile logFile;

void log(const QString &line)
{
    logFile.write((line + QLatin1Char('\n')).toUtf8());
    // The flush hands the line from QFile's own buffer to the system, where it outlives the killed
    // process. Without it a finished row could be missing from the log and go unchecked.
    logFile.flush();
}

template<class T>
bool wait(const QFuture<T> &future)
{
    if (!waitForFuture(future, 30000))
        return false;
    try {
        // waitForFinished rethrows an exception stored in the future, so a failed task ends in the
        // catch below and counts as false.
        QFuture<T>(future).waitForFinished();
        return true;
    } catch (const std::exception &e) {
        std::printf("  failed: %s\n", e.what());
        return false;
    }
}

QSet<QString> codesIn(const QString &path, QString *error)
{
    QSet<QString> codes;
    sqlite3 *db = nullptr;
    // Opened read-only so that looking for rows cannot change the file under check.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite usually gives a handle even when the open fails: its message has to be read
        // before this close, and the handle still needs closing.
        sqlite3_close(db);
        return codes;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT code FROM stock_items", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            codes.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    } else {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // After a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return codes;
}

// Never returns by itself; the loop ends with the process. Failed operations are not fatal, since
// wait only reports them and the next pass goes on.
int run(const QString &home, quint32 seed)
{
    QRandomGenerator rng(seed);
    DatabaseManager manager;
    manager.init();
    DataSources sources(&manager);
    // The process id marks this run's names and row codes, because successive runs add to the same
    // sources and the same log. Process 4242 writes code 4242_7 in pass 7.
    const QString tag = QString::number(::getpid());
    for (int i = 0;; ++i) {
        if (DataSources::selectedName().isEmpty()) {
            std::printf("%d create\n", i);
            wait(sources.createFirst(QStringLiteral("s") + tag));
        }
        const QString code = tag + u'_' + QString::number(i);
        const QString path = manager.path();
        // Logged only after success: a kill between the two leaves a row that the log does not
        // know, which check ignores, and not a logged row that was never written.
        if (wait(manager.db()->addStock(StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("N"), code))))
            log(QStringLiteral("W ") + code + u' ' + path);
        const QList<DataSourceEntry> entries = DataSources::entries();
        // -1 stands for an empty list, as bounded needs a range above zero. The index is used both
        // in this list and in calls on sources, so nothing may change the entries in between.
        const int pick = entries.isEmpty() ? -1 : int(rng.bounded(quint32(entries.size())));
        // Draws 0 to 6: six operations, and 6 for a pass that only writes its row.
        switch (rng.bounded(7)) {
        case 0:
            std::printf("%d snapshot\n", i);
            wait(sources.openingSnapshot(DataSources::selectedName()));
            break;
        case 1:
            std::printf("%d export\n", i);
            // Only the names x0, x1 and x2 are used, so later exports meet the files of earlier
            // ones: passes 4 and 7 both ask for x1.
            wait(sources.exportTo(QStringLiteral("x") + QString::number(i % 3)));
            break;
        case 2: {
            const QStringList exports = DataSourceFiles::listInFolder(AppPaths::current().downloads());
            if (exports.isEmpty())
                break;
            std::printf("%d import\n", i);
            const QFuture<DataSources::Imported> imported = DataSources::importCopy(exports.at(int(rng.bounded(quint32(exports.size())))));
            // The order matters: result() is read only once wait has seen the future finish
            // without an exception.
            if (!wait(imported) || imported.result().error != DataSources::ImportError::None)
                break;
            QList<DataSourceEntry> list = DataSources::entries();
            // The copied file gets its entry in a separate step, so a kill before storeEntries can
            // leave a file that no entry names. Check finds such files by listing the folders.
            DataSources::saveEntry(list, QStringLiteral("i") + tag + u'_' + QString::number(i), imported.result().path, false);
            DataSources::storeEntries(list);
            break;
        }
        case 3:
            if (pick < 0)
                break;
            std::printf("%d switch\n", i);
            wait(sources.select(entries.at(pick).name));
            break;
        case 4: {
            if (pick < 0 || entries.at(pick).name == DataSources::selectedName())
                break;
            std::printf("%d delete\n", i);
            // Logged before (a kill may fall between), taken back when the removal was refused.
            for (const DataSourceEntry &e : entries) {
                if (e.name == entries.at(pick).name)
                    log(QStringLiteral("D ") + e.path);
            }
            const DataSources::Removal removal = sources.remove(pick);
            // RemovedKeptFile also ends the entry, so its D line stands and check no longer asks
            // for its rows.
            if (removal != DataSources::Removal::Removed && removal != DataSources::Removal::RemovedKeptFile) {
                for (const DataSourceEntry &e : entries) {
                    if (e.name == entries.at(pick).name)
                        log(QStringLiteral("U ") + e.path);
                }
            }
            break;
        }
        case 5:
            if (pick < 0)
                break;
            std::printf("%d rename\n", i);
            sources.rename(pick, QStringLiteral("r") + tag + u'_' + QString::number(i));
            break;
        default:
            std::printf("%d write\n", i);
            break;
        }
        // A kill discards what stdio still holds, so each pass pushes its output out.
        std::fflush(stdout);
    }
    Q_UNUSED(home);
    return 0;
}

// The file to check: itself, or, when a killed write left its rollback journal, a copy of both that
// SQLite may play back (as the app's next open does) without touching the original.
QString settledCopy(const QString &path, const QString &scratch)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return path;
    const QString copy = QDir(scratch).filePath(QFileInfo(path).fileName());
    // QFile::copy does not overwrite, so leftovers go first. An old journal beside a new copy
    // could also be played into it.
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    QFile::copy(path, copy);
    // SQLite finds a journal by its name, the database's own plus "-journal", so the copies must
    // keep that pairing.
    QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal"));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return copy;
}

int check(const QString &home)
{
    const QString scratch = QDir(home).filePath(QStringLiteral("check"));
    QDir().mkpath(scratch);
    QStringList problems;
    const QString documents = AppPaths::current().documents();
    // Every file of a data source is whole and of this app.
    QStringList files = DataSourceFiles::listInFolder(documents) + DataSourceFiles::listInFolder(AppPaths::current().downloads());
    for (const QString &file : files) {
        QString detail;
        if (DataSourceFiles::checkDatabaseFile(settledCopy(file, scratch), &detail) != DataSourceFiles::Check::Ok)
            problems << QStringLiteral("%1 is damaged: %2").arg(file, detail);
    }
    // Every entry has its file.
    for (const DataSourceEntry &e : DataSources::entries()) {
        QString detail;
        if (DataSourceFiles::checkDatabaseFile(settledCopy(e.path, scratch), &detail) != DataSourceFiles::Check::Ok)
            problems << QStringLiteral("entry %1: %2 %3").arg(e.name, e.path, detail);
    }
    // Every row written is still in its file, unless its entry was deleted.
    QMap<QString, QStringList> written;
    QSet<QString> deleted;
    QFile in(QDir(home).filePath(QStringLiteral("written.log")));
    if (in.open(QIODevice::ReadOnly)) {
        QTextStream lines(&in);
        while (!lines.atEnd()) {
            const QString line = lines.readLine();
            if (line.startsWith(QLatin1String("W "))) {
                // The code comes first and holds no space, so the path may. In "W 4242_7 /a
                // b/s.db" the space is at 8, giving code 4242_7 and path "/a b/s.db".
                const int space = line.indexOf(u' ', 2);
                if (space > 0)
                    written[line.mid(space + 1)].append(line.mid(2, space - 2));
            } else if (line.startsWith(QLatin1String("D "))) {
                deleted.insert(line.mid(2));
            } else if (line.startsWith(QLatin1String("U "))) {
                // Lines are taken in file order, so a D followed by its U leaves the path among
                // those checked.
                deleted.remove(line.mid(2));
            }
        }
    }
    int rows = 0;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (deleted.contains(it.key()))
            continue;
        // Reported once with its row count, instead of once for every row; these rows stay out of
        // the total.
        if (!QFileInfo::exists(it.key())) {
            problems << QStringLiteral("%1 is gone with %2 rows").arg(it.key()).arg(it.value().size());
            continue;
        }
        QString error;
        const QSet<QString> present = codesIn(settledCopy(it.key(), scratch), &error);
        if (!error.isEmpty())
            problems << QStringLiteral("%1: %2").arg(it.key(), error);
        for (const QString &code : it.value()) {
            ++rows;
            if (!present.contains(code))
                problems << QStringLiteral("%1 lost row %2").arg(it.key(), code);
        }
    }
    for (const QString &p : problems)
        std::printf("  %s\n", qUtf8Printable(p));
    std::printf("%lld files, %d rows checked: %s\n", qlonglong(files.size()), rows, problems.isEmpty() ? "kept" : "LOST");
    // 1 means something was lost or damaged; main keeps 2 for bad arguments or a log that does not
    // open.
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int homeAt = int(args.indexOf(QStringLiteral("--home")));
    if (homeAt < 0 || homeAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: fault_datasource --home DIR (--seed N | --check)\n");
        return 2;
    }
    const QString home = args.at(homeAt + 1);
    AppPaths::setCurrent(AppPaths::forHome(home));
    QDir().mkpath(AppPaths::current().documents());
    QDir().mkpath(AppPaths::current().downloads());
    YdCache::preInit();
    if (args.contains(QStringLiteral("--check")))
        return check(home);
    logFile.setFileName(QDir(home).filePath(QStringLiteral("written.log")));
    // Append keeps the lines of earlier killed runs, so one check covers them all.
    if (!logFile.open(QIODevice::Append))
        return 2;
    const int seedAt = int(args.indexOf(QStringLiteral("--seed")));
    // Without a value after --seed the seed is 1; text that is not a number gives 0.
    return run(home, seedAt >= 0 && seedAt + 1 < args.size() ? args.at(seedAt + 1).toUInt() : 1);
}

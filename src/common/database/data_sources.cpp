/*
 * Keeps the list of data sources and the selected name in YdCache, and turns each operation on
 * them into file steps done by DataSourceFiles and DatabaseManager. rename, remove and createFirst
 * read the list afresh with entries(), change that copy and store it whole; saveEntry changes a
 * list its caller passes in and leaves storing it to the caller. Creation, opening snapshots and
 * exports write the open database through writeSnapshot. createFirst and select end in switchTo,
 * which checks the file, flushes the cache, switches and then fires the event. Refusals come back
 * as exceptional futures, enum values or false.
 */
#include "common/database/data_sources.h"
#include "utils/future_utils.h"

#include "common/database/app_database.h"
#include "common/database/data_source_files.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"
#include "common/database/storage_log.h"
#include "common/event_bus.h"
#include "utils/app_paths.h"
#include "utils/yd_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Keys of the stored maps, used for reading in entries() and for writing in storeEntries(); a
// changed key would make lists already stored come back with empty names or paths.
const QString nameKey = QStringLiteral("name");
const QString pathKey = QStringLiteral("path");

QString documents()
{
    return AppPaths::current().documents();
}

// Anything but a string gives an empty text: a stored number 5 becomes "", not "5".
QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// A future that already holds the exception, so that a caller handles an early refusal the same
// way as a failure of the write itself.
QFuture<QString> failed(const QString &why)
{
    return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(DatabaseError(why)));
}

} // namespace

// The manager is not owned: the QPointer turns null once it is destroyed, which is why the
// operations test it before use.
DataSources::DataSources(DatabaseManager *manager, QObject *parent) : QObject(parent), m_manager(manager) {}

QList<DataSourceEntry> DataSources::entries()
{
    QList<DataSourceEntry> list;
    const std::optional<QVariantList> stored = YdCache::get<QVariantList>(CacheKeys::dateSourceListKey);
    if (!stored)
        return list;
    // An item that is not a map still yields an entry, with empty name and path, so an index into
    // the result is also the index in the stored list.
    for (const QVariant &item : *stored) {
        const QVariantMap map = item.toMap();
        list.append({textOf(map.value(nameKey)), textOf(map.value(pathKey)), map});
    }
    return list;
}

void DataSources::storeEntries(const QList<DataSourceEntry> &entries)
{
    QVariantList list;
    for (const DataSourceEntry &e : entries) {
        // The stored map is the base and the two fields go over it last: after a rename from "a"
        // to "b" it still holds "a", which must not win.
        QVariantMap map = e.stored;
        map.insert(nameKey, e.name);
        map.insert(pathKey, e.path);
        list.append(map);
    }
    YdCache::set(CacheKeys::dateSourceListKey, list);
}

QString DataSources::selectedName()
{
    return YdCache::get<QString>(CacheKeys::selectedDateSourceKey).value_or(QString());
}

void DataSources::storeSelectedName(const QString &name)
{
    YdCache::set(CacheKeys::selectedDateSourceKey, name);
}

int DataSources::indexOf(const QList<DataSourceEntry> &entries, const QString &name)
{
    // The comparison is exact, case included, and the first match wins when a name occurs twice.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).name == name)
            return i;
    }
    return -1;
}

QStringList DataSources::takenPaths(const QList<DataSourceEntry> &entries)
{
    // Paths are listed whether or not their files exist, so freePath does not give a new file the
    // name of one that an entry still points at.
    QStringList paths;
    for (const DataSourceEntry &e : entries)
        paths.append(e.path);
    return paths;
}

QFuture<QString> DataSources::createFirst(const QString &name)
{
    if (!m_manager)
        return failed(QStringLiteral("Database not initialized"));
    const QString folder = documents();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot make %1").arg(folder));
    // Runs before writeSnapshot, whose own temporary file has the same kind of name.
    DataSourceFiles::removeLeftovers(folder);
    QStringList taken = takenPaths(entries());
    // The open file need not belong to an entry, so it is added by hand. With "pelomar_a.db"
    // taken, the name "a" leads to "pelomar_a_1.db".
    taken.append(m_manager->path());
    const QString target = DataSourceFiles::freePath(folder, DataSourceFiles::fileNameFor(name), taken);
    if (!DataSourceFiles::liesIn(folder, target))
        return failed(QStringLiteral("%1 is not in %2").arg(target, folder));
    // List and selection are touched only after the file is written, so no entry is stored for a
    // file that was never finished.
    const QFuture<QString> written = DataSourceFiles::writeSnapshot(m_manager->db(), target, DataSourceFiles::Write::New);
    return FutureUtils::then(written, this,
                             [this, name](const QString &path) {
                                 // Read again here and not captured earlier, since the list may
                                 // have changed while the snapshot was being written.
                                 QList<DataSourceEntry> list = entries();
                                 list.prepend({name, path, {}});
                                 storeEntries(list);
                                 storeSelectedName(name);
                                 // This step returns a future itself; unwrap() below flattens the
                                 // two, so the caller's result also waits for the switch.
                                 return FutureUtils::then(switchTo(path), this, [path] { return path; });
                             })
        .unwrap();
}

QFuture<QString> DataSources::openingSnapshot(const QString &name)
{
    if (!m_manager)
        return failed(QStringLiteral("Database not initialized"));
    const QString folder = documents();
    const QString target = QDir(folder).filePath(DataSourceFiles::fileNameFor(name));
    if (!DataSourceFiles::liesIn(folder, target))
        return failed(QStringLiteral("%1 is not in %2").arg(target, folder));
    // The open file already holds what a snapshot of it would, so an empty path reports that
    // nothing was written.
    if (m_manager->isInUse(target))
        return QtFuture::makeReadyFuture(QString());
    // A file of another entry (one renamed to this name keeps its old file) is that entry's data, and so
    // is the file of an entry that was replaced.
    if (QFileInfo::exists(target) && holdsEntryData(entries(), target))
        return QtFuture::makeReadyFuture(QString());
    DataSourceFiles::removeLeftovers(folder);
    // Whatever still stands at the target belongs to no entry, now or before a replacement, so it
    // may be written over.
    return DataSourceFiles::writeSnapshot(m_manager->db(), target, DataSourceFiles::Write::Replace);
}

bool DataSources::opensAsDataSource(const QString &path, QString *why, DataSourceFiles::Check *check) const
{
    // The file in use is accepted without being read and reported as Ok.
    if (m_manager && m_manager->isInUse(path)) {
        if (check)
            *check = DataSourceFiles::Check::Ok;
        return true;
    }
    const DataSourceFiles::Check found = DataSourceFiles::checkForOpening(path, why);
    if (check)
        *check = found;
    // A missing file passes because opening it starts a new database; `check` can therefore be
    // Missing although the result is true.
    return found == DataSourceFiles::Check::Ok || found == DataSourceFiles::Check::Missing;
}

QFuture<void> DataSources::switchTo(const QString &path)
{
    if (!m_manager)
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(DatabaseError(QStringLiteral("Database not initialized"))));
    // Opened, such a file would show as an empty list and get this app's tables written into it.
    DataSourceFiles::Check check = DataSourceFiles::Check::Ok;
    if (QString why; !opensAsDataSource(path, &why, &check))
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(
            NotADataSourceFile(QStringLiteral("%1 is not a data source: %2").arg(path, why), check)));
    // The list and the selection are on disk before the switch: a restart opens the file written to.
    YdCache::flush();
    // The event is fired from the continuation, so listeners that query the database on it reach
    // the new file.
    return FutureUtils::then(m_manager->switchDatabase(path), this,
                             [] { eventBus().fire(EventNames::eventBusDbChanged); });
}

QFuture<void> DataSources::select(const QString &name)
{
    const QList<DataSourceEntry> list = entries();
    const int index = indexOf(list, name);
    if (index < 0)
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(DatabaseError(QStringLiteral("no data source %1").arg(name))));
    // switchTo makes the same check, but only after the name would have been stored. Without this
    // one a refused file would stay selected and be picked again at the next start.
    DataSourceFiles::Check check = DataSourceFiles::Check::Ok;
    if (QString why; !opensAsDataSource(list.at(index).path, &why, &check))
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(
            NotADataSourceFile(QStringLiteral("%1 is not a data source: %2").arg(list.at(index).path, why), check)));
    // Stored before switchTo, whose flush then writes the new selection to disk ahead of the
    // switch.
    storeSelectedName(name);
    return switchTo(list.at(index).path);
}

bool DataSources::rename(int index, const QString &newName)
{
    QList<DataSourceEntry> list = entries();
    if (index < 0 || index >= list.size() || newName.isEmpty())
        return false;
    const QString old = list.at(index).name;
    if (old == newName)
        return false;
    // The selection is kept by name, not by index, so it has to follow the entry; otherwise it
    // would name an entry that is no longer there.
    if (old == selectedName())
        storeSelectedName(newName);
    list[index].name = newName;
    storeEntries(list);
    return true;
}

DataSources::Removal DataSources::remove(int index)
{
    QList<DataSourceEntry> list = entries();
    if (index < 0 || index >= list.size())
        return Removal::NoEntry;
    // A copy, not a reference: removeIf below moves and destroys elements of the list while still
    // comparing with this name.
    const DataSourceEntry entry = list.at(index);
    // Compared by name, so with two entries of the selected name neither can be removed.
    if (entry.name == selectedName())
        return Removal::RefusedSelected;
    // Asked apart from the selection, since the open file can also be the file of an entry that is
    // not selected.
    if (m_manager && m_manager->isInUse(entry.path))
        return Removal::RefusedOpen;
    // With two entries "a" at x.db and y.db, removing the first drops both, but only x.db goes on
    // to be deleted.
    list.removeIf([&entry](const DataSourceEntry &e) { return e.name == entry.name; });
    // The list goes first: stopped in between, a file without an entry is left, never an entry without its file.
    storeEntries(list);
    YdCache::flush();

    const QString folder = documents();
    const QFileInfo file(entry.path);
    // The default file stays even if an entry pointed at it, because choicesInsteadOf offers it
    // without needing an entry.
    bool keep = !file.isFile() || !DataSourceFiles::liesIn(folder, entry.path)
                || DataSourceFiles::sameFile(entry.path, QDir(folder).filePath(DatabaseManager::defaultDbFileName));
    // The list no longer holds the removed name, so a match here means that an entry of another
    // name shares the file.
    for (const DataSourceEntry &other : list)
        keep = keep || DataSourceFiles::sameFile(other.path, entry.path);
    if (keep)
        return Removal::RemovedKeptFile;
    if (!QFile::remove(entry.path)) {
        qCWarning(lcStorage) << "could not delete" << entry.path;
        return Removal::RemovedKeptFile;
    }
    // The deleted name is free again, and a rollback journal left behind would be played into the
    // next file that takes it.
    QFile::remove(entry.path + QStringLiteral("-journal"));
    return Removal::Removed;
}

QString DataSources::nameFromFileName(const QString &fileName)
{
    // "pelomar_work.db" gives "work" and "my.backup.db" gives "my.backup": only the last extension
    // goes. The 8 below is the length of "pelomar_", which is taken out wherever it first occurs.
    QString stem = fileName;
    const int dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        stem.truncate(dot);
    const int at = stem.indexOf(QStringLiteral("pelomar_"));
    if (at >= 0)
        stem.remove(at, 8);
    return stem;
}

QFuture<DataSources::Imported> DataSources::importCopy(const QString &source)
{
    const QString folder = documents();
    // Runs on a pool thread and captures only the two strings. The list is not touched here: the
    // caller gets path and name back, which saveEntry can put into it.
    return QtConcurrent::run([source, folder]() {
        Imported result;
        const QString fileName = QFileInfo(source).fileName();
        // The ending is compared with case, so "A.DB" is refused as NotDb before the file is
        // looked at.
        if (!fileName.endsWith(QLatin1String(".db"))) {
            result.error = ImportError::NotDb;
            return result;
        }
        // Has no default branch, so a compiler can warn when Check gains a value that is not
        // mapped; Foreign leaves the switch and is returned below it.
        auto fromCheck = [](DataSourceFiles::Check c) {
            switch (c) {
            case DataSourceFiles::Check::Ok:
                return ImportError::None;
            case DataSourceFiles::Check::Missing:
                return ImportError::Missing;
            case DataSourceFiles::Check::Empty:
                return ImportError::Empty;
            case DataSourceFiles::Check::NotSqlite:
                return ImportError::NotSqlite;
            case DataSourceFiles::Check::Unreadable:
                return ImportError::Unreadable;
            case DataSourceFiles::Check::NoAccess:
                return ImportError::NoAccess;
            case DataSourceFiles::Check::Locked:
                return ImportError::Locked;
            case DataSourceFiles::Check::Foreign:
                break;
            }
            return ImportError::Foreign;
        };
        // The source is checked before the folder is made or cleared of leftovers, so a refused
        // file changes nothing on disk.
        result.error = fromCheck(DataSourceFiles::checkDatabaseFile(source, &result.detail));
        if (result.error != ImportError::None)
            return result;
        if (!QDir().mkpath(folder)) {
            result.error = ImportError::CopyFailed;
            return result;
        }
        DataSourceFiles::removeLeftovers(folder);
        const QString temporary = DataSourceFiles::copyToTemporary(source, folder, &result.detail);
        if (temporary.isEmpty()) {
            result.error = ImportError::CopyFailed;
            return result;
        }
        // The copy is what is kept: it is checked as well (the source may have changed meanwhile).
        result.error = fromCheck(DataSourceFiles::checkDatabaseFile(temporary, &result.detail));
        // From here each step runs only while the error is None, so every failure reaches the one
        // place below that removes the temporary copy.
        const QString target = DataSourceFiles::freePath(folder, fileName);
        if (result.error == ImportError::None && !DataSourceFiles::liesIn(folder, target))
            result.error = ImportError::CopyFailed;
        // placeNew refuses an existing target, so a file that appears after freePath chose the
        // name is not written over.
        if (result.error == ImportError::None && !DataSourceFiles::placeNew(temporary, target, &result.detail))
            result.error = ImportError::CopyFailed;
        if (result.error != ImportError::None) {
            QFile::remove(temporary);
            return result;
        }
        result.path = target;
        // Taken from the source's name, not the target's: a copy stored as "pelomar_work_1.db" is
        // still called "work".
        result.name = nameFromFileName(fileName);
        return result;
    });
}

DataSources::Saved DataSources::saveEntry(QList<DataSourceEntry> &entries, const QString &name, const QString &path,
                                          bool isReplace)
{
    const int index = indexOf(entries, name);
    // A replacement for a name that has no entry falls through and is added like a new one.
    if (isReplace && index >= 0) {
        const QString earlier = entries[index].path;
        // Pointing an entry at the file it already has is no replacement, so that file does not
        // join the replaced ones. With "a" moved from x.db to y.db, x.db is recorded and stays
        // protected from snapshots and exports.
        if (!earlier.isEmpty() && !DataSourceFiles::sameFile(earlier, path)) {
            QStringList kept = replacedFiles();
            if (!kept.contains(earlier))
                YdCache::set(CacheKeys::replacedDateSourceFilesKey, kept << earlier);
        }
        entries[index].path = path;
        return Saved::Replaced;
    }
    if (index >= 0)
        return Saved::SameName;
    entries.prepend({name, path, {}});
    return Saved::Added;
}

QStringList DataSources::replacedFiles()
{
    return YdCache::get<QStringList>(CacheKeys::replacedDateSourceFilesKey).value_or(QStringList());
}

QList<DataSourceEntry> DataSources::choicesInsteadOf(const QString &refused)
{
    auto opens = [&refused](const QString &path) {
        if (path.isEmpty() || DataSourceFiles::sameFile(path, refused))
            return false;
        // Being static, this has no manager to ask about the open file, so each candidate is
        // checked on disk.
        const DataSourceFiles::Check check = DataSourceFiles::checkForOpening(path);
        return check == DataSourceFiles::Check::Ok || check == DataSourceFiles::Check::Missing;
    };
    const QList<DataSourceEntry> list = entries();
    const QString selected = selectedName();
    QList<DataSourceEntry> choices;
    // With "a" selected and the list a, b, b, c, only the first b and c are candidates; if the
    // first b does not open, the second is not offered in its place.
    for (int i = 0; i < list.size(); ++i) {
        const DataSourceEntry &entry = list.at(i);
        // Start-up opens the first entry of a name: a later one of the same name is not what it would open.
        if (entry.name.isEmpty() || entry.name == selected || indexOf(list, entry.name) != i || !opens(entry.path))
            continue;
        choices.append(entry);
    }
    const QString fallback = QDir(documents()).filePath(DatabaseManager::defaultDbFileName);
    if (opens(fallback))
        choices.append({QString(), fallback, {}});
    return choices;
}

bool DataSources::holdsEntryData(const QList<DataSourceEntry> &entries, const QString &path)
{
    // Compared with sameFile and not as text, so another spelling of a path still counts as the
    // same file.
    const QStringList paths = takenPaths(entries) + replacedFiles();
    return std::any_of(paths.cbegin(), paths.cend(),
                       [&path](const QString &p) { return DataSourceFiles::sameFile(p, path); });
}

QString DataSources::exportFolder()
{
    const QString downloads = AppPaths::current().downloads();
    return downloads.isEmpty() ? documents() : downloads;
}

QFuture<QString> DataSources::exportTo(const QString &name)
{
    if (!m_manager)
        return failed(QStringLiteral("Database not initialized"));
    const QString folder = exportFolder();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot make %1").arg(folder));
    const QString fileName = DataSourceFiles::fileNameFor(name);
    QString target = QDir(folder).filePath(fileName);
    if (!DataSourceFiles::liesIn(folder, target))
        return failed(QStringLiteral("%1 is not in %2").arg(target, folder));
    // An older export is replaced; a data source's own file never is.
    const QList<DataSourceEntry> list = entries();
    // The target can be a data source's file, above all when exports fall back to the documents
    // folder: exporting "work" then aims at "pelomar_work.db", which may be the open file.
    const bool ownFile = m_manager->isInUse(target) || holdsEntryData(list, target);
    DataSourceFiles::removeLeftovers(folder);
    if (ownFile) {
        QStringList taken = takenPaths(list);
        taken.append(m_manager->path());
        target = DataSourceFiles::freePath(folder, fileName, taken);
        // Write::New fails rather than replace a file that has taken the chosen name in the
        // meantime.
        return DataSourceFiles::writeSnapshot(m_manager->db(), target, DataSourceFiles::Write::New);
    }
    return DataSourceFiles::writeSnapshot(m_manager->db(), target, DataSourceFiles::Write::Replace);
}

/*
 * Holds the app's current AppDatabase and decides which file it uses, when it moves to another and
 * when it closes. init() picks the selected data source or the default file and, if it refuses
 * that file, records why, so that openChosen() can supply one later. Switches wait in a queue and
 * run one at a time: close the old file, replace m_db and m_path, announce the change.
 * closeForShutDown() fails what is still queued and sets a flag that turns later requests away.
 */
#include "common/database/database_manager.h"
#include "utils/future_utils.h"

#include "common/database/app_database.h"
#include "common/database/data_source_files.h"
#include "common/database/data_sources.h"
#include "common/database/extra_state.h"
#include "common/database/sqlite_db.h"
#include "common/database/storage_log.h"
#include "utils/app_paths.h"
#include "utils/key_value_file.h"
#include "utils/guarded_files.h"
#include "utils/yd_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>



DatabaseManager::DatabaseManager(QObject *parent) : QObject(parent)
{
    // No file dialog writes over the open database, a file a switch goes to, a listed data source's file or
    // the earlier file of a replaced entry (kept as its data).
    GuardedFiles::instance().setCheck(QStringLiteral("dataSources"), [self = QPointer(this)](const QString &path) {
        // self is null once the manager is gone; the list checks below still apply then.
        if (self && self->isInUse(path))
            return true;
        const std::optional<QVariantList> list = YdCache::get<QVariantList>(CacheKeys::dateSourceListKey);
        for (const QVariant &item : list.value_or(QVariantList())) {
            const QVariant listed = item.toMap().value(QStringLiteral("path"));
            if (listed.typeId() == QMetaType::QString && DataSourceFiles::sameFile(listed.toString(), path))
                return true;
        }
        const QStringList replaced = DataSources::replacedFiles();
        return std::any_of(replaced.cbegin(), replaced.cend(),
                           [&path](const QString &kept) { return DataSourceFiles::sameFile(kept, path); });
    });
}

DatabaseManager::~DatabaseManager() = default;

// Looks the selected name up in the data source list. No selection, no list, no match or a path
// that is not a string all give an empty result, which sends _defaultDbPath() to the default file.
QString DatabaseManager::loadLocalDbPath() const
{
    const QString selected = YdCache::get<QString>(CacheKeys::selectedDateSourceKey).value_or(QString());
    if (selected.isEmpty())
        return {};
    const std::optional<QVariantList> list = YdCache::get<QVariantList>(CacheKeys::dateSourceListKey);
    if (!list)
        return {};
    for (const QVariant &item : *list) {
        const QVariantMap entry = item.toMap();
        const QVariant name = entry.value(QStringLiteral("name"));
        if (name.typeId() != QMetaType::QString || name.toString() != selected)
            continue;
        const QVariant path = entry.value(QStringLiteral("path"));
        return path.typeId() == QMetaType::QString ? path.toString() : QString();
    }
    return {};
}

QString DatabaseManager::_defaultDbPath() const
{
    const QString selected = loadLocalDbPath();
    if (!selected.isEmpty())
        return selected;
    return AppPaths::current().documents() + QLatin1Char('/') + defaultDbFileName;
}

void DatabaseManager::init()
{
    // Never another file in place of the one the user chose: without the selection, nothing opens.
    if (const KeyValueFile *box = YdCache::box(); box && box->isUnreadable()) {
        m_selectionUnknown = true;
        return;
    }
    const QString path = _defaultDbPath();
    QString why;
    const DataSourceFiles::Check check = DataSourceFiles::checkForOpening(path, &why);
    switch (check) {
    // A missing, locked or inaccessible file does not stop the start; AppDatabase is still created
    // for it. The cases further down refuse a file for its content.
    case DataSourceFiles::Check::Ok:
    case DataSourceFiles::Check::Missing:
    case DataSourceFiles::Check::NoAccess:
    case DataSourceFiles::Check::Locked:
        break;
    case DataSourceFiles::Check::Empty:
        // The default file of a first start that stopped before its first write: nothing in it to keep.
        if (loadLocalDbPath().isEmpty())
            break;
        // An empty file that the user selected is refused like one with foreign content.
        [[fallthrough]];
    case DataSourceFiles::Check::NotSqlite:
    case DataSourceFiles::Check::Unreadable:
    case DataSourceFiles::Check::Foreign:
        qCWarning(lcStorage) << "not opening" << path << "at start-up:" << why;
        // m_db stays null after a refusal, so db() throws until openChosen() succeeds.
        m_refusedPath = path;
        m_refusedCheck = check;
        return;
    }
    m_db = std::make_shared<AppDatabase>(path);
    m_path = path;
}

bool DatabaseManager::openChosen(const QString &path)
{
    // Works only while there is no database; moving away from an existing one is the job of
    // switchDatabase(), which closes it first.
    if (m_db || m_shutDown || path.isEmpty())
        return false;
    m_db = std::make_shared<AppDatabase>(path);
    m_path = path;
    m_selectionUnknown = false;
    // m_refusedCheck keeps its old value, so it has a meaning only while m_refusedPath is set.
    m_refusedPath.clear();
    return true;
}

QStringList DatabaseManager::dataSourceFiles(const QString &folder)
{
    // The length is given because the header's 16th byte is a zero, where a plain C string would
    // end. A shorter file cannot match, so empty files are left out.
    static const QByteArray kHeader("SQLite format 3\0", 16);
    QStringList files;
    for (const QString &path : DataSourceFiles::listInFolder(folder)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(kHeader.size()) == kHeader)
            files << path;
    }
    return files;
}

// A caller's copy keeps the object alive across a switch, although the switch has closed it.
std::shared_ptr<AppDatabase> DatabaseManager::db() const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("Database not initialized"));
    return m_db;
}

QFuture<void> DatabaseManager::switchDatabase(const QString &path)
{
    PendingSwitch next{path, QPromise<void>()};
    next.promise.start();
    QFuture<void> future = next.promise.future();
    if (m_shutDown) {
        next.promise.setException(std::make_exception_ptr(DatabaseError(QStringLiteral("The app is closing"))));
        next.promise.finish();
        return future;
    }
    // The entry stays queued until the old file is closed, so isInUse() already covers its path
    // and a shut-down can still fail it.
    m_switches.push_back(std::move(next));
    if (!m_switching)
        startNextSwitch();
    return future;
}

void DatabaseManager::startNextSwitch()
{
    if (m_switches.empty()) {
        m_switching = false;
        return;
    }
    // Stays true until the queue is empty, so a request made from a databaseChanged handler is
    // only queued and does not start a second close.
    m_switching = true;
    QFuture<void> closed = m_db ? m_db->close() : QtFuture::makeReadyFuture();
    FutureUtils::then(closed, this, [this](QFuture<void> done) {
        if (m_switches.empty())
            return; // failed by the shut-down
        PendingSwitch current = std::move(m_switches.front());
        m_switches.pop_front();
        try {
            done.waitForFinished(); // finished: rethrows a failed close
            m_db = std::make_shared<AppDatabase>(current.path);
            m_path = current.path;
            // Row ids of the new file name other rows: the old file's side records do not apply.
            ItemExtras::clear();
            Q_EMIT databaseChanged();
        } catch (...) {
            // A failed close leaves m_db and m_path on the old file. Only this request's future
            // gets the error; the next entry still runs.
            current.promise.setException(std::current_exception());
        }
        current.promise.finish();
        startNextSwitch();
    });
}

void DatabaseManager::closeForShutDown()
{
    if (m_shutDown)
        return;
    // Set before any promise is finished, so that code reacting to a failed switch cannot queue
    // another.
    m_shutDown = true;
    // A switch under way has closed (or is closing) the old file; none opens another one now.
    while (!m_switches.empty()) {
        PendingSwitch pending = std::move(m_switches.front());
        m_switches.pop_front();
        pending.promise.setException(std::make_exception_ptr(DatabaseError(QStringLiteral("The app is closing"))));
        pending.promise.finish();
    }
    m_switching = false;
    if (!m_db)
        return;
    try {
        // Never depends on this thread's event loop: the worker finishes it.
        QFuture<void> closed = m_db->close();
        // Blocks until the file is closed and rethrows a failure, which is only logged so that the
        // exit goes on.
        closed.waitForFinished();
    } catch (const std::exception &e) {
        qWarning("closing %s at exit failed: %s", qUtf8Printable(m_path), e.what());
    } catch (...) {
        qWarning("closing %s at exit failed", qUtf8Printable(m_path));
    }
}

bool DatabaseManager::isOpenFile(const QString &path) const
{
    // Before a file has been opened m_path is empty and nothing matches. It is not cleared at
    // shut-down, so the last file still counts as open.
    if (m_path.isEmpty() || path.isEmpty())
        return false;
    return DataSourceFiles::sameFile(m_path, path);
}

bool DatabaseManager::isInUse(const QString &path) const
{
    if (isOpenFile(path))
        return true;
    // Also counts files that queued switches are going to, before they are opened.
    for (const PendingSwitch &pending : m_switches) {
        if (DataSourceFiles::sameFile(pending.path, path))
            return true;
    }
    return false;
}

QString DatabaseManager::dataSourceFileName(const QString &name)
{
    return DataSourceFiles::fileNameFor(name);
}

QString DatabaseManager::dataSourcePath(const QString &name)
{
    // Only puts the path together; whether such a file exists is not tested here.
    return AppPaths::current().documents() + QLatin1Char('/') + dataSourceFileName(name);
}

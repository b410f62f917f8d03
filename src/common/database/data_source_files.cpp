#include "common/database/data_source_files.h"

#include "utils/guarded_files.h"

#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"
#include "common/database/storage_log.h"
#include "common/database/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DataSourceFiles {

namespace {

const QString prefix = QStringLiteral("pelomar_");
const QString extension = QStringLiteral(".db");

QString resolvedFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical);
}

std::filesystem::path fsPath(const QString &path)
{
    return QFileInfo(path).filesystemAbsoluteFilePath();
}

bool removeIfThere(const QString &path)
{
    std::error_code error;
    std::filesystem::remove(fsPath(path), error);
    return !error;
}

void syncFolder([[maybe_unused]] const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

// The journal files SQLite may keep beside a database.
const QStringList &sideSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

// A database whose writer stopped mid-transaction keeps a hot journal; opening it plays the journal back,
// so the file is whole again before anything replaces it.
void settleJournal(const QString &path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::function<void(const char *, const QString &)> &stepHook()
{
    static std::function<void(const char *, const QString &)> hook;
    return hook;
}

void step(const char *name, const QString &temporary)
{
    if (stepHook())
        stepHook()(name, temporary);
}

} // namespace

void setSnapshotStepHook(std::function<void(const char *step, const QString &temporary)> hook)
{
    stepHook() = std::move(hook);
}

QString safeName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c);
        safe.append(forbidden ? QLatin1Char('_') : c);
    }
    return safe;
}

QString fileNameFor(const QString &name)
{
    return prefix + safeName(name) + extension;
}

bool liesIn(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString parent = resolvedFolder(info.absolutePath());
#ifdef Q_OS_WIN
    return parent.compare(resolvedFolder(folder), Qt::CaseInsensitive) == 0;
#else
    return parent == resolvedFolder(folder);
#endif
}

bool sameFile(const QString &a, const QString &b)
{
    return GuardedFiles::sameFile(a, b);
}

QString freePath(const QString &folder, const QString &fileName, const QStringList &taken)
{
    // Every name the folder holds and every name taken, without case.
    QSet<QString> used;
    const QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : present)
        used.insert(name.toCaseFolded());
    const QString base = resolvedFolder(folder);
    for (const QString &path : taken) {
        if (path.isEmpty())
            continue;
        if (resolvedFolder(QFileInfo(path).absolutePath()).compare(base, Qt::CaseInsensitive) == 0)
            used.insert(QFileInfo(path).fileName().toCaseFolded());
    }
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot) : QString();
    QString candidate = fileName;
    for (int n = 1; used.contains(candidate.toCaseFolded()); ++n)
        candidate = stem + QLatin1Char('_') + QString::number(n) + ext;
    return QDir(folder).filePath(candidate);
}

namespace {

Check failWith(QString *detail, Check check, const QString &text)
{
    if (detail)
        *detail = text;
    return check;
}

// The first checks of both: a plain file, not empty, with SQLite's header.
Check checkHeader(const QString &path, QString *detail)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return failWith(detail, Check::Missing, QStringLiteral("no such file"));
    if (info.size() == 0)
        return failWith(detail, Check::Empty, QStringLiteral("the file is empty"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(detail, Check::NoAccess, file.errorString());
    static const QByteArray header("SQLite format 3\0", 16);
    if (file.read(16) != header)
        return failWith(detail, Check::NotSqlite, QStringLiteral("not an SQLite database"));
    return Check::Ok;
}

// Opens `path` read-only; with `integrity`, runs quick_check; then this app's versions and tables.
Check checkContent(const QString &path, bool integrity, QString *detail)
{
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    // What a failed step says: a file another program holds locked, one that cannot be opened, or one whose
    // pages cannot be read.
    auto failure = [db, detail] {
        const int code = sqlite3_errcode(db) & 0xff;
        const Check kind = code == SQLITE_BUSY || code == SQLITE_LOCKED                        ? Check::Locked
                           : code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH ? Check::NoAccess
                                                                                                  : Check::Unreadable;
        return failWith(detail, kind, QString::fromUtf8(sqlite3_errmsg(db)));
    };
    if (opened != SQLITE_OK)
        return failure();
    auto scalarText = [db](const char *sql, QString *out) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            *out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    QString check;
    if (integrity && !scalarText("PRAGMA quick_check", &check))
        return failure();
    if (integrity && check != QLatin1String("ok"))
        return failWith(detail, Check::Unreadable, check);
    QString version;
    if (!scalarText("PRAGMA user_version", &version))
        return failure();
    const int v = version.toInt();
    if (v < 1 || v > AppDatabase::schemaVersion)
        return failWith(detail, Check::Foreign, QStringLiteral("schema version %1").arg(version));

    QSet<QString> tables;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr)
        != SQLITE_OK)
        return failure();
    while (sqlite3_step(statement) == SQLITE_ROW)
        tables.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    // Every version has the stocks and notes; the current one has every table.
    QStringList needed{StockItem::table().sqlName(), NoteItem::table().sqlName()};
    if (v == AppDatabase::schemaVersion) {
        needed.clear();
        for (const TableInfo *table : tablesInCreationOrder())
            needed.append(table->sqlName());
    }
    for (const QString &name : needed) {
        if (!tables.contains(name))
            return failWith(detail, Check::Foreign, QStringLiteral("no table %1").arg(name));
    }
    return Check::Ok;
}

// Whether another connection holds `path` locked against readers (SQLite says busy on a read).
bool lockedByAnother(const QString &path, QString *detail)
{
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    if (opened != SQLITE_OK)
        return false;
    const int code = sqlite3_exec(db, "PRAGMA user_version", nullptr, nullptr, nullptr) & 0xff;
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
        return false;
    if (detail)
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
    return true;
}

quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

} // namespace

Check checkDatabaseFile(const QString &path, QString *detail)
{
    const Check header = checkHeader(path, detail);
    return header == Check::Ok ? checkContent(path, true, detail) : header;
}

Check checkForOpening(const QString &path, QString *detail)
{
    const Check header = checkHeader(path, detail);
    if (header != Check::Ok)
        return header;
    // A writer stopped mid-transaction: the file may be in between until SQLite plays its journal back on
    // opening, which a read-only look cannot do. A writer still at work holds the file locked.
    if (QFileInfo(path + QStringLiteral("-journal")).size() > 0)
        return lockedByAnother(path, detail) ? Check::Locked : Check::Ok;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(detail, Check::NoAccess, file.errorString());
    const QByteArray head = file.read(100);
    if (head.size() < 100)
        return failWith(detail, Check::Unreadable, QStringLiteral("the file is cut short"));
    // The page size (1 standing for 65536) and, while its "valid for" counter matches the change counter,
    // the number of pages: a file shorter than that was cut short.
    const quint32 pageSize = bigEndian(head, 16, 2) == 1 ? 65536u : bigEndian(head, 16, 2);
    const quint32 pages = bigEndian(head, 28, 4);
    if (bigEndian(head, 92, 4) == bigEndian(head, 24, 4) && pageSize >= 512
        && quint64(file.size()) < quint64(pages) * pageSize)
        return failWith(detail, Check::Unreadable,
                        QStringLiteral("the file is cut short (%1 of %2 bytes)").arg(file.size()).arg(quint64(pages) * pageSize));
    file.close();
    return checkContent(path, false, detail);
}

QString temporaryPathFor(const QString &target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral(".%1.%2.part")
                             .arg(info.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return QDir(info.absolutePath()).filePath(name);
}

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.part(-journal|-wal|-shm)?$"));
    return pattern.match(fileName).hasMatch();
}

void removeLeftovers(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (isTemporaryName(name) && !removeIfThere(QDir(folder).filePath(name)))
            qCWarning(lcStorage) << "could not remove the leftover" << name;
    }
}

bool syncFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool placeNew(const QString &temporary, const QString &target, QString *error)
{
    if (QFileInfo::exists(target)) {
        if (error)
            *error = QStringLiteral("%1 exists").arg(target);
        return false;
    }
    QFile file(temporary);
    // Qt's rename never replaces an existing file.
    if (!file.rename(target)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

bool replaceWith(const QString &temporary, const QString &target, QString *error)
{
    settleJournal(target);
    for (const QString &suffix : sideSuffixes()) {
        if (!removeIfThere(target + suffix)) {
            if (error)
                *error = QStringLiteral("cannot remove %1").arg(target + suffix);
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(fsPath(temporary), fsPath(target), code);
    if (code) {
        if (error)
            *error = QString::fromStdString(code.message());
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

QString copyToTemporary(const QString &source, const QString &folder, QString *error)
{
    const QString temporary = temporaryPathFor(QDir(folder).filePath(QFileInfo(source).fileName()));
    QFile in(source);
    if (!QFile::copy(source, temporary)) {
        if (error)
            *error = in.errorString();
        removeIfThere(temporary);
        return {};
    }
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!syncFile(temporary)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(temporary);
        removeIfThere(temporary);
        return {};
    }
    return temporary;
}

QFuture<QString> writeSnapshot(const std::shared_ptr<AppDatabase> &db, const QString &target, Write mode)
{
    const QString temporary = temporaryPathFor(target);
    // The file steps run on the database's worker right after the statement.
    return db->customStatement(QStringLiteral("VACUUM INTO ?"), {temporary})
        .then(QtFuture::Launch::Sync, [temporary, target, mode](QFuture<void> vacuum) {
            QString error;
            try {
                vacuum.waitForFinished(); // finished: rethrows a failed statement
                QString detail;
                step("written", temporary);
                if (!syncFile(temporary))
                    error = QStringLiteral("cannot write %1").arg(temporary);
                else if (step("synced", temporary), checkDatabaseFile(temporary, &detail) != Check::Ok)
                    error = QStringLiteral("the snapshot does not read back: %1").arg(detail);
                else if (step("checked", temporary), mode == Write::New ? !placeNew(temporary, target, &error)
                                                                       : !replaceWith(temporary, target, &error))
                    error = error.isEmpty() ? QStringLiteral("cannot move the snapshot") : error;
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
            if (!error.isEmpty()) {
                for (const QString &suffix : QStringList{QString()} + sideSuffixes())
                    removeIfThere(temporary + suffix);
                throw DatabaseError(error);
            }
            return target;
        });
}

QStringList listInFolder(const QString &folder)
{
    QStringList found;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name == DatabaseManager::defaultDbFileName || (name.endsWith(extension) && !isTemporaryName(name)))
            found.append(QDir(folder).filePath(name));
    }
    return found;
}

} // namespace DataSourceFiles

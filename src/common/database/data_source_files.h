#pragma once

// The files of data sources: their names, the checks of a file before it is taken in, and the steps that
// write one without ever leaving a half-written or lost file behind. Every new file is written under a
// temporary name in its target folder, made durable, and only then moved to its final name: either
// without replacing anything (placeNew) or replacing the old file in one rename (replaceWith).

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppDatabase;

namespace DataSourceFiles {

// The part of a name typed by the user that may stand in a file name: every path separator, character
// that Windows refuses in a file name, and control character becomes "_". The only way from a name to a file.
QString safeName(const QString &name);
// "pelomar_" + safeName(name) + ".db".
QString fileNameFor(const QString &name);

// Whether `path` names a file directly inside `folder`, after resolving "..", "." and links of the folder.
bool liesIn(const QString &folder, const QString &path);

// A path in `folder` for `fileName` that neither an existing file nor any of `taken` holds, compared
// without regard to case (file systems that ignore case would give both names one file): the name
// itself, else its stem + "_1", "_2", ... with its extension.
QString freePath(const QString &folder, const QString &fileName, const QStringList &taken = {});

// Whether two paths name one file, however they are spelled (also a file that does not exist yet).
bool sameFile(const QString &a, const QString &b);

enum class Check {
    Ok,
    Missing,   // no such file, or not a plain file
    Empty,     // no bytes at all
    NotSqlite, // the first 16 bytes are not SQLite's header
    Unreadable, // SQLite cannot read it (cut short, damaged), or it fails its integrity check
    Foreign,   // an SQLite database, but not of this app's tables and versions
    NoAccess,  // there, but it cannot be opened for reading (its permissions)
    Locked,    // another program holds it locked: SQLite cannot read it now
};
// Checks a file before it is taken in as a data source: the SQLite header, opened read-only, its integrity,
// and this app's tables at a schema version this app can read. Nothing is written.
Check checkDatabaseFile(const QString &path, QString *detail = nullptr);
// The quicker check of a data source's file before the app opens it: the header, a file not cut short of the
// pages its header counts, and this app's tables (no integrity pass over every page). A file with a journal
// left beside it passes on its header alone: opening it plays the journal back. Nothing is written.
Check checkForOpening(const QString &path, QString *detail = nullptr);

// A fresh temporary name beside `target` (same folder, so that the final rename never crosses devices).
QString temporaryPathFor(const QString &target);
// Whether a file name is one of those temporary names (or a journal of one).
bool isTemporaryName(const QString &fileName);
// Removes the temporary files that an interrupted write left in `folder`.
void removeLeftovers(const QString &folder);

// Flushes a written file to the disk.
bool syncFile(const QString &path);

// Moves the finished file `temporary` to `target`, which must not exist: nothing is ever written over.
bool placeNew(const QString &temporary, const QString &target, QString *error = nullptr);
// Moves the finished file `temporary` over `target` in one rename, so that `target` is at every moment
// either the old or the new whole file. A rollback journal of the old file goes first: left beside the new
// file it would be played into it.
bool replaceWith(const QString &temporary, const QString &target, QString *error = nullptr);

// Copies `source` to a temporary name in `folder`, made durable; the temporary path, or empty.
QString copyToTemporary(const QString &source, const QString &folder, QString *error = nullptr);

enum class Write { New, Replace };
// Writes a snapshot of `db` ("VACUUM INTO ?", the path bound) to a temporary name beside `target`, checks
// it, and moves it to `target`: with Write::New to a target that must be free, with Write::Replace over
// it. Statements issued to `db` before run first. The result is `target`; a failure leaves `target` as it
// was and no temporary file behind.
QFuture<QString> writeSnapshot(const std::shared_ptr<AppDatabase> &db, const QString &target, Write mode);

// For fault tests: called on the database's worker after each step of writeSnapshot ("written", "synced",
// "checked"), with the temporary file; a throw stops the write at that step. nullptr removes it.
void setSnapshotStepHook(std::function<void(const char *step, const QString &temporary)> hook);

// The data-source files of a folder, by file name: the default file and every "*.db" file.
QStringList listInFolder(const QString &folder);

} // namespace DataSourceFiles

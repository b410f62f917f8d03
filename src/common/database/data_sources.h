#pragma once

// The list of data sources and every operation on their files: the first creation, selecting and
// switching, renaming, deleting, taking a file in and writing an export. The list ("dateSourceListKey",
// maps of "name" and "path") and the selected name ("selectedDateSourceKey") live in YdCache; the open
// file is DatabaseManager's. Nothing here deletes or writes over a file of another data source, and a
// failed step leaves every file as it was.

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "common/database/data_source_files.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"

struct DataSourceEntry
{
    QString name;
    QString path;
    // The stored map, so that whatever else an entry holds is written back unchanged.
    QVariantMap stored;

    bool operator==(const DataSourceEntry &other) const { return name == other.name && path == other.path; }
};

// A switch refused: the file is there but holds no database of this app (text, empty, cut short, foreign),
// cannot be opened or is locked by another program; check() tells which.
class NotADataSourceFile : public DatabaseError
{
public:
    NotADataSourceFile(const QString &message, DataSourceFiles::Check check)
        : DatabaseError(message)
        , m_check(check)
    {
    }
    DataSourceFiles::Check check() const { return m_check; }

private:
    DataSourceFiles::Check m_check;
};

class DataSources : public QObject
{
    Q_OBJECT

public:
    explicit DataSources(DatabaseManager *manager, QObject *parent = nullptr);

    static QList<DataSourceEntry> entries();
    static void storeEntries(const QList<DataSourceEntry> &entries);
    // "" when none is selected.
    static QString selectedName();
    static void storeSelectedName(const QString &name);
    // The index of the first entry of `name`, or -1.
    static int indexOf(const QList<DataSourceEntry> &entries, const QString &name);

    DatabaseManager *manager() const { return m_manager; }

    // Writes the open database to a free file "pelomar_" + name + ".db" of the documents folder (another
    // file of that name, of a name made safe to the same file, or of a name differing only in case is left
    // alone and the new file gets a "_1" ...), puts the entry at the front of the list (keeping the entries
    // there were), selects it and switches to the new file, so that everything written from then on lands
    // in it. The result is the new file.
    QFuture<QString> createFirst(const QString &name);

    // The page's snapshot: writes the open database to "pelomar_" + name + ".db" in the documents folder,
    // unless that is the open file, a file that an entry of the list points at or one an entry pointed at
    // before it was replaced. The result is the file written, or empty when there was nothing to do.
    QFuture<QString> openingSnapshot(const QString &name);

    // Whether the app may open `path` as a data source: the open file, a file that is not there yet (a new
    // database), or a database of this app (DataSourceFiles::checkForOpening). `why` gets the reason otherwise,
    // `check` what the check found.
    bool opensAsDataSource(const QString &path, QString *why = nullptr, DataSourceFiles::Check *check = nullptr) const;
    // Switches to `path` and then fires "eventBusDbChanged". A file that is not a database of this app is
    // refused with NotADataSourceFile, and the open database stays.
    QFuture<void> switchTo(const QString &path);
    // Selects `name` and switches to the first entry of that name (the one start-up opens); a refused file
    // leaves the selection as it was.
    QFuture<void> select(const QString &name);

    // Renames the entry at `index` in place (its file keeps its name), the selection moving with it.
    bool rename(int index, const QString &newName);

    enum class Removal {
        Removed,         // the entries are gone and so is the file
        RemovedKeptFile, // the entries are gone; the file stays (missing, outside the documents folder, or
                         // the file of another entry)
        RefusedSelected, // the selected data source
        RefusedOpen,     // the open file, or one a switch is under way to
        NoEntry,
    };
    // Removes every entry of the name of the entry at `index`, then deletes that entry's file.
    Removal remove(int index);

    enum class ImportError { None, NotDb, Missing, Empty, NotSqlite, Unreadable, Foreign, NoAccess, Locked, CopyFailed };
    struct Imported
    {
        ImportError error = ImportError::None;
        QString path;   // the copy in the documents folder
        QString name;   // the entry's name from the file name
        QString detail; // for the log
    };
    // The entry name of a file: its name without extension, the first "pelomar_" taken out.
    static QString nameFromFileName(const QString &fileName);
    // Checks `source` and copies it into the documents folder under its own file name, or a free one when
    // that is taken (never over a file); the copy is checked again before it gets its name.
    static QFuture<Imported> importCopy(const QString &source);

    enum class Saved { Added, Replaced, SameName };
    // Adds {name, path} to the front of `entries` (isReplace: points the first entry of `name` at `path`,
    // and its earlier file joins replacedFiles()); SameName, and no change, when an entry of `name` exists.
    static Saved saveEntry(QList<DataSourceEntry> &entries, const QString &name, const QString &path, bool isReplace);
    // The files entries pointed at before they were replaced: no snapshot or export writes over them.
    static QStringList replacedFiles();

    // What start-up offers in place of a file it did not open (`refused`, the selected entry's or the default
    // file): the first entry of each name other than the selected one whose file opens or is not there yet,
    // in list order, then the default file as an entry without a name, unless it is the refused file or
    // holds no database of this app.
    static QList<DataSourceEntry> choicesInsteadOf(const QString &refused);

    // Writes the open database to "pelomar_" + name + ".db" in the downloads folder (the documents folder
    // when there is none), replacing an older export there but never the open file or a file an entry
    // points at. The result is the file written.
    QFuture<QString> exportTo(const QString &name);
    // The folder an export goes to.
    static QString exportFolder();

private:
    static QStringList takenPaths(const QList<DataSourceEntry> &entries);
    // Whether `path` is an entry's file or one an entry pointed at before it was replaced.
    static bool holdsEntryData(const QList<DataSourceEntry> &entries, const QString &path);

    QPointer<DatabaseManager> m_manager;
};

#pragma once

#include "common/database/data_source_files.h"

#include <QFuture>
#include <QLatin1String>
#include <QObject>
#include <QPromise>
#include <QString>

#include <deque>
#include <memory>

class AppDatabase;

// Owns the one open AppDatabase (the open data source) and the path of its file. Start-up runs init()
// and registers the manager for the whole run; controllers take the database through db().
//
// The database is handed out shared: a controller that kept the database of a data source that has since
// been switched away from holds a closed database, whose statements fail, never a dangling one.
class DatabaseManager : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1String defaultDbFileName{"stock_database.sqlite"};

    explicit DatabaseManager(QObject *parent = nullptr);
    ~DatabaseManager() override;

    // Creates the AppDatabase of the selected data source, or of the default file in the documents folder
    // when none is selected. No file is touched before the first statement. When the key-value box that
    // holds the selection could not be read, which file was chosen is not known; when that file is there
    // but is no database of this app (text, cut short, foreign; empty, unless it is the default file with
    // nothing selected), opening it would show an empty list and write this app's tables into it. Either
    // way no database is made, the file is left as it is, and needsChoice() tells that the user picks one
    // (openChosen). A file locked by another program or one that cannot be read now is opened as before:
    // its reads fail until it is free.
    void init();

    // Whether no database is open because the selection could not be read or its file was refused.
    bool needsChoice() const { return !m_db && (m_selectionUnknown || !m_refusedPath.isEmpty()); }
    // The file init() did not open, and why; empty when none was refused.
    QString refusedPath() const { return m_refusedPath; }
    DataSourceFiles::Check refusedCheck() const { return m_refusedCheck; }
    // Opens the file the user picked while needsChoice(); false when a database is open already.
    bool openChosen(const QString &path);
    // The data-source files of `folder`: the default file and the files ending in ".db" that are SQLite
    // databases (by their header), by name.
    static QStringList dataSourceFiles(const QString &folder);

    // The path of the selected data source from the cache, or empty when there is none.
    QString loadLocalDbPath() const;

    // The open database. Throws DatabaseError "Database not initialized" before init().
    std::shared_ptr<AppDatabase> db() const;
    // The full path of the open database file; empty before init().
    QString path() const { return m_path; }

    // Closes the open database and waits for the close, then opens `path` (a missing file becomes a new
    // database at the first statement), forgets the side records of the old file's rows and emits
    // databaseChanged. Switches run one after another in the order asked for. When the close fails, the
    // future fails and the old database and path stay.
    QFuture<void> switchDatabase(const QString &path);

    // The shut-down path: no switch starts any more (those asked for fail), and this waits until the open
    // database has run everything issued to it and closed its file. A failed close leaves a diagnostic line.
    void closeForShutDown();
    bool isShutDown() const { return m_shutDown; }

    // Whether `path` names the open database file, however it is spelled (relative, "..", links).
    bool isOpenFile(const QString &path) const;
    // Whether `path` is the open file or the file of a switch asked for and not yet done.
    bool isInUse(const QString &path) const;

    // The file name of a data source: "pelomar_" + name + ".db", the name made safe by
    // DataSourceFiles::safeName.
    static QString dataSourceFileName(const QString &name);
    // That file in the documents folder.
    static QString dataSourcePath(const QString &name);

Q_SIGNALS:
    // Another database was opened (after db() and path() changed).
    void databaseChanged();

private:
    struct PendingSwitch
    {
        QString path;
        QPromise<void> promise;
    };

    QString _defaultDbPath() const;
    void startNextSwitch();

    std::shared_ptr<AppDatabase> m_db;
    QString m_path;
    std::deque<PendingSwitch> m_switches;
    bool m_switching = false;
    bool m_shutDown = false;
    bool m_selectionUnknown = false;
    QString m_refusedPath;
    DataSourceFiles::Check m_refusedCheck = DataSourceFiles::Check::Ok;
};

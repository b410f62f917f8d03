#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

// One folder of the file dialog: its sub-folders first, then its files, each group by name without case;
// hidden entries left out, and files that match none of the name filters when there are any. Walks up, into a sub-folder or to a typed path, and decides what the dialog's
// path field means when it is confirmed (enter a folder, pick a file, or refuse with a message key).
class FolderBrowser : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    // Open: an existing file is picked. Save: a file to write in an existing folder.
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    // Wildcard patterns ("*.png"), without case, that the files shown must match; empty: every file.
    // Folders are always shown; a typed path is not held to them.
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    // Open mode: a typed or picked file that matches none of the name filters is refused ("errorFile").
    Q_PROPERTY(bool onlyFiltered READ onlyFiltered WRITE setOnlyFiltered NOTIFY onlyFilteredChanged)
    // The folders from the top down to the current one: maps with "name" and "path".
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY folderChanged)
    // Home, documents and downloads (those that exist): maps with "key" (translation key) and "path".
    Q_PROPERTY(QVariantList places READ places CONSTANT)
    // The message key when the folder cannot be listed, else empty.
    Q_PROPERTY(QString error READ error NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)

public:
    enum class Mode { Open, Save };
    Q_ENUM(Mode)
    enum Role { NameRole = Qt::UserRole + 1, PathRole, IsFolderRole, DetailRole };

    explicit FolderBrowser(QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    // Lists `path` (made absolute and clean); a folder that does not exist lists nothing and sets the error.
    void setFolder(const QString &path);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);
    bool onlyFiltered() const { return m_onlyFiltered; }
    void setOnlyFiltered(bool only);
    QVariantList crumbs() const;
    QVariantList places() const;
    QString error() const { return m_error; }
    bool canGoUp() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry at `row` (empty and false outside the list).
    Q_INVOKABLE QString pathAt(int row) const;
    Q_INVOKABLE bool isFolderAt(int row) const;

    // Lists the folder again (files may have come or gone).
    Q_INVOKABLE void reload();

    // What confirming `text` (a path, absolute, "~/…" or relative to the folder) does: a map with
    // "action" ("enter", "pick", "replace" — Save mode over an existing file, to be asked first — or
    // "refuse"), "path" (the absolute path) and, on refusal or replace, "message" (a key). Save mode
    // refuses the files the app itself keeps (GuardedFiles).
    Q_INVOKABLE QVariant confirm(const QString &text) const;
    // Lists the folder `path` names and answers what the path field then holds: the folder, and in Save
    // mode the file name `typed` (the field's text before) ends with, else the name kept from before.
    Q_INVOKABLE QString enterFolder(const QString &path, const QString &typed);
    // The absolute, clean path that `text` names.
    Q_INVOKABLE QString resolve(const QString &text) const;

Q_SIGNALS:
    void folderChanged();
    void modeChanged();
    void nameFiltersChanged();
    void onlyFilteredChanged();

private:
    struct Entry
    {
        QString name;
        QString path;
        bool isFolder = false;
        qint64 size = 0;
        QDateTime modified;
    };

    std::vector<Entry> m_entries;
    QString m_folder;
    QString m_error;
    Mode m_mode = Mode::Open;
    QStringList m_nameFilters;
    bool m_onlyFiltered = false;
    QString m_fileName; // Save mode: the name kept while folders are entered
};

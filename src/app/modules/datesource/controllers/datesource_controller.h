#pragma once

#include "app/modules/base/base_controller.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QPromise>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcDatesource)

class RouteScope;
class Registry;
class AppDatabase;


// The entries of the data-source list for the page: name, path and whether the name is the selected one.
class DatesourceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its controller")

public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, SelectedRole };

    explicit DatesourceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QList<DataSourceEntry> &entries, const QString &selected);
    const QList<DataSourceEntry> &entries() const { return m_entries; }

private:
    QList<DataSourceEntry> m_entries;
    QString m_selected;
};

// The data-source page "/datesource": the list with its selection, renaming and deleting, taking a file in
// (picked by the user or handed over by a second start or a link) and exporting a copy.
class DatesourceController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectedNameChanged)
    Q_PROPERTY(QString nameField READ nameField WRITE setNameField NOTIFY nameFieldChanged)
    Q_PROPERTY(QString importMode READ importMode NOTIFY importModeChanged)
    Q_PROPERTY(DatesourceListModel *entries READ entries CONSTANT)
    Q_PROPERTY(QString lastFile READ lastFile NOTIFY lastFileChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int maxNameLength = 10;
    static constexpr int handOverDelayMs = 1000;

    // The translation key telling why a file is not opened or taken in: one that cannot be opened (its
    // permissions), one another program holds locked, or one that is no database of this app. `Switch`
    // adds that the open data source stays, `Import` that nothing was taken in; `Reason` is the bare reason.
    enum class Refused { Switch, Import, Reason };
    static QString refusalKey(DataSourceFiles::Check check, Refused when);

    // Asks for one file to take in; calls back with its path, or empty when none was picked.
    using FilePicker = std::function<void(std::function<void(const QString &)>)>;
    // Shows a written export in the desktop's file manager.
    using Reveal = std::function<void(const QString &path)>;

    DatesourceController(DatabaseManager *manager, QVariant argument, QObject *parent = nullptr);
    DatesourceController(RouteScope &scope, QObject *parent = nullptr);
    // A same-name question still open is answered as "quxiao".
    ~DatesourceController() override;

    QString selectedName() const { return m_selectedName; }
    QString nameField() const { return m_nameField; }
    void setNameField(const QString &text);
    QString importMode() const { return m_importMode; }
    DatesourceListModel *entries() { return &m_model; }
    QString lastFile() const { return m_lastFile; }
    bool busy() const { return m_busy > 0; }

    // "Database not initialized" when none is open.
    std::shared_ptr<AppDatabase> db() const;

    // Opening the page: the list, the selection, the snapshot, and a second later the handed-over file.
    Q_INVOKABLE void onReady();
    void loadDateSourceList();
    void loadSelDateSource();
    QFuture<QString> currentLocalBackup();
    QFuture<void> dealHasOtherAppInputDb();

    Q_INVOKABLE void clickSelectedDateSource(const QString &name);
    QFuture<void> selDateSource();
    QFuture<void> setDbDateSource(const QString &path);

    // Asks first; "queding" runs deleteEntry.
    Q_INVOKABLE void clickCellDelete(int index);
    void deleteEntry(int index);
    Q_INVOKABLE void showEditDialog(int index);
    // The rename dialog's "queding": false (the dialog stays) when the text is empty.
    Q_INVOKABLE bool confirmRename(int index, const QString &text);

    Q_INVOKABLE void clickImportMode(const QString &mode);
    Q_INVOKABLE void inputBackup();
    // Takes `source` in: checks, copies and saves its entry; in mode "doInputSel" selects and opens it.
    QFuture<void> importFile(const QString &source);
    // Saves the entry of the last file; asks when the name is taken. The result is the name saved, or
    // empty when nothing was ("quxiao", which also removes the copy just made).
    QFuture<QString> saveToDateSourceList(const QString &name, bool isReplace = false);

    Q_INVOKABLE void clickExport();
    QFuture<void> createBackup();
    QFuture<void> exportBackupForWindows();

    // Seams for tests: the file dialog and the file manager.
    void setFilePicker(FilePicker picker) { m_filePicker = std::move(picker); }
    void setReveal(Reveal reveal) { m_reveal = std::move(reveal); }

Q_SIGNALS:
    void selectedNameChanged();
    void nameFieldChanged();
    void importModeChanged();
    void lastFileChanged();
    void busyChanged();
    void hideKeyboardRequested();

private:
    void setSelected(const QString &name);
    void setLastFile(const QString &path);
    void refresh();
    void beginBusy();
    void endBusy();
    void saveInto(const QString &name, bool isReplace, std::shared_ptr<QPromise<QString>> done);
    void dropUnusedCopy(const QString &path);
    // Whether the selected entry now names `copy` while another file is open (its entry was replaced).
    bool selectedEntryLeftOpenFile(const QString &copy) const;

    QPointer<DatabaseManager> m_manager;
    DataSources m_sources;
    QVariant m_argument;
    DatesourceListModel m_model;
    QString m_selectedName;
    QString m_nameField;
    QString m_importMode = QStringLiteral("doInputSel");
    QString m_lastFile;
    int m_busy = 0;
    // While the same-name question is open: its "quxiao".
    std::function<void()> m_sameNameCancel;
    FilePicker m_filePicker;
    Reveal m_reveal;
};

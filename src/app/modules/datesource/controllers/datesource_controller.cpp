#include "app/modules/datesource/controllers/datesource_controller.h"
#include "utils/future_utils.h"

#include "app/modules/datesource/controllers/name_input_request.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/data_source_files.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"
#include "common/langs/langs.h"
#include "utils/file_manager_reveal.h"
#include "utils/file_pick_dialog.h"
#include "utils/yd_hud.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <utility>

Q_LOGGING_CATEGORY(lcDatesource, "pelomar.datesource")

namespace {

const QString modeSelect = QStringLiteral("doInputSel");
const QString modeOnly = QStringLiteral("doInput");

QString toastText(const QString &key)
{
    return Langs::text(key);
}

// A file that is no database of this app, cannot be opened or is locked is named as such; a wrong name or a
// failed copy is a file error.
QString importErrorKey(DataSources::ImportError error)
{
    using Refused = DatesourceController::Refused;
    switch (error) {
    case DataSources::ImportError::Empty:
    case DataSources::ImportError::NotSqlite:
    case DataSources::ImportError::Unreadable:
    case DataSources::ImportError::Foreign:
        return DatesourceController::refusalKey(DataSourceFiles::Check::Foreign, Refused::Import);
    case DataSources::ImportError::NoAccess:
        return DatesourceController::refusalKey(DataSourceFiles::Check::NoAccess, Refused::Import);
    case DataSources::ImportError::Locked:
        return DatesourceController::refusalKey(DataSourceFiles::Check::Locked, Refused::Import);
    default:
        return QStringLiteral("errorFile");
    }
}

} // namespace

QString DatesourceController::refusalKey(DataSourceFiles::Check check, Refused when)
{
    switch (check) {
    case DataSourceFiles::Check::NoAccess:
        return QStringLiteral("wenjianwufadakai");
    case DataSourceFiles::Check::Locked:
        return QStringLiteral("wenjianzhengbeizhanyong");
    default:
        break;
    }
    switch (when) {
    case Refused::Switch:
        return QStringLiteral("shujuyuanbushishujuku");
    case Refused::Import:
        return QStringLiteral("wenjianbushishujuku");
    case Refused::Reason:
        break;
    }
    return QStringLiteral("wenjianbushibenyingyongshujuku");
}

DatesourceListModel::DatesourceListModel(QObject *parent) : QAbstractListModel(parent) {}

int DatesourceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DatesourceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DataSourceEntry &e = m_entries.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return e.name;
    case PathRole:
        return e.path;
    case SelectedRole:
        return !m_selected.isEmpty() && e.name == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> DatesourceListModel::roleNames() const
{
    return {{NameRole, "name"}, {PathRole, "path"}, {SelectedRole, "selected"}};
}

void DatesourceListModel::setEntries(const QList<DataSourceEntry> &entries, const QString &selected)
{
    beginResetModel();
    m_entries = entries;
    m_selected = selected;
    endResetModel();
}

DatesourceController::DatesourceController(DatabaseManager *manager, QVariant argument, QObject *parent)
    : BaseController(parent)
    , m_manager(manager)
    , m_sources(manager, this)
    , m_argument(std::move(argument))
{
    // The file to take in, by its path (the folder exports go to comes first).
    m_filePicker = [this](std::function<void(const QString &)> done) {
        FilePickDialog::pick(FilePickDialog::Mode::Open, Langs::text(u"daoru"), DataSources::exportFolder(),
                             std::move(done), this, {QStringLiteral("*.db")}, true);
    };
    m_reveal = [](const QString &path) { FileManagerReveal::show(path); };
}

DatesourceController::DatesourceController(RouteScope &scope, QObject *parent)
    : DatesourceController(scope.registry().find<DatabaseManager>(), scope.argument(), parent)
{
}

DatesourceController::~DatesourceController()
{
    // Leaving the page with the question open: the copy goes and the waiting import finishes.
    if (auto cancel = std::exchange(m_sameNameCancel, nullptr))
        cancel();
}

std::shared_ptr<AppDatabase> DatesourceController::db() const
{
    if (!m_manager)
        throw DatabaseError(QStringLiteral("Database not initialized"));
    return m_manager->db();
}

void DatesourceController::setNameField(const QString &text)
{
    if (text == m_nameField)
        return;
    m_nameField = text;
    Q_EMIT nameFieldChanged();
}

void DatesourceController::setSelected(const QString &name)
{
    if (name != m_selectedName) {
        m_selectedName = name;
        Q_EMIT selectedNameChanged();
    }
    refresh();
}

void DatesourceController::setLastFile(const QString &path)
{
    if (path == m_lastFile)
        return;
    m_lastFile = path;
    Q_EMIT lastFileChanged();
}

void DatesourceController::refresh()
{
    m_model.setEntries(DataSources::entries(), m_selectedName);
}

void DatesourceController::beginBusy()
{
    if (m_busy++ == 0)
        Q_EMIT busyChanged();
}

void DatesourceController::endBusy()
{
    if (--m_busy == 0)
        Q_EMIT busyChanged();
}

void DatesourceController::onReady()
{
    loadDateSourceList();
    loadSelDateSource();
    FutureUtils::logFailure(currentLocalBackup(), this, lcDatesource(), "the opening snapshot");
    if (m_argument.isValid() && !m_argument.toString().isEmpty())
        QTimer::singleShot(handOverDelayMs, this, [this] { dealHasOtherAppInputDb(); });
}

void DatesourceController::loadDateSourceList()
{
    const QList<DataSourceEntry> list = DataSources::entries();
    QStringList lines;
    for (const DataSourceEntry &e : list)
        lines.append(e.name + QLatin1Char('=') + e.path);
    std::printf("data sources: [%s]\n", qUtf8Printable(lines.join(QStringLiteral(", "))));
    std::fflush(stdout);
    refresh();
}

void DatesourceController::loadSelDateSource()
{
    const QString selected = DataSources::selectedName();
    setSelected(selected);
    if (!selected.isEmpty())
        setNameField(selected);
}

QFuture<QString> DatesourceController::currentLocalBackup()
{
    if (m_nameField.isEmpty())
        return QtFuture::makeReadyFuture(QString());
    return m_sources.openingSnapshot(m_nameField);
}

QFuture<void> DatesourceController::dealHasOtherAppInputDb()
{
    const QUrl link(m_argument.toString());
    const QString path = link.isLocalFile() ? link.toLocalFile() : link.path();
    const QString last = QFileInfo(path).fileName();
    if (!last.endsWith(QLatin1String(".db")) || !last.contains(QLatin1String("pelomar_"))) {
        YdHud::showToast(toastText(QStringLiteral("errorwjmbhsn")));
        return QtFuture::makeReadyFuture();
    }
    if (m_importMode != modeOnly) {
        m_importMode = modeOnly;
        Q_EMIT importModeChanged();
    }
    return importFile(path);
}

void DatesourceController::clickSelectedDateSource(const QString &name)
{
    if (name.isEmpty() || name == m_selectedName)
        return;
    // A file that is no database of this app is refused before anything changes: the open data source and
    // the selection stay (opened, it would show as an empty list).
    const QList<DataSourceEntry> list = DataSources::entries();
    const int index = DataSources::indexOf(list, name);
    DataSourceFiles::Check check = DataSourceFiles::Check::Ok;
    if (QString why; index >= 0 && !m_sources.opensAsDataSource(list.at(index).path, &why, &check)) {
        qCWarning(lcDatesource) << "not switching to" << name << ":" << why;
        YdHud::showToast(toastText(refusalKey(check, Refused::Switch)));
        return;
    }
    DataSources::storeSelectedName(name);
    setSelected(name);
    setNameField(name);
    FutureUtils::logFailure(selDateSource(), this, lcDatesource(), "switching the data source");
}

QFuture<void> DatesourceController::selDateSource()
{
    const QList<DataSourceEntry> list = DataSources::entries();
    const int index = DataSources::indexOf(list, m_selectedName);
    if (index < 0)
        return QtFuture::makeReadyFuture();
    // The first entry of the name, the one a start opens.
    return setDbDateSource(list.at(index).path);
}

QFuture<void> DatesourceController::setDbDateSource(const QString &path)
{
    beginBusy();
    const QString name = m_selectedName;
    return FutureUtils::then(m_sources.switchTo(path), this,
                             [this, name](QFuture<void> done) {
                                 endBusy();
                                 try {
                                     done.waitForFinished();
                                 } catch (const NotADataSourceFile &e) {
                                     qCWarning(lcDatesource) << "switching the data source refused:" << e.message();
                                     YdHud::showToast(toastText(refusalKey(e.check(), Refused::Switch)));
                                     return;
                                 } catch (const std::exception &e) {
                                     qCWarning(lcDatesource) << "switching the data source failed:" << e.what();
                                     YdHud::showToast(toastText(QStringLiteral("fails")));
                                     return;
                                 }
                                 YdHud::showToast(toastText(QStringLiteral("qiehuanshujuzhong")) + name
                                                  + toastText(QStringLiteral("success")));
                             });
}

void DatesourceController::clickCellDelete(int index)
{
    const QList<DataSourceEntry> &list = m_model.entries();
    if (index < 0 || index >= list.size())
        return;
    const DataSourceEntry entry = list.at(index);
    if (entry.name == m_selectedName) {
        YdHud::showToast(toastText(QStringLiteral("danqianxuanzhongsjybnsc")));
        return;
    }
    YdHud::showConfirmDialog(
        this, entry.name,
        [this, entry] {
            // The list may have changed while the question was open.
            const int now = m_model.entries().indexOf(entry);
            if (now >= 0)
                deleteEntry(now);
        },
        toastText(QStringLiteral("querenshanchu")), toastText(QStringLiteral("quxiao")),
        toastText(QStringLiteral("queding")));
}

void DatesourceController::deleteEntry(int index)
{
    switch (m_sources.remove(index)) {
    case DataSources::Removal::Removed:
        YdHud::showToast(toastText(QStringLiteral("delete")) + toastText(QStringLiteral("success")));
        break;
    case DataSources::Removal::RemovedKeptFile:
        break;
    case DataSources::Removal::RefusedSelected:
    case DataSources::Removal::RefusedOpen:
        YdHud::showToast(toastText(QStringLiteral("danqianxuanzhongsjybnsc")));
        break;
    case DataSources::Removal::NoEntry:
        break;
    }
    refresh();
}

void DatesourceController::showEditDialog(int index)
{
    const QList<DataSourceEntry> &list = m_model.entries();
    if (index < 0 || index >= list.size())
        return;
    const DataSourceEntry entry = list.at(index);
    NameInputRequest::show(this, toastText(QStringLiteral("gengaimingzi")), entry.name, maxNameLength,
                           [this, entry](const QString &text) {
                               const int now = m_model.entries().indexOf(entry);
                               return now < 0 || confirmRename(now, text);
                           });
}

bool DatesourceController::confirmRename(int index, const QString &text)
{
    if (text.isEmpty()) {
        YdHud::showToast(toastText(QStringLiteral("qingshuru")));
        return false;
    }
    Q_EMIT hideKeyboardRequested();
    const QList<DataSourceEntry> list = DataSources::entries();
    if (index < 0 || index >= list.size())
        return true;
    const bool wasSelected = list.at(index).name == m_selectedName;
    if (m_sources.rename(index, text) && wasSelected) {
        setNameField(text);
        setSelected(text);
        return true;
    }
    refresh();
    return true;
}

void DatesourceController::clickImportMode(const QString &mode)
{
    if ((mode != modeSelect && mode != modeOnly) || mode == m_importMode)
        return;
    m_importMode = mode;
    Q_EMIT importModeChanged();
}

void DatesourceController::inputBackup()
{
    m_filePicker([self = QPointer(this)](const QString &path) {
        if (!self || path.isEmpty())
            return;
        self->importFile(path);
    });
}

QFuture<void> DatesourceController::importFile(const QString &source)
{
    if (!QFileInfo(source).fileName().endsWith(QLatin1String(".db"))) {
        YdHud::showToast(toastText(QStringLiteral("errorFile")));
        return QtFuture::makeReadyFuture();
    }
    beginBusy();
    const bool select = m_importMode == modeSelect;
    return FutureUtils::then(DataSources::importCopy(source), this,
                             [this, select](const DataSources::Imported &imported) {
                                 endBusy();
                                 if (imported.error != DataSources::ImportError::None) {
                                     qCWarning(lcDatesource) << "the file is not taken in:" << imported.detail;
                                     YdHud::showToast(toastText(importErrorKey(imported.error)));
                                     return QtFuture::makeReadyFuture();
                                 }
                                 setLastFile(imported.path);
                                 const QString copy = imported.path;
                                 return FutureUtils::then(saveToDateSourceList(imported.name), this,
                                                          [this, select, copy](const QString &saved) {
                                                              if (saved.isEmpty())
                                                                  return QtFuture::makeReadyFuture();
                                                              // The open data source's entry replaced by the
                                                              // copy: the app goes on in the copy at once, or
                                                              // its writes would land in a file no entry names.
                                                              if (!select && !selectedEntryLeftOpenFile(copy)) {
                                                                  YdHud::showToast(toastText(QStringLiteral("success")));
                                                                  return QtFuture::makeReadyFuture();
                                                              }
                                                              return setDbDateSource(copy);
                                                          })
                                     .unwrap();
                             })
        .unwrap();
}

QFuture<QString> DatesourceController::saveToDateSourceList(const QString &name, bool isReplace)
{
    auto done = std::make_shared<QPromise<QString>>();
    done->start();
    QFuture<QString> future = done->future();
    saveInto(name, isReplace, done);
    return future;
}

void DatesourceController::saveInto(const QString &name, bool isReplace, std::shared_ptr<QPromise<QString>> done)
{
    auto finish = [done](const QString &saved) {
        done->addResult(saved);
        done->finish();
    };
    if (m_lastFile.isEmpty() || !QFileInfo::exists(m_lastFile) || name.isEmpty()) {
        YdHud::showToast(toastText(QStringLiteral("noData")));
        finish(QString());
        return;
    }
    QList<DataSourceEntry> list = DataSources::entries();
    if (DataSources::saveEntry(list, name, m_lastFile, isReplace) == DataSources::Saved::SameName) {
        const QString copy = m_lastFile;
        m_sameNameCancel = [this, copy, finish] {
            dropUnusedCopy(copy);
            finish(QString());
        };
        // Escape and a tap beside the question count as "quxiao", as the button does.
        const auto cancel = [this] {
            if (auto run = std::exchange(m_sameNameCancel, nullptr))
                run();
        };
        YdHud::showThreeBtnDialog(
            this, toastText(QStringLiteral("quxiao")), cancel,
            [this, name, done] {
                m_sameNameCancel = nullptr;
                saveInto(name, true, done);
            },
            [this, name, done] {
                m_sameNameCancel = nullptr;
                saveInto(name + QLatin1Char('1'), false, done);
            },
            toastText(QStringLiteral("tihuan")), toastText(QStringLiteral("xinzen")),
            toastText(QStringLiteral("tongming")), cancel);
        return;
    }
    DataSources::storeEntries(list);
    if (m_importMode == modeSelect) {
        DataSources::storeSelectedName(name);
        setNameField(name);
        setSelected(name);
    } else {
        refresh();
    }
    finish(name);
}

bool DatesourceController::selectedEntryLeftOpenFile(const QString &copy) const
{
    const QList<DataSourceEntry> list = DataSources::entries();
    const int index = DataSources::indexOf(list, m_selectedName);
    return index >= 0 && DataSourceFiles::sameFile(list.at(index).path, copy) && m_manager
           && !m_manager->isInUse(copy);
}

void DatesourceController::dropUnusedCopy(const QString &path)
{
    // Only the copy this import made, and only while nothing points at it.
    if (path.isEmpty() || (m_manager && m_manager->isInUse(path)))
        return;
    for (const DataSourceEntry &e : DataSources::entries()) {
        if (DataSourceFiles::sameFile(e.path, path))
            return;
    }
    if (!QFile::remove(path))
        qCWarning(lcDatesource) << "could not remove the copy" << path;
    if (path == m_lastFile)
        setLastFile(QString());
}

void DatesourceController::clickExport()
{
    if (m_nameField.isEmpty()) {
        YdHud::showToast(toastText(QStringLiteral("qingshuru")) + toastText(QStringLiteral("shurumingzisouziszm")));
        return;
    }
    Q_EMIT hideKeyboardRequested();
    createBackup();
}

QFuture<void> DatesourceController::createBackup()
{
    beginBusy();
    return FutureUtils::then(m_sources.exportTo(m_nameField), this,
                             [this](QFuture<QString> done) {
                                 endBusy();
                                 const std::optional<QString> written =
                                     FutureUtils::resultOf(done, lcDatesource(), "the export");
                                 if (!written) {
                                     YdHud::showToast(toastText(QStringLiteral("fails")));
                                     return QtFuture::makeReadyFuture();
                                 }
                                 setLastFile(*written);
                                 return exportBackupForWindows();
                             })
        .unwrap();
}

QFuture<void> DatesourceController::exportBackupForWindows()
{
    if (m_lastFile.isEmpty() || !QFileInfo::exists(m_lastFile)) {
        YdHud::showToast(toastText(QStringLiteral("noFile")));
        return QtFuture::makeReadyFuture();
    }
    if (m_reveal)
        m_reveal(m_lastFile);
    YdHud::showToast(toastText(QStringLiteral("success")));
    return QtFuture::makeReadyFuture();
}

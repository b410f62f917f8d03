#include "utils/folder_browser.h"

#include "utils/app_paths.h"
#include "utils/guarded_files.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFolderBrowser, "pelomar.folderbrowser")

namespace {

QString nearestFolder(QString path)
{
    // A start folder that is not there yet (no downloads folder on a fresh home) shows its nearest parent.
    for (;;) {
        const QFileInfo info(path);
        if (info.isDir() || QDir(path).isRoot())
            return path;
        path = QDir::cleanPath(path + QStringLiteral("/.."));
    }
}

QString entryDetail(bool isFolder, qint64 size, const QDateTime &modified)
{
    const QString when = modified.isValid() ? modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    if (isFolder)
        return when;
    const QString bytes = QLocale::c().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
    return when.isEmpty() ? bytes : bytes + QStringLiteral("  ") + when;
}

} // namespace

FolderBrowser::FolderBrowser(QObject *parent) : QAbstractListModel(parent) {}

void FolderBrowser::setFolder(const QString &path)
{
    const QString wanted = nearestFolder(resolve(path));
    beginResetModel();
    m_entries.clear();
    m_folder = wanted;
    m_error.clear();
    const QFileInfo info(m_folder);
    if (!info.isDir() || !info.isReadable()) {
        m_error = QStringLiteral("wufadakaiwenjianjia");
        qCInfo(lcFolderBrowser) << "cannot list" << m_folder;
    } else {
        // AllDirs: the name filters are not applied to folders. Without CaseSensitive they match without case.
        const QFileInfoList listed = QDir(m_folder).entryInfoList(
            m_nameFilters, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot,
            QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
        m_entries.reserve(size_t(listed.size()));
        for (const QFileInfo &e : listed) {
            if (e.fileName().startsWith(QLatin1Char('.')))
                continue;
            m_entries.push_back({e.fileName(), e.absoluteFilePath(), e.isDir(), e.isDir() ? 0 : e.size(),
                                 e.lastModified()});
        }
    }
    endResetModel();
    Q_EMIT folderChanged();
}

void FolderBrowser::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void FolderBrowser::setNameFilters(const QStringList &filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    Q_EMIT nameFiltersChanged();
    if (!m_folder.isEmpty())
        reload();
}

void FolderBrowser::setOnlyFiltered(bool only)
{
    if (only == m_onlyFiltered)
        return;
    m_onlyFiltered = only;
    Q_EMIT onlyFilteredChanged();
}

QVariantList FolderBrowser::crumbs() const
{
    QVariantList out;
    QString path = m_folder;
    for (;;) {
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        out.prepend(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("path"), path}});
        if (path.isEmpty() || QDir(path).isRoot())
            break;
        path = QDir::cleanPath(path + QStringLiteral("/.."));
    }
    return out;
}

QVariantList FolderBrowser::places() const
{
    QVariantList out;
    const AppPaths &paths = AppPaths::current();
    const std::pair<const char *, QString> candidates[] = {
        {"zhumulu", QDir::homePath()}, {"wendang", paths.documents()}, {"xiazai", paths.downloads()}};
    for (const auto &[key, path] : candidates) {
        if (!path.isEmpty() && QFileInfo(path).isDir())
            out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                                   {QStringLiteral("path"), QDir::cleanPath(path)}});
    }
    return out;
}

bool FolderBrowser::canGoUp() const
{
    return !m_folder.isEmpty() && !QDir(m_folder).isRoot();
}

int FolderBrowser::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FolderBrowser::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return e.name;
    case PathRole:
        return e.path;
    case IsFolderRole:
        return e.isFolder;
    case DetailRole:
        return entryDetail(e.isFolder, e.size, e.modified);
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderBrowser::roleNames() const
{
    return {{NameRole, "name"}, {PathRole, "path"}, {IsFolderRole, "isFolder"}, {DetailRole, "detail"}};
}

QString FolderBrowser::pathAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_entries[size_t(row)].path : QString();
}

bool FolderBrowser::isFolderAt(int row) const
{
    return row >= 0 && row < rowCount() && m_entries[size_t(row)].isFolder;
}

void FolderBrowser::reload()
{
    setFolder(m_folder);
}

QString FolderBrowser::resolve(const QString &text) const
{
    QString t = text.trimmed();
    if (t == QLatin1String("~") || t.startsWith(QLatin1String("~/")))
        t = QDir::homePath() + t.mid(1);
    const QString base = m_folder.isEmpty() ? QDir::homePath() : m_folder;
    QString path = QDir::cleanPath(QDir(base).absoluteFilePath(t));
    // Above the top there is only the top.
    while (path == QLatin1String("/..") || path.startsWith(QLatin1String("/../")))
        path = path.mid(3).isEmpty() ? QStringLiteral("/") : path.mid(3);
    return path;
}

QVariant FolderBrowser::confirm(const QString &text) const
{
    const auto answer = [](const char *action, const QString &path, const char *message = nullptr) {
        QVariantMap m{{QStringLiteral("action"), QString::fromLatin1(action)}, {QStringLiteral("path"), path}};
        if (message)
            m.insert(QStringLiteral("message"), QString::fromLatin1(message));
        return QVariant(m);
    };
    if (text.trimmed().isEmpty())
        return answer("refuse", QString(), "qingshuru");
    const QString path = resolve(text);
    const QFileInfo info(path);
    if (info.isDir())
        return answer("enter", path);
    if (m_mode == Mode::Open) {
        if (!info.isFile())
            return answer("refuse", path, "wenjianbucunzai");
        // QDir::match: wildcards, without case.
        if (m_onlyFiltered && !m_nameFilters.isEmpty() && !QDir::match(m_nameFilters, info.fileName()))
            return answer("refuse", path, "errorFile");
        return answer("pick", path);
    }
    // A name typed with a slash at its end meant a folder.
    if (text.trimmed().endsWith(QLatin1Char('/')))
        return answer("refuse", path, "wenjianjiabucunzai");
    if (info.exists() && !info.isFile())
        return answer("refuse", path, "wenjianbucunzai");
    // The open database, the data-source files, the app's stores: never written over from here.
    if (GuardedFiles::covers(path)) {
        qCInfo(lcFolderBrowser) << "refused to write over" << path;
        return answer("refuse", path, "wenjianzhengzaishiyong");
    }
    // Writing over a file the user has is asked first.
    if (info.isFile())
        return answer("replace", path, "wenjianyicunzai");
    return QFileInfo(info.absolutePath()).isDir() ? answer("pick", path) : answer("refuse", path, "wenjianjiabucunzai");
}

QString FolderBrowser::enterFolder(const QString &path, const QString &typed)
{
    if (m_mode == Mode::Save) {
        // The name the field ends with, unless the field names a folder (the one being entered).
        const QString t = typed.trimmed();
        const int slash = int(t.lastIndexOf(QLatin1Char('/')));
        const QString name = slash < 0 ? t : t.mid(slash + 1);
        if (!name.isEmpty() && name != QLatin1String("~") && !QFileInfo(resolve(t)).isDir())
            m_fileName = name;
    }
    setFolder(path);
    const QString folder = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    return m_mode == Mode::Save ? folder + m_fileName : folder;
}

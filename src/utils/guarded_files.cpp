/*
 * Decides whether a path names a file that the application holds. covers() makes the path absolute
 * and clean, then hands it and its link target to coversOne(), each also with a database journal
 * suffix cut off. coversOne() compares it with the two stores through sameFile() and then asks the
 * checks, which the instance in the registry holds by key.
 */
#include "utils/guarded_files.h"

#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {

// The absolute path with its folder resolved through links, for a file that may not exist yet.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Empty when the folder does not exist; the folder is then used as it is spelled.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return QDir::cleanPath((canonicalFolder.isEmpty() ? folder : canonicalFolder) + QLatin1Char('/')
                           + info.fileName());
}

} // namespace

GuardedFiles &GuardedFiles::instance()
{
    return *Registry::global().findOrPut<GuardedFiles>([] { return new GuardedFiles; });
}

void GuardedFiles::setCheck(const QString &key, Check check)
{
    // An empty function must not stay in the map: coversOne() calls the entries untested, and
    // calling an empty one throws.
    if (check)
        m_checks[key] = std::move(check);
    else
        m_checks.erase(key);
}

bool GuardedFiles::sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // The disk's answer also sees hard links and a link in the last part of the path; on an error
    // the spelling decides below.
    if (fa.exists() && fb.exists()) {
        std::error_code error;
        const bool same = std::filesystem::equivalent(fa.filesystemAbsoluteFilePath(), fb.filesystemAbsoluteFilePath(),
                                                      error);
        if (!error)
            return same;
    }
#ifdef Q_OS_WIN
    return resolvedPath(a).compare(resolvedPath(b), Qt::CaseInsensitive) == 0;
#else
    return resolvedPath(a) == resolvedPath(b);
#endif
}

bool GuardedFiles::coversOne(const QString &path) const
{
    QStringList stores{YdCache::storePath(), SharedPreferences::storePath()};
    // The files opened earlier, should the folders have moved since.
    if (const KeyValueFile *box = YdCache::box())
        stores << box->filePath();
    if (SharedPreferences::isOpen())
        stores << SharedPreferences::getInstance()->filePath();
    for (const QString &store : std::as_const(stores)) {
        if (sameFile(store, path))
            return true;
    }
    for (const auto &[key, check] : m_checks) {
        if (check(path))
            return true;
    }
    return false;
}

bool GuardedFiles::covers(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A link to one of the files names it too.
    const QString target = QFileInfo(clean).canonicalFilePath();
    const GuardedFiles &self = instance();
    for (const QString &candidate : {clean, target}) {
        // The link target is empty for a file that does not exist yet.
        if (candidate.isEmpty())
            continue;
        if (self.coversOne(candidate))
            return true;
        // A database's journal, written beside it, belongs to it.
        for (const QLatin1String suffix : {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")}) {
            // For "/d/a.db-wal" the last four characters go, and "/d/a.db" is asked about.
            if (candidate.endsWith(suffix, Qt::CaseInsensitive)
                && self.coversOne(candidate.chopped(suffix.size())))
                return true;
        }
    }
    return false;
}

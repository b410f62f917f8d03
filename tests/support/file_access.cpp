#include "support/file_access.h"

#include <QFile>
#include <QThreadPool>

#include <sqlite3.h>
#include <sys/stat.h>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// Raises or lowers, on this thread only, the two capabilities that read past a file's mode.
bool setFileOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const quint32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective = on ? (data[0].effective | (data[0].permitted & bits)) : (data[0].effective & ~bits);
    return syscall(SYS_capset, &header, data) == 0;
}
#endif

} // namespace

NoReadAccess::NoReadAccess(const QString &path) : m_path(path)
{
    struct stat info{};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0 || ::chmod(native.constData(), 0) != 0)
        return;
    m_mode = int(info.st_mode & 07777);
#ifdef Q_OS_LINUX
    if (::geteuid() == 0)
        m_capsDropped = setFileOverride(false);
#endif
    QThreadPool::globalInstance()->waitForDone();
    QFile probe(path);
    m_valid = !probe.open(QIODevice::ReadOnly);
}

NoReadAccess::~NoReadAccess()
{
    QThreadPool::globalInstance()->waitForDone();
#ifdef Q_OS_LINUX
    if (m_capsDropped)
        setFileOverride(true);
#endif
    ::chmod(QFile::encodeName(m_path).constData(), mode_t(m_mode));
}

HeldLock::HeldLock(const QString &path, bool writing)
{
    if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
        return;
    // A rollback journal, as this app's files have: an exclusive lock there keeps readers out.
    const char *sql = writing ? "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE; CREATE TABLE held_by_another (a);"
                                "INSERT INTO held_by_another VALUES (zeroblob(8192));"
                              : "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE;";
    m_valid = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

HeldLock::~HeldLock()
{
    if (m_db) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
}

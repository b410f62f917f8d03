#include "utils/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
AppPaths &currentPaths()
{
    static AppPaths paths = AppPaths::system();
    return paths;
}
} // namespace

AppPaths AppPaths::system()
{
    AppPaths p;
    p.m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (p.m_documents.isEmpty())
        p.m_documents = QDir::homePath() + QStringLiteral("/Documents");
    p.m_temporary = QDir::tempPath();
    p.m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    p.m_settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   + QStringLiteral("/pelomar");
    if (QCoreApplication::instance())
        p.m_assets = QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets");
    return p;
}

AppPaths AppPaths::forHome(const QString &home)
{
    AppPaths p;
    p.m_documents = home + QStringLiteral("/Documents");
    p.m_temporary = home + QStringLiteral("/tmp");
    p.m_downloads = home + QStringLiteral("/Downloads");
    p.m_settings = home + QStringLiteral("/.config/pelomar");
    return p;
}

const AppPaths &AppPaths::current()
{
    return currentPaths();
}

void AppPaths::setCurrent(const AppPaths &paths)
{
    currentPaths() = paths;
}

#include "common/web/web_engine_check.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

namespace WebEngineCheck {

namespace {

QString helperName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("QtWebEngineProcess.exe");
#else
    return QStringLiteral("QtWebEngineProcess");
#endif
}

bool runnable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString helperProcess()
{
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnvironment.isEmpty()) {
        // The engine then looks nowhere else.
        candidates << fromEnvironment;
    } else {
        candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + helperName();
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath() + u'/' + helperName();
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (runnable(candidate))
            return candidate;
    }
    return {};
}

QString missingPart()
{
    if (helperProcess().isEmpty())
        return QStringLiteral("the web engine's helper process %1 is missing").arg(helperName());
    return {};
}

} // namespace WebEngineCheck

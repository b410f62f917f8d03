#include "common/styles/remix_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QQmlEngine>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcStyles, "pelomar.styles")
}

RemixIcon::RemixIcon(QObject *parent)
    : QObject(parent)
{
}

RemixIcon *RemixIcon::instance()
{
    static RemixIcon *icons = new RemixIcon;
    return icons;
}

RemixIcon *RemixIcon::create(QQmlEngine *, QJSEngine *)
{
    RemixIcon *icons = instance();
    QQmlEngine::setObjectOwnership(icons, QQmlEngine::CppOwnership);
    return icons;
}

QStringList RemixIcon::candidatePaths(const QString &assetsPath)
{
    const QString file = QStringLiteral("fonts/remixicon.ttf");
    QStringList paths;
    if (!assetsPath.isEmpty())
        paths << QDir(assetsPath).filePath(file);
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        paths << program.filePath(QStringLiteral("data/assets/") + file)
              << program.filePath(QStringLiteral("../data/assets/") + file);
    }
    return paths;
}

bool RemixIcon::load(const QString &assetsPath)
{
    if (isLoaded())
        return true;
    for (const QString &path : candidatePaths(assetsPath)) {
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            // The font calls itself "remixicon"; views name it "remix".
            QFont::insertSubstitution(QStringLiteral("remix"), families.constFirst());
            m_family = families.constFirst();
            Q_EMIT familyChanged();
            return true;
        }
    }
    qCWarning(lcStyles) << "the icon font fonts/remixicon.ttf was not found; icons show as boxes";
    return false;
}

QString RemixIcon::glyph(uint codePoint)
{
    const char32_t c = char32_t(codePoint);
    return QString::fromUcs4(&c, 1);
}

#include "app/routes/app_navigator.h"

#include <QQmlEngine>

namespace {
AppNavigator *g_instance = nullptr;
}

AppNavigator::AppNavigator(QObject *parent)
    : QObject(parent)
{
}

AppNavigator *AppNavigator::instance()
{
    if (!g_instance)
        g_instance = new AppNavigator(nullptr);
    return g_instance;
}

AppNavigator *AppNavigator::create(QQmlEngine *, QJSEngine *)
{
    AppNavigator *nav = instance();
    QQmlEngine::setObjectOwnership(nav, QQmlEngine::CppOwnership);
    return nav;
}

QUrl AppNavigator::viewUrl(const QString &route)
{
    if (route == QLatin1String("/tabs"))
        return QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/app/routes/PlaceholderPage.qml"));
    return {};
}

QString AppNavigator::currentRoute() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last();
}

bool AppNavigator::toNamed(const QString &route, const QVariant &argument)
{
    const QUrl url = viewUrl(route);
    if (url.isEmpty())
        return false;
    Q_EMIT pushRequested(url, route, argument);
    return true;
}

bool AppNavigator::offAllNamed(const QString &route, const QVariant &argument)
{
    const QUrl url = viewUrl(route);
    if (url.isEmpty())
        return false;
    Q_EMIT replaceAllRequested(url, route, argument);
    return true;
}

void AppNavigator::back()
{
    if (m_stack.size() > 1)
        Q_EMIT popRequested();
}

void AppNavigator::setStack(const QStringList &routes)
{
    const QString before = currentRoute();
    m_stack = routes;
    if (before != currentRoute())
        Q_EMIT currentRouteChanged();
}

#include "app/routes/route_scope.h"

#include <QObject>
#include <QQmlEngine>

RouteScope::RouteScope(Registry &registry, AppNavigator *navigator, QString route, QString tag,
                       QVariant argument)
    : m_registry(registry)
    , m_navigator(navigator)
    , m_route(std::move(route))
    , m_tag(std::move(tag))
    , m_argument(std::move(argument))
{
}

RouteScope::~RouteScope()
{
    retire();
    release();
}

void RouteScope::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    // The last registered first: a list controller may still reach the shell's controller while it goes.
    for (auto it = m_takers.rbegin(); it != m_takers.rend(); ++it) {
        if (auto held = (*it)(m_registry, m_tag))
            m_held.push_back(std::move(held));
    }
    m_takers.clear();
}

void RouteScope::release()
{
    // m_held is in deletion order; pop one at a time so that a destructor sees a consistent scope.
    std::vector<std::shared_ptr<void>> held;
    held.swap(m_held);
    for (auto &h : held)
        h.reset();
}

void RouteScope::markCppOwned(QObject *object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
}

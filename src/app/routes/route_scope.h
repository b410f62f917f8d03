#pragma once

#include "utils/registry.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class AppNavigator;
class QObject;

// What a binding registers for one open route. The controllers are registered under the route's tag; when
// the route closes they are taken out of the registry at once and deleted when the scope is released (after
// the page that shows them is gone), the last registered first.
class RouteScope
{
public:
    RouteScope(Registry &registry, AppNavigator *navigator, QString route, QString tag, QVariant argument);
    ~RouteScope();
    RouteScope(const RouteScope &) = delete;
    RouteScope &operator=(const RouteScope &) = delete;

    Registry &registry() const { return m_registry; }
    AppNavigator *navigator() const { return m_navigator; }
    const QString &route() const { return m_route; }
    // Empty for the first open page of a route; a further page of the same route gets a tag of its own.
    const QString &tag() const { return m_tag; }
    // What the route was opened with.
    const QVariant &argument() const { return m_argument; }
    bool isRetired() const { return m_retired; }

    template<class T>
    void lazyPut(std::function<T *()> factory)
    {
        if (m_retired || m_registry.isRegistered<T>(m_tag))
            return; // an entry of someone else is not ours to remove
        m_registry.lazyPut<T>([f = std::move(factory)]() -> T * {
            T *made = f();
            keepFromQml(made);
            return made;
        }, m_tag);
        m_takers.push_back([](Registry &r, const QString &tag) { return r.take<T>(tag); });
    }

    // The controller of this route; nullptr once the route has closed.
    template<class T>
    T *find() const
    {
        return m_retired ? nullptr : m_registry.find<T>(m_tag);
    }

    // Takes this route's controllers out of the registry; they stay alive until release() or the scope goes.
    void retire();
    // Deletes the retired controllers.
    void release();

private:
    template<class T>
    static void keepFromQml(T *made)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            markCppOwned(made);
    }
    static void markCppOwned(QObject *object);

    Registry &m_registry;
    AppNavigator *m_navigator;
    QString m_route;
    QString m_tag;
    QVariant m_argument;
    bool m_retired = false;
    std::vector<std::function<std::shared_ptr<void>(Registry &, const QString &)>> m_takers;
    std::vector<std::shared_ptr<void>> m_held;
};

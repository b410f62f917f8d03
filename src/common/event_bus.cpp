#include "common/event_bus.h"

#include <QObject>

#include <algorithm>

EventBus &EventBus::instance()
{
    static EventBus bus;
    return bus;
}

void EventBus::prune(QList<Listener> &list)
{
    list.removeIf([](const Listener &l) { return !l.alive(); });
}

void EventBus::on(const QString &event, QObject *owner, Callback callback)
{
    if (!callback)
        return;
    QList<Listener> &list = m_listeners[event];
    prune(list);
    list.append(Listener{owner, owner != nullptr, std::move(callback)});
}

void EventBus::fire(const QString &event)
{
    const auto it = m_listeners.find(event);
    if (it == m_listeners.end())
        return;
    prune(it->second);
    // A copy: callbacks may register, fire or destroy owners while we walk.
    const QList<Listener> list = it->second;
    const QString empty;
    for (auto l = list.crbegin(); l != list.crend(); ++l) {
        if (l->alive())
            l->callback(empty);
    }
}

int EventBus::listenerCount(const QString &event) const
{
    const auto it = m_listeners.find(event);
    if (it == m_listeners.end())
        return 0;
    return int(std::count_if(it->second.cbegin(), it->second.cend(), [](const Listener &l) { return l.alive(); }));
}

void EventBus::clear()
{
    m_listeners.clear();
}

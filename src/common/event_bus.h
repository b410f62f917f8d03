#pragma once

#include <QLatin1String>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QObject;

// The events of the app.
namespace EventNames {
// The open database file was switched: lists take the database again and reload.
inline constexpr QLatin1String eventBusDbChanged{"eventBusDbChanged"};
// A saying was chosen or edited.
inline constexpr QLatin1String eventBusFamous{"eventBusFamous"};
} // namespace EventNames

// A named-event bus: `on` appends a callback to an event's list, `fire` calls the event's callbacks from
// the last registered to the first, each with an empty text. Every callback belongs to an owner (its
// controller) and ends with it: a callback whose owner is gone is never called and is dropped.
class EventBus
{
public:
    using Callback = std::function<void(const QString &)>;

    EventBus() = default;
    EventBus(const EventBus &) = delete;
    EventBus &operator=(const EventBus &) = delete;

    // The bus of the whole run.
    static EventBus &instance();

    // `owner` nullptr: the callback lasts for the whole run.
    void on(const QString &event, QObject *owner, Callback callback);
    // Calls the callbacks of `event` in reverse order of registration; nothing when none is registered.
    // A callback registered during the call is not called by it; one whose owner a callback destroys is
    // not called after it.
    void fire(const QString &event);

    // Callbacks of `event` whose owner is alive.
    int listenerCount(const QString &event) const;
    void clear();

private:
    struct Listener
    {
        QPointer<QObject> owner;
        bool owned = false;
        Callback callback;
        bool alive() const { return !owned || owner; }
    };
    void prune(QList<Listener> &list);

    std::map<QString, QList<Listener>> m_listeners;
};

inline EventBus &eventBus()
{
    return EventBus::instance();
}

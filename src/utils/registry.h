#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

// The registry of services (for the whole run) and controllers (for the life of their route).
// Entries are keyed by type and an optional tag; a registry owns what is put into it.
//
// Registering a service of the whole run: put it (or lazyPut it) here, never in a static of its own, and
// look it up with find(). The shut-down path (AppLifecycle::shutDown) drains the database and flushes the
// key-value stores first and then clears the registry, the last registered first: a service deleted at that
// point may still use every service that was registered before it (a lazy entry counts from the moment its
// object is made). Make a service's dependencies before putting the service, so that they outlive it.
class Registry
{
public:
    Registry() = default;
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The application's registry. Tests build their own or clear this one.
    static Registry &global();

    bool isEmpty() const { return m_entries.empty(); }

    template<class T>
    T *put(T *object, const QString &tag = {})
    {
        Entry e;
        e.object = std::shared_ptr<void>(object, [](void *p) { delete static_cast<T *>(p); });
        replace(key<T>(tag), std::move(e));
        return object;
    }

    // Refers to an object that its caller owns and deletes (a test's fixture); removing the entry leaves it.
    template<class T>
    T *putUnowned(T *object, const QString &tag = {})
    {
        Entry e;
        e.object = std::shared_ptr<void>(object, [](void *) {});
        replace(key<T>(tag), std::move(e));
        return object;
    }

    // Registers a factory; the object is made at the first find.
    template<class T>
    void lazyPut(std::function<T *()> factory, const QString &tag = {})
    {
        const std::string k = key<T>(tag);
        if (m_entries.count(k))
            return; // an existing entry wins, as a second binding of the same route must not reset it
        Entry e;
        e.order = ++m_order;
        e.factory = [f = std::move(factory)]() -> std::shared_ptr<void> {
            T *p = f();
            return std::shared_ptr<void>(p, [](void *q) { delete static_cast<T *>(q); });
        };
        m_entries.emplace(k, std::move(e));
    }

    // The registered object, made now when it was put lazily; nullptr when none is registered.
    template<class T>
    T *find(const QString &tag = {})
    {
        return static_cast<T *>(lookup(key<T>(tag)));
    }

    // The registered object, or the one `make` returns, put now.
    template<class T, class Make>
    T *findOrPut(Make make, const QString &tag = {})
    {
        if (T *found = find<T>(tag))
            return found;
        return put<T>(make(), tag);
    }

    template<class T>
    bool isRegistered(const QString &tag = {}) const
    {
        return m_entries.count(key<T>(tag)) != 0;
    }

    // Whether the entry's object exists (a lazy entry's only after its first find).
    template<class T>
    bool isMade(const QString &tag = {}) const
    {
        const auto it = m_entries.find(key<T>(tag));
        return it != m_entries.end() && it->second.object != nullptr;
    }

    // Drops the entry and deletes its object. Returns whether there was one.
    template<class T>
    bool remove(const QString &tag = {})
    {
        return erase(key<T>(tag));
    }

    // Takes the entry out without deleting its object: the caller's handle keeps it alive (empty when it was
    // never made or there was no entry).
    template<class T>
    std::shared_ptr<void> take(const QString &tag = {})
    {
        return detach(key<T>(tag));
    }

    // Deletes every entry, the last registered first.
    void clear();

private:
    struct Entry
    {
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>()> factory;
        quint64 order = 0; // registration order; a lazy entry takes a new one when its object is made
    };

    template<class T>
    static std::string key(const QString &tag)
    {
        return std::string(typeid(T).name()) + '#' + tag.toStdString();
    }

    void replace(const std::string &key, Entry entry);
    void *lookup(const std::string &key);
    bool erase(const std::string &key);
    std::shared_ptr<void> detach(const std::string &key);

    std::map<std::string, Entry> m_entries;
    quint64 m_order = 0;
};

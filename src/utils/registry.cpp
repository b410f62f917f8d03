#include "utils/registry.h"

Registry::~Registry()
{
    clear();
}

Registry &Registry::global()
{
    // Emptied by the application's shut-down path, never by static destruction: by then the application
    // object and other statics are gone.
    static Registry *instance = new Registry;
    return *instance;
}

void Registry::clear()
{
    // One at a time, the last registered first: a destructor may look up, add or remove other entries.
    while (!m_entries.empty()) {
        auto last = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.order > last->second.order)
                last = it;
        }
        std::shared_ptr<void> keep = std::move(last->second.object);
        m_entries.erase(last);
        keep.reset();
    }
}

void Registry::replace(const std::string &key, Entry entry)
{
    entry.order = ++m_order;
    std::shared_ptr<void> old;
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        old = std::move(it->second.object);
        it->second = std::move(entry);
    } else {
        m_entries.emplace(key, std::move(entry));
    }
    old.reset();
}

void *Registry::lookup(const std::string &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    if (!it->second.object && it->second.factory) {
        auto factory = std::move(it->second.factory);
        it->second.factory = nullptr;
        auto made = factory();
        // The factory may have touched the map; look the entry up again.
        it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        it->second.object = std::move(made);
        it->second.order = ++m_order;
    }
    return it->second.object.get();
}

bool Registry::erase(const std::string &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    std::shared_ptr<void> keep = std::move(it->second.object);
    m_entries.erase(it);
    keep.reset();
    return true;
}

std::shared_ptr<void> Registry::detach(const std::string &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return {};
    std::shared_ptr<void> keep = std::move(it->second.object);
    m_entries.erase(it);
    return keep;
}

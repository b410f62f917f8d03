#include "utils/registry.h"

Registry::~Registry()
{
    clear();
}

Registry &Registry::global()
{
    static Registry instance;
    return instance;
}

void Registry::clear()
{
    // Delete in reverse order of keys one at a time: a destructor may look up or remove other entries.
    while (!m_entries.empty()) {
        auto it = std::prev(m_entries.end());
        std::shared_ptr<void> keep = std::move(it->second.object);
        m_entries.erase(it);
        keep.reset();
    }
}

void Registry::replace(const std::string &key, Entry entry)
{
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

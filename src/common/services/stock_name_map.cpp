#include "common/services/stock_name_map.h"

#include <QCborValue>
#include <QVariant>

void StockNameMap::insert(const QString &code, const QString &name)
{
    const auto it = m_index.constFind(code);
    if (it != m_index.cend()) {
        m_entries[*it].second = name;
        return;
    }
    m_index.insert(code, m_entries.size());
    m_entries.append({code, name});
}

QString StockNameMap::value(const QString &code) const
{
    const auto it = m_index.constFind(code);
    return it == m_index.cend() ? QString() : m_entries.at(*it).second;
}

QCborMap StockNameMap::toCbor() const
{
    QCborMap m;
    for (const Entry &e : m_entries)
        m.insert(e.first, e.second);
    return m;
}

StockNameMap StockNameMap::fromCbor(const QCborMap &map)
{
    auto text = [](const QCborValue &v) { return v.isString() ? v.toString() : v.toVariant().toString(); };
    StockNameMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString code = text(it.key());
        if (!code.isEmpty())
            out.insert(code, text(it.value()));
    }
    return out;
}

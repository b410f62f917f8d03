#include "common/services/stock_name_map.h"

#include <QVariantList>
#include <QVariantMap>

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

QVariant StockNameMap::toVariant() const
{
    QVariantList list;
    list.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        list.append(QVariant(QVariantList{e.first, e.second}));
    return list;
}

StockNameMap StockNameMap::fromVariant(const QVariant &value)
{
    StockNameMap map;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList()) {
            const QVariantList pair = item.toList();
            if (pair.size() == 2)
                map.insert(pair.at(0).toString(), pair.at(1).toString());
        }
    } else if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            map.insert(it.key(), it.value().toString());
    }
    return map;
}

#include "common/services/stock_name_map.h"

#include <QCborStreamWriter>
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
    // QCborMap::insert looks for the key first, which makes building a map of thousands of entries
    // quadratic; the codes are unique already, so the map is written as a stream and read back once.
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startMap(quint64(m_entries.size()));
    for (const Entry &e : m_entries) {
        writer.append(e.first);
        writer.append(e.second);
    }
    writer.endMap();
    return QCborValue::fromCbor(bytes).toMap();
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

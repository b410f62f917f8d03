#pragma once

#include <QCborMap>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// Stock code → name, in the order the codes were first added. A code added again keeps its place and
// takes the later name.
class StockNameMap
{
public:
    using Entry = std::pair<QString, QString>; // code, name

    void insert(const QString &code, const QString &name);
    bool contains(const QString &code) const { return m_index.contains(code); }
    QString value(const QString &code) const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry> &entries() const { return m_entries; }

    // The stored form: a CBOR map, which keeps the entry order (a QVariantMap would sort its keys).
    QCborMap toCbor() const;
    // Keys and values turned into text; entries whose key is empty are dropped.
    static StockNameMap fromCbor(const QCborMap &map);

    friend bool operator==(const StockNameMap &a, const StockNameMap &b) { return a.m_entries == b.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

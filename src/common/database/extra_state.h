#pragma once

// Side records: per-row or per-quote state that is not a column (the tag list of a stock or note, the asset
// lines of a note, the condition statuses last computed for a stock row or for the quotes of one code).
// One mechanism with one contract for all of them: a record per key, created empty at its first access,
// shared by every copy of a row (or every quote of a code); readers get copies, writers change the record
// in place under the store's lock. Safe from any thread: the database worker fills the lists, the UI
// thread reads them.

#include "common/database/tables.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>

struct StockItemExtraState
{
    // Condition statuses last computed from the row (StockItemExt::setConditions).
    int priceCondition = 0;
    int marketCapCondition = 0;
    int peTtmCondition = 0;
    QList<StockItemTag> tagList;
};

struct NoteItemExtraState
{
    QList<NoteItemTag> tagList;
    QList<NoteAsset> assetList;
};

// Condition statuses last computed for the quotes of one stock code (StockTxModelExt::setConditions).
struct StockTxModelExtraState
{
    int priceCondition = 0;
    int marketCapCondition = 0;
    int peTtmCondition = 0;
};

// The records of one kind, by key.
template<typename Key, typename State>
class SideRecords
{
public:
    // A copy of the record of the key (created empty at the first access).
    State get(const Key &key)
    {
        std::lock_guard lock(m_mutex);
        return m_records[key];
    }

    // One member of the records of many keys, in key order, under one lock; a key without a record reads
    // as an empty one.
    template<typename T>
    QList<T> getEach(T State::*member, const QList<Key> &keys)
    {
        QList<T> out;
        out.reserve(keys.size());
        std::lock_guard lock(m_mutex);
        for (const Key &key : keys) {
            const auto found = std::as_const(m_records).constFind(key);
            out.append(found == m_records.cend() ? T() : (*found).*member);
        }
        return out;
    }

    // Changes the record of the key in place, under the lock.
    void update(const Key &key, const std::function<void(State &)> &change)
    {
        std::lock_guard lock(m_mutex);
        change(m_records[key]);
    }

    // Sets one member of many records under one lock.
    template<typename T>
    void setEach(T State::*member, const QList<std::pair<Key, T>> &values)
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[key, value] : values)
            m_records[key].*member = value;
    }

    // Sets one member of the records of many keys under one lock, each from its entry in values; a key
    // without one has its member emptied, and gets no record when it had none (it reads as empty anyway).
    template<typename T>
    void setEachFrom(T State::*member, const QList<Key> &keys, const QHash<Key, T> &values)
    {
        std::lock_guard lock(m_mutex);
        for (const Key &key : keys) {
            const auto value = values.constFind(key);
            if (value != values.cend()) {
                m_records[key].*member = *value;
                continue;
            }
            const auto record = m_records.find(key);
            if (record != m_records.end() && !((*record).*member).isEmpty())
                (*record).*member = T();
        }
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }

private:
    std::mutex m_mutex;
    QHash<Key, State> m_records;
};

class ItemExtras
{
public:
    // Rows by row id.
    static StockItemExtraState stock(qint64 id);
    static NoteItemExtraState note(qint64 id);
    static void updateStock(qint64 id, const std::function<void(StockItemExtraState &)> &change);
    static void updateNote(qint64 id, const std::function<void(NoteItemExtraState &)> &change);

    // The tag lists of many notes, in id order, under one lock.
    static QList<QList<NoteItemTag>> noteTagLists(const QList<qint64> &ids);
    // Sets the tag or asset list of many rows under one lock.
    static void setStockTagLists(const QList<std::pair<qint64, QList<StockItemTag>>> &lists);
    static void setNoteTagLists(const QList<std::pair<qint64, QList<NoteItemTag>>> &lists);
    static void setNoteAssetLists(const QList<std::pair<qint64, QList<NoteAsset>>> &lists);
    // Sets the tag or asset list of the notes of ids from their entries (none: an empty list), under one lock.
    static void setNoteTagLists(const QList<qint64> &ids, const QHash<qint64, QList<NoteItemTag>> &lists);
    static void setNoteAssetLists(const QList<qint64> &ids, const QHash<qint64, QList<NoteAsset>> &lists);

    // Quotes by stock code.
    static StockTxModelExtraState quote(const QString &code);
    static void updateQuote(const QString &code, const std::function<void(StockTxModelExtraState &)> &change);

    // Drops every row record: row ids restart in every data-source file, so the manager clears them when
    // it opens another one. Quote records are keyed by code and stay.
    static void clear();
    // Drops every quote record.
    static void clearQuotes();
};

#pragma once

// Side records: per-row state that is not a column (the tag list of a stock or note, the asset lines of
// a note). One record per row id, process-wide, shared by every copy of a row. Safe to use from any
// thread: the database worker fills the lists, the UI thread reads them.

#include "common/database/tables.h"

#include <QList>

#include <functional>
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

class ItemExtras
{
public:
    // A copy of the record of the row id; a record is created empty at the first access.
    static StockItemExtraState stock(qint64 id);
    static NoteItemExtraState note(qint64 id);

    // Changes the record of the row id in place, under the lock.
    static void updateStock(qint64 id, const std::function<void(StockItemExtraState &)> &change);
    static void updateNote(qint64 id, const std::function<void(NoteItemExtraState &)> &change);

    // Sets the tag or asset list of many rows under one lock.
    static void setStockTagLists(const QList<std::pair<qint64, QList<StockItemTag>>> &lists);
    static void setNoteTagLists(const QList<std::pair<qint64, QList<NoteItemTag>>> &lists);
    static void setNoteAssetLists(const QList<std::pair<qint64, QList<NoteAsset>>> &lists);

    // Drops every record: row ids restart in every data-source file, so the manager clears them when it
    // opens another one.
    static void clear();
};

#include "common/database/extra_state.h"

#include <QHash>

#include <mutex>

namespace {

struct Extras
{
    std::mutex mutex;
    QHash<qint64, StockItemExtraState> stocks;
    QHash<qint64, NoteItemExtraState> notes;
};

Extras &extras()
{
    static Extras instance;
    return instance;
}

} // namespace

StockItemExtraState ItemExtras::stock(qint64 id)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    return e.stocks[id];
}

NoteItemExtraState ItemExtras::note(qint64 id)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    return e.notes[id];
}

void ItemExtras::updateStock(qint64 id, const std::function<void(StockItemExtraState &)> &change)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    change(e.stocks[id]);
}

void ItemExtras::updateNote(qint64 id, const std::function<void(NoteItemExtraState &)> &change)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    change(e.notes[id]);
}

void ItemExtras::setStockTagLists(const QList<std::pair<qint64, QList<StockItemTag>>> &lists)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    for (const auto &[id, list] : lists)
        e.stocks[id].tagList = list;
}

void ItemExtras::setNoteTagLists(const QList<std::pair<qint64, QList<NoteItemTag>>> &lists)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    for (const auto &[id, list] : lists)
        e.notes[id].tagList = list;
}

void ItemExtras::setNoteAssetLists(const QList<std::pair<qint64, QList<NoteAsset>>> &lists)
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    for (const auto &[id, list] : lists)
        e.notes[id].assetList = list;
}

void ItemExtras::clear()
{
    Extras &e = extras();
    std::lock_guard lock(e.mutex);
    e.stocks.clear();
    e.notes.clear();
}

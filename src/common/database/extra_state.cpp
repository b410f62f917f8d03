/*
 * Keeps three keyed stores in one process-wide object and forwards the static calls to them.
 * Readers leave with copies, and writers pass a function or a list that is applied under the
 * store's mutex. The three mutexes are separate, so no call here changes two stores as one step.
 */
#include "common/database/extra_state.h"

namespace {

struct Extras
{
    SideRecords<qint64, StockItemExtraState> stocks;
    SideRecords<qint64, NoteItemExtraState> notes;
    SideRecords<QString, StockTxModelExtraState> quotes;
};

Extras &extras()
{
    // Built at the first call, whichever thread makes it; C++ makes other threads wait until it is
    // ready.
    static Extras instance;
    return instance;
}

} // namespace

StockItemExtraState ItemExtras::stock(qint64 id)
{
    return extras().stocks.get(id);
}

NoteItemExtraState ItemExtras::note(qint64 id)
{
    return extras().notes.get(id);
}

// The change function runs while the store's non-recursive mutex is held, so it must not call back
// into the stock store: it would block on itself.
void ItemExtras::updateStock(qint64 id, const std::function<void(StockItemExtraState &)> &change)
{
    extras().stocks.update(id, change);
}

void ItemExtras::updateNote(qint64 id, const std::function<void(NoteItemExtraState &)> &change)
{
    extras().notes.update(id, change);
}

QList<QList<NoteItemTag>> ItemExtras::noteTagLists(const QList<qint64> &ids)
{
    return extras().notes.getEach(&NoteItemExtraState::tagList, ids);
}

void ItemExtras::setStockTagLists(const QList<std::pair<qint64, QList<StockItemTag>>> &lists)
{
    extras().stocks.setEach(&StockItemExtraState::tagList, lists);
}

void ItemExtras::setNoteTagLists(const QList<std::pair<qint64, QList<NoteItemTag>>> &lists)
{
    extras().notes.setEach(&NoteItemExtraState::tagList, lists);
}

void ItemExtras::setNoteAssetLists(const QList<std::pair<qint64, QList<NoteAsset>>> &lists)
{
    extras().notes.setEach(&NoteItemExtraState::assetList, lists);
}

void ItemExtras::setNoteTagLists(const QList<qint64> &ids, const QHash<qint64, QList<NoteItemTag>> &lists)
{
    extras().notes.setEachFrom(&NoteItemExtraState::tagList, ids, lists);
}

void ItemExtras::setNoteAssetLists(const QList<qint64> &ids, const QHash<qint64, QList<NoteAsset>> &lists)
{
    extras().notes.setEachFrom(&NoteItemExtraState::assetList, ids, lists);
}

StockTxModelExtraState ItemExtras::quote(const QString &code)
{
    return extras().quotes.get(code);
}

void ItemExtras::updateQuote(const QString &code, const std::function<void(StockTxModelExtraState &)> &change)
{
    extras().quotes.update(code, change);
}

// Stocks and notes are emptied under separate locks, so another thread may find the stocks gone
// and the notes still there.
void ItemExtras::clear()
{
    extras().stocks.clear();
    extras().notes.clear();
}

void ItemExtras::clearQuotes()
{
    extras().quotes.clear();
}

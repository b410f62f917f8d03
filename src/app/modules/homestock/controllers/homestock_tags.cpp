// The tag manager's operations of the stock list.
#include "app/modules/homestock/controllers/homestock_controller.h"

#include "app/modules/tagsedit/controllers/tagsedit_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/langs/langs.h"
#include "utils/future_utils.h"
#include "utils/pending_work.h"
#include "utils/yd_hud.h"

#include <QPromise>

#include <algorithm>
#include <cmath>
#include <exception>

using FutureUtils::onDone;
using FutureUtils::succeeded;

namespace {

// Shared because the callbacks of a chain each hold it and a QPromise cannot be copied. Every path
// has to call finish(): if the last holder goes without it, the future ends as cancelled.
std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

void showFailure()
{
    YdHud::showToast(Langs::text(u"fails"));
}

} // namespace

// newIndex names a gap of the list as it was, from 0 to its size, not a final position. Taking the
// tag out shifts the later gaps down by one, hence the -1. Moving 0 to gap 3 in A, B, C, D gives
// B, C, A, D. The gaps on either side of a tag leave the order as it was, as do indexes out of
// range.
QList<StockItemTag> HomestockController::reorderedTags(QList<StockItemTag> tags, int oldIndex, int newIndex)
{
    if (oldIndex == newIndex || oldIndex < 0 || oldIndex >= tags.size() || newIndex < 0 || newIndex > tags.size())
        return tags;
    const StockItemTag moved = tags.takeAt(oldIndex);
    tags.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
    return tags;
}

// Replaces the selected tags by their fresh records, matched by id, so a renamed tag stays
// selected under its new name and a deleted one drops out. The selection keeps its own order. Each
// selected tag adds at most one entry, so comparing sizes is enough to see that one is gone.
bool HomestockController::syncSelectedTags()
{
    QList<StockItemTag> kept;
    for (const StockItemTag &s : std::as_const(m_selectedTags)) {
        for (const StockItemTag &t : std::as_const(m_allTags)) {
            if (t.id == s.id) {
                kept << t;
                break;
            }
        }
    }
    const bool filterChanged = kept.size() != m_selectedTags.size();
    m_selectedTags = kept;
    Q_EMIT tagsChanged();
    if (filterChanged)
        Q_EMIT filterStateChanged();
    return filterChanged;
}

// The order matters: the selection is brought in line with the new tags before the list is asked
// for. The promise finishes after both loads whatever their outcome, as neither result is looked
// at.
void HomestockController::reloadTagsAndList(const std::shared_ptr<QPromise<void>> &promise)
{
    onDone(getTagsData(), this, [this, promise](const QFuture<void> &) {
        syncSelectedTags();
        onDone(getDatas(), this, [promise](const QFuture<void> &) { promise->finish(); });
    });
}

QFuture<void> HomestockController::createNewTag(const QString &name)
{
    const QString trimmed = name.trimmed();
    const std::shared_ptr<AppDatabase> db = database();
    // One create at a time: a second tap while the first is stored would insert the name twice.
    if (trimmed.isEmpty() || !db || m_creatingTag)
        return QtFuture::makeReadyFuture();
    // From here on each way out has to clear the flag, or no further tag could be created.
    m_creatingTag = true;
    auto promise = startedPromise();
    // This future covers the whole chain, up to the tags being read again, not just the lookup.
    PendingWork::of(m_scope.registry())->track(promise->future());
    // Places the new tag by the number of tags loaded now: with three of them it gets 3.
    const int sortOrder = int(m_allTags.size());
    onDone(db->getStockItemTag(trimmed), this,
           [this, db, promise, trimmed, sortOrder](const QFuture<std::optional<StockItemTag>> &found) {
               if (!succeeded(found, lcHomestock(), "looking a tag up")) {
                   m_creatingTag = false;
                   showFailure();
                   promise->finish();
                   return;
               }
               // A lookup that succeeds with an empty optional means that the name is free.
               if (found.result()) {
                   m_creatingTag = false;
                   YdHud::showToast(Langs::text(u"biaoqianmingyicunzai"));
                   promise->finish();
                   return;
               }
               StockItemTagsCompanion row = StockItemTagsCompanion::insert(trimmed);
               row.sortOrder = qint64(sortOrder);
               onDone(db->addStockItemTag(row), this, [this, promise](const QFuture<qint64> &added) {
                   m_creatingTag = false;
                   if (!succeeded(added, lcHomestock(), "creating a tag")) {
                       showFailure();
                       promise->finish();
                       return;
                   }
                   // Only the tags are read again; unlike after a rename or a deletion, the
                   // selection and the list are left alone.
                   onDone(getTagsData(), this, [promise](const QFuture<void> &) { promise->finish(); });
               });
           });
    return promise->future();
}

QFuture<void> HomestockController::renameTag(qint64 tagId, const QString &name)
{
    const auto at = std::find_if(m_allTags.cbegin(), m_allTags.cend(),
                                 [tagId](const StockItemTag &t) { return t.id == tagId; });
    const std::shared_ptr<AppDatabase> db = database();
    // An unchanged name has to end here: the lookup below would find the tag itself and report its
    // name as taken.
    if (at == m_allTags.cend() || at->name == name || !db)
        return QtFuture::makeReadyFuture();
    // A copy, since m_allTags may be replaced while the lookup runs and the iterator would then be
    // invalid.
    const StockItemTag tag = *at;
    auto promise = startedPromise();
    PendingWork::of(m_scope.registry())->track(promise->future());
    onDone(db->getStockItemTag(name), this,
           [this, db, promise, tag, name](const QFuture<std::optional<StockItemTag>> &found) {
               if (!succeeded(found, lcHomestock(), "looking a tag up")) {
                   showFailure();
                   promise->finish();
                   return;
               }
               if (found.result()) {
                   YdHud::showToast(Langs::text(u"biaoqianmingyicunzai"));
                   // The field shows the stored name again.
                   Q_EMIT tagsChanged();
                   promise->finish();
                   return;
               }
               // Id and sort order are carried over, so that only the name differs from the stored
               // tag.
               const StockItemTagsCompanion row{.id = tag.id, .name = name, .sortOrder = tag.sortOrder};
               onDone(db->addStockItemTagOnConflictUpdate(row), this, [this, promise](const QFuture<void> &written) {
                   if (!succeeded(written, lcHomestock(), "renaming a tag")) {
                       showFailure();
                       Q_EMIT tagsChanged();
                       promise->finish();
                       return;
                   }
                   reloadTagsAndList(promise);
               });
           });
    return promise->future();
}

QFuture<void> HomestockController::deleteTag(qint64 tagId)
{
    const auto at = std::find_if(m_allTags.cbegin(), m_allTags.cend(),
                                 [tagId](const StockItemTag &t) { return t.id == tagId; });
    const std::shared_ptr<AppDatabase> db = database();
    if (at == m_allTags.cend() || !db)
        return QtFuture::makeReadyFuture();
    auto promise = startedPromise();
    onDone(db->deleteStockItemTag(*at), this, [this, promise](const QFuture<int> &deleted) {
        if (!succeeded(deleted, lcHomestock(), "deleting a tag")) {
            showFailure();
            // The manager's rows are built again: a row swiped away comes back.
            Q_EMIT tagsChanged();
            promise->finish();
            return;
        }
        // The reload also takes the deleted tag out of the selection, through syncSelectedTags().
        reloadTagsAndList(promise);
    });
    return promise->future();
}

QFuture<void> HomestockController::reorderTag(int oldIndex, int newIndex)
{
    const QList<StockItemTag> order = reorderedTags(m_allTags, oldIndex, newIndex);
    const std::shared_ptr<AppDatabase> db = database();
    // An equal order covers indexes out of range and a drop into a gap beside the tag itself;
    // neither writes anything.
    if (order == m_allTags || !db)
        return QtFuture::makeReadyFuture();
    auto promise = startedPromise();
    onDone(db->updateStockItemTagsSortOrder(order), this, [this, promise](const QFuture<void> &stored) {
        if (!succeeded(stored, lcHomestock(), "reordering the tags"))
            showFailure();
        // Runs after a failure too: the tags are read again and tagsChanged() is emitted, so the
        // manager does not keep an order that was not stored.
        onDone(getTagsData(), this, [this, promise](const QFuture<void> &) {
            syncSelectedTags();
            promise->finish();
        });
    });
    return promise->future();
}

// Gives a gap index as reorderedTags() expects it. With rows 50 high and five tags, dragging row 1
// by 60 puts its centre at 135, over row 2, and gives gap 3, so the tag ends at position 2.
// Dragging row 3 by -60 puts the centre at 115 and gives gap 2. A drag of 10 from row 1 gives gap
// 2, which changes nothing.
int HomestockController::tagDropIndex(int oldIndex, qreal offset, qreal rowHeight, int count)
{
    // Avoids dividing by a height of zero; the old index counts as no move in reorderTag().
    if (rowHeight <= 0 || count <= 0)
        return oldIndex;
    // The row goes into the gap below the row under its centre when dragged down, above it when dragged up.
    const qreal centre = oldIndex * rowHeight + offset + rowHeight / 2;
    const int under = int(std::floor(centre / rowHeight));
    return std::clamp(offset > 0 ? under + 1 : under, 0, count);
}

TagseditController *HomestockController::openTagSheet(const QVariant &stock)
{
    // Takes either a whole stock or its id. An id works only while its row is loaded; for another
    // id, or a value that is not a number, the result is null and callers must expect that.
    if (stock.metaType() == QMetaType::fromType<StockItem>())
        return TagseditController::show(m_scope.registry(), stock.value<StockItem>());
    bool ok = false;
    const qint64 id = stock.toLongLong(&ok);
    const std::optional<StockListRow> row = ok ? loadedRow(id) : std::nullopt;
    if (!row)
        return nullptr;
    return TagseditController::show(m_scope.registry(), row->id, row->name());
}

/*
 * Loads the notes of the current mode and the tags, narrows the notes by title text and selected
 * tags, and gives the result to the list model. getDatas fills m_allItems, filterItems picks from
 * it, and the model holds the pick. Swipe actions that change a note write it to the database and
 * load again. Each load takes a number from m_loadSeq, and a callback whose number is no longer
 * the newest changes nothing. Rows are named by note id and looked up in m_allItems, so an id that
 * is not loaded is ignored.
 */
#include "app/modules/homenote/controllers/homenote_controller.h"

#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/note_item_ext.h"
#include "common/event_bus.h"
#include "common/langs/langs.h"
#include "common/styles/app_theme.h"
#include "utils/future_utils.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QPromise>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcHomenote, "pelomar.homenote")

using FutureUtils::logFailure;
using FutureUtils::onDone;
using FutureUtils::resultOf;

namespace {

// One tag in common is enough, so selecting more tags widens the result: a note tagged 1 and 2
// passes a selection of 2 and 5. Only ids are compared, so a renamed tag still matches.
bool holdsTagOf(const QList<NoteItemTag> &tags, const QList<NoteItemTag> &selected)
{
    for (const NoteItemTag &t : tags) {
        for (const NoteItemTag &s : selected) {
            if (t.id == s.id)
                return true;
        }
    }
    return false;
}

QStringList makeModeLabels()
{
    return {Langs::text(u"all"), Langs::text(u"collect"), Langs::text(u"delete")};
}

} // namespace

HomenoteController::HomenoteController(RouteScope &scope, QObject *parent)
    : TabListController(scope, parent)
    , m_model(new HomenoteListModel(this))
    , m_modeLabels(makeModeLabels())
    , m_mode(storedMode())
{
    connect(AppTheme::instance(), &AppTheme::themeChanged, this, &HomenoteController::updateCellContext);
    updateCellContext();
    eventBus().on(EventNames::eventBusDbChanged, this, [this](const QString &) { onDbChanged(); });
    getDatas();
    // m_loadSeq is still 0 when there was no database to read, so onResume skips its own load only
    // if one was really issued here. getDatas clears this flag, which is why it is set after the
    // call.
    m_firstLoadPending = m_loadSeq > 0;
}

int HomenoteController::storedMode()
{
    // A stored index out of range is pulled back in: -1 gives 0 and a too large one gives
    // modeCount - 1. With nothing stored the mode is 0.
    return std::clamp(YdCache::get<int>(CacheKeys::homenoteSelectedOrderIndexKey).value_or(0), 0, modeCount - 1);
}

QVariantList HomenoteController::allTagsForView() const
{
    QVariantList out;
    out.reserve(m_allTags.size());
    for (const NoteItemTag &tag : m_allTags) {
        const bool selected = std::any_of(m_selectedTags.cbegin(), m_selectedTags.cend(),
                                          [&tag](const NoteItemTag &s) { return s.id == tag.id; });
        out.append(QVariantMap{{QStringLiteral("id"), tag.id},
                               {QStringLiteral("name"), tag.name},
                               {QStringLiteral("selected"), selected}});
    }
    return out;
}

// ---- dependencies --------------------------------------------------------------------------------------

std::shared_ptr<AppDatabase> HomenoteController::takeDb()
{
    auto *manager = m_scope.registry().find<DatabaseManager>();
    if (!manager) {
        qCDebug(lcHomenote) << "no data-source manager";
        return nullptr;
    }
    // An exception from db() is logged and turned into null, which callers treat as having no
    // database.
    try {
        return manager->db();
    } catch (const std::exception &e) {
        qCWarning(lcHomenote) << e.what();
        return nullptr;
    }
}

std::shared_ptr<AppDatabase> HomenoteController::database()
{
    // The database is fetched once and then kept; while it is null, each call tries again.
    if (!m_db)
        m_db = takeDb();
    return m_db;
}

void HomenoteController::updateCellContext()
{
    HomenoteCellContext c;
    c.mode = m_mode;
    c.isOperate = m_isOperate;
    c.onSurface = AppTheme::instance()->colors().onSurface;
    m_model->setContext(c);
}

// ---- lifecycle -----------------------------------------------------------------------------------------

void HomenoteController::onDbChanged()
{
    // A null result is taken over too, so that nothing more is read from or written to the old
    // file through m_db. The next call of database() then tries again.
    m_db = takeDb();
    // The selected ids belong to the old file: the same ids name other notes and tags in the new one.
    dealUIisOperate(false);
    setTagPopupOpen(false);
    if (!m_selectedTags.isEmpty()) {
        m_selectedTags.clear();
        Q_EMIT tagsChanged();
    }
    getDatas();
}

void HomenoteController::onResume()
{
    // Here a null result is not taken over, unlike in onDbChanged: the database in hand stays in
    // use.
    if (auto db = takeDb())
        m_db = db;
    // The labels are stored as finished strings, so they are built anew to follow a language
    // change.
    m_modeLabels = makeModeLabels();
    Q_EMIT modeLabelsChanged();
    Q_EMIT modeChanged();
    TabListController::onResume();
    // The first showing follows the load issued on creation: nothing changed since.
    if (m_firstLoadPending)
        m_firstLoadPending = false;
    else
        getDatas();
}

void HomenoteController::onPause()
{
    cancelUIoP();
    TabListController::onPause();
}

// ---- loading and filtering -----------------------------------------------------------------------------

QFuture<void> HomenoteController::getDatas()
{
    // A load from elsewhere before the first showing also clears the flag, and that showing then
    // loads again.
    m_firstLoadPending = false;
    const std::shared_ptr<AppDatabase> db = database();
    if (!db)
        return QtFuture::makeReadyFuture();
    // Each path through the callback finishes the promise, also when the load failed or was
    // replaced. The future therefore tells that the load is over, not that it succeeded.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    // If load 4 is running when a tag tap starts load 5, the callback of 4 finds m_loadSeq at 5
    // and drops its rows, even if it ends last.
    const quint64 seq = ++m_loadSeq;

    // The tags are requested before the notes, while the callback is tied to the notes alone and
    // reads the tag result there, so the order of the two requests matters.
    const QFuture<QList<NoteItemTag>> tags = db->getNoteItemTags();
    // The notes of the mode with their tags, then their asset lines, in one read.
    QFuture<QList<NoteItem>> notes;
    switch (m_mode) {
    case 1:
        notes = db->getNoteItemsOnHomeWithCollect(true);
        break;
    case recycleBinMode:
        notes = db->getNoteItemsOnHomeWithDelete(true);
        break;
    default:
        notes = db->getNoteItemsOnHome(true);
        break;
    }
    // The database is captured weakly, so this callback does not keep a replaced one alive. If it
    // is gone by then, the earlier rows are freed here instead.
    onDone(notes, this, [this, seq, promise, tags, worker = std::weak_ptr<AppDatabase>(db)](
                            const QFuture<QList<NoteItem>> &read) {
        const auto items = resultOf(read, lcHomenote(), "loading the notes");
        // A later load replaces this one.
        if (seq != m_loadSeq) {
            promise->finish();
            return;
        }
        if (!items) {
            YdHud::showToast(Langs::text(u"fails"));
            promise->finish();
            return;
        }
        // A failed tag read leaves the former tags and selection in place, and the notes are still
        // shown.
        if (const auto allTags = resultOf(tags, lcHomenote(), "loading the note tags")) {
            m_allTags = *allTags;
            syncSelectedTags();
        }
        QList<NoteItem> previous = std::exchange(m_allItems, *items);
        // The selection keeps only notes still loaded.
        if (!selectedIds().isEmpty()) {
            QSet<qint64> present;
            present.reserve(m_allItems.size());
            for (const NoteItem &n : std::as_const(m_allItems))
                present.insert(n.id);
            keepSelectedOf(present);
        }
        filterItems(m_searchText);
        // The list shows the new rows now: the rows read before go back to the worker that made them.
        if (const std::shared_ptr<AppDatabase> made = worker.lock())
            made->releaseOnWorker(std::move(previous));
        Q_EMIT loaded();
        promise->finish();
    });
    return done;
}

// Drops selected tags that no longer exist and swaps the others for their fresh copies, so a new
// name is taken over; the order of selection stays. With 3 and 7 selected and only 7 loaded, 7
// remains. The signal is sent even if the selection is the same, because the callers have just
// replaced m_allTags.
void HomenoteController::syncSelectedTags()
{
    QList<NoteItemTag> kept;
    for (const NoteItemTag &s : std::as_const(m_selectedTags)) {
        const auto at = std::find_if(m_allTags.cbegin(), m_allTags.cend(),
                                     [&s](const NoteItemTag &t) { return t.id == s.id; });
        if (at != m_allTags.cend())
            kept << *at;
    }
    m_selectedTags = kept;
    Q_EMIT tagsChanged();
}

void HomenoteController::filterItems(const QString &text)
{
    // Filtering starts from m_allItems and not from the rows on show, so a shorter text brings
    // rows back without reading the database.
    if (m_searchText != text) {
        m_searchText = text;
        Q_EMIT searchTextChanged();
    }
    // The title search first (as typed: no trimming, case-sensitive, the title only), then the tag filter
    // over the rows it kept, whose tag lists are read at once.
    QList<NoteItem> shown;
    if (text.isEmpty()) {
        shown = m_allItems;
    } else {
        shown.reserve(m_allItems.size());
        for (const NoteItem &n : std::as_const(m_allItems)) {
            if (n.title.contains(text, Qt::CaseSensitive))
                shown.append(n);
        }
    }
    if (!m_selectedTags.isEmpty()) {
        // The lists are matched to the rows by position, so shown must not change between this
        // call and the end of the loop.
        const QList<QList<NoteItemTag>> tags = NoteItemExt::tagLists(shown);
        QList<NoteItem> tagged;
        tagged.reserve(shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (holdsTagOf(tags.at(i), m_selectedTags))
                tagged.append(shown.at(i));
        }
        shown = std::move(tagged);
    }
    m_model->setRows(shown);
}

// ---- header --------------------------------------------------------------------------------------------

void HomenoteController::changeSelectedOrderIndex(int mode)
{
    // The mode is fixed during multi-select, because it decides whether deleteLoadedRows flags the
    // notes or removes them.
    if (mode < 0 || mode >= modeCount || m_isOperate)
        return;
    YdCache::set(CacheKeys::homenoteSelectedOrderIndexKey, mode);
    // Choosing the current mode again sends no signal but still loads anew.
    if (m_mode != mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
        updateCellContext();
    }
    getDatas();
}

void HomenoteController::clickSearchClose()
{
    Q_EMIT searchFieldCleared();
    // The load filters with the text as it stands when the read ends, so the text is emptied
    // before getDatas.
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    getDatas();
}

void HomenoteController::setTagPopupOpen(bool open)
{
    if (m_tagPopupOpen == open)
        return;
    m_tagPopupOpen = open;
    Q_EMIT tagPopupOpenChanged();
}

QFuture<void> HomenoteController::clickFilterPop()
{
    const std::shared_ptr<AppDatabase> db = database();
    if (!db)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The popup opens only when fresh tags have arrived; if the read fails, it is left as it was.
    onDone(db->getNoteItemTags(), this, [this, promise](const QFuture<QList<NoteItemTag>> &read) {
        if (const auto tags = resultOf(read, lcHomenote(), "loading the note tags")) {
            m_allTags = *tags;
            syncSelectedTags();
            setTagPopupOpen(true);
        }
        promise->finish();
    });
    return promise->future();
}

void HomenoteController::closeTagPopup()
{
    setTagPopupOpen(false);
}

void HomenoteController::onTapSelTag(qint64 tagId)
{
    // A selected tag is taken out, any other is copied in from m_allTags. An id found in neither
    // changes nothing and leaves the popup open.
    const auto at = std::find_if(m_selectedTags.begin(), m_selectedTags.end(),
                                 [tagId](const NoteItemTag &t) { return t.id == tagId; });
    if (at != m_selectedTags.end()) {
        m_selectedTags.erase(at);
    } else {
        const auto tag = std::find_if(m_allTags.cbegin(), m_allTags.cend(),
                                      [tagId](const NoteItemTag &t) { return t.id == tagId; });
        if (tag == m_allTags.cend())
            return;
        m_selectedTags.append(*tag);
    }
    Q_EMIT tagsChanged();
    getDatas();
    setTagPopupOpen(false);
}

void HomenoteController::clickFilterClose()
{
    m_selectedTags.clear();
    Q_EMIT tagsChanged();
    getDatas();
    setTagPopupOpen(false);
}

// ---- swipe actions -------------------------------------------------------------------------------------

std::optional<NoteItem> HomenoteController::loadedRow(qint64 id) const
{
    // The row is returned as a copy, so an action can flip a flag and write it while the loaded
    // row stays as read; the change shows after the reload.
    for (const NoteItem &n : m_allItems) {
        if (n.id == id)
            return n;
    }
    return std::nullopt;
}

void HomenoteController::writeFlags(const std::optional<NoteItem> &row)
{
    const std::shared_ptr<AppDatabase> db = database();
    // The row is tested here for the callers, which pass it on even when the id was not found.
    if (!row || !db)
        return;
    // The write is not waited for, so the load that follows shows the new flags only if the
    // database takes requests in the order given. A failure is only logged.
    logFailure(db->updateNoteWithOp(*row), this, lcHomenote(), "writing the flags");
    getDatas();
}

void HomenoteController::clickOpTop(qint64 id)
{
    if (m_isOperate)
        return;
    auto row = loadedRow(id);
    if (row)
        row->opTop = !row->opTop;
    writeFlags(row);
}

void HomenoteController::clickOpCollect(qint64 id)
{
    if (m_isOperate)
        return;
    auto row = loadedRow(id);
    if (row)
        row->opCollect = !row->opCollect;
    writeFlags(row);
}

void HomenoteController::clickOpRestore(qint64 id)
{
    if (m_isOperate)
        return;
    auto row = loadedRow(id);
    if (row)
        row->opDelete = false;
    writeFlags(row);
}

void HomenoteController::clickOpDelete(qint64 id)
{
    if (m_isOperate)
        return;
    auto row = loadedRow(id);
    if (!row)
        return;
    // In the recycle bin the note is removed from the database for good. In the other modes only
    // opDelete is set, which clickOpRestore can clear again.
    if (isCurrentDeleteList()) {
        const std::shared_ptr<AppDatabase> db = database();
        if (!db)
            return;
        logFailure(db->deleteNote(*row), this, lcHomenote(), "deleting the note");
        getDatas();
        return;
    }
    row->opDelete = true;
    writeFlags(row);
}

void HomenoteController::clickOpTags(qint64 id)
{
    if (m_isOperate)
        return;
    if (const auto row = loadedRow(id))
        Q_EMIT tagSheetRequested(QVariant::fromValue(*row));
}

NoteTagseditController *HomenoteController::openTagSheet(const QVariant &note)
{
    // The view hands the note back as a QVariant. The type must match exactly, since value() would
    // otherwise yield a default-built note instead of failing.
    if (note.metaType() != QMetaType::fromType<NoteItem>())
        return nullptr;
    return NoteTagseditController::show(m_scope.registry(), note.value<NoteItem>());
}

// ---- rows and multi-select -----------------------------------------------------------------------------

void HomenoteController::showSelection(const QSet<qint64> &ids)
{
    m_model->setSelectedIds(ids);
}

void HomenoteController::operateChanged(bool on)
{
    updateCellContext();
    // The swipe actions are off in multi-select mode: no pane stays open.
    if (on)
        cancelUIoP();
}

QList<qint64> HomenoteController::shownIds() const
{
    QList<qint64> ids;
    ids.reserve(m_model->rowCount());
    // The ids come from the model, so notes hidden by the search or the tag filter are not among
    // them.
    for (const NoteItem &n : m_model->rows())
        ids << n.id;
    return ids;
}

void HomenoteController::openRow(qint64 id)
{
    if (const auto row = loadedRow(id))
        pushDetailPage(*row);
}

void HomenoteController::pushDetailPage(const NoteItem &note)
{
    // An open swipe pane is closed before the page covers the list, so it is not still open on
    // return.
    cancelUIoP();
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/noteedit"), QVariant::fromValue(note.copyWith()));
}

// ---- tab shell -----------------------------------------------------------------------------------------

void HomenoteController::deleteLoadedRows(const QList<qint64> &ids)
{
    const std::shared_ptr<AppDatabase> db = database();
    // The rows as loaded now: a copy from before a reload would write old columns back.
    QList<NoteItem> rows;
    for (qint64 id : ids) {
        if (auto row = loadedRow(id))
            rows << *row;
    }
    // Ids that are no longer loaded were skipped above: of 4 and 9 with only 4 loaded, just 4 is
    // written, and with none left nothing is.
    if (!db || rows.isEmpty())
        return;
    // The mode at this moment decides for the whole batch: removal in the recycle bin, a flag
    // elsewhere. No load is started here.
    if (isCurrentDeleteList()) {
        logFailure(db->deleteNoteList(rows), this, lcHomenote(), "deleting the notes");
    } else {
        for (NoteItem &n : rows)
            n.opDelete = true;
        logFailure(db->updateBatchNoteWithOp(rows), this, lcHomenote(), "moving the notes to the recycle bin");
    }
}

void HomenoteController::refreshItemTags(const NoteItem &note)
{
    const auto row = loadedRow(note.id);
    if (!row)
        return;
    NoteItemExt::setTagList(*row, NoteItemExt::tagList(note));
    m_model->tagsChanged(note.id);
    // Tags decide whether a row passes the filter, so it runs again with the same text after they
    // change; no new load is needed.
    filterItems(m_searchText);
}

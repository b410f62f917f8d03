/*
 * Runs a tag sheet on asynchronous table hooks that a subclass supplies. getData fills m_allTags
 * and then derives m_selectedTags from the stored links; chip taps change only the selection in
 * memory, while creating, renaming and deleting tags write at once and load again. save stores the
 * selection and, on success, closes the sheet. m_busy keeps a name write and a link store from
 * overlapping, m_loadSeq drops outdated loads, and m_closed is checked again when late answers
 * arrive.
 */
#include "app/modules/tagsedit/controllers/tag_sheet_controller.h"

#include "common/langs/langs.h"
#include "utils/future_utils.h"
#include "utils/pending_work.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>
#include <QVariantMap>

using FutureUtils::onDone;
using FutureUtils::succeeded;

namespace {

QFuture<bool> readyBool(bool value)
{
    return QtFuture::makeReadyFuture(value);
}

} // namespace

TagSheetController::TagSheetController(Registry &registry, const QLoggingCategory &(*log)(), QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_log(log)
{
}

TagSheetController::~TagSheetController() = default;

// The pointer goes into m_allTags and is valid only until the next load replaces that list, so
// callers that wait for an answer copy the tag first.
const TagSheetTag *TagSheetController::tagOf(qint64 id) const
{
    for (const TagSheetTag &t : m_allTags) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QVariantList TagSheetController::chips() const
{
    QVariantList out;
    out.reserve(m_allTags.size());
    // contains compares id, name and sort order, so a selected tag must match its entry in
    // m_allTags in full, not just by id.
    for (const TagSheetTag &t : m_allTags)
        out.append(QVariantMap{{QStringLiteral("id"), t.id},
                               {QStringLiteral("name"), t.name},
                               {QStringLiteral("selected"), m_selectedTags.contains(t)}});
    return out;
}

QStringList TagSheetController::menuOptions() const
{
    return {Langs::text(u"edit"), Langs::text(u"delete")};
}

void TagSheetController::setNameText(const QString &text)
{
    if (m_nameText == text)
        return;
    m_nameText = text;
    Q_EMIT nameTextChanged();
}

QString TagSheetController::dialogTitle() const
{
    return Langs::text(m_dialogItemId < 0 ? u"xingjianbiaoqian" : u"xugaibiaoqian");
}

void TagSheetController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void TagSheetController::setDialogOpen(bool open, qint64 itemId)
{
    // Flag and id are both set before the one signal, since the title depends on the id: below 0
    // gives the title for creating.
    m_dialogOpen = open;
    m_dialogItemId = itemId;
    Q_EMIT dialogChanged();
}

QFuture<void> TagSheetController::getData()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (m_closed) {
        promise->finish();
        return promise->future();
    }
    // If loads 4 and 5 overlap, the answer for 4 finds m_loadSeq at 5 and is dropped.
    const quint64 seq = ++m_loadSeq;
    // One worker runs both in this order: when the links are read, the tags are too.
    const QFuture<QList<TagSheetTag>> tags = readTags();
    onDone(readLinkedTagIds(), this, [this, seq, promise, tags](const QFuture<QSet<qint64>> &links) {
        // Only the latest load is shown, and nothing once the sheet closed.
        if (!m_closed && seq == m_loadSeq && succeeded(tags, m_log(), "loading the tags")
            && succeeded(links, m_log(), "loading the row's links")) {
            m_allTags = tags.result();
            const QSet<qint64> linked = links.result();
            // Rebuilt from the fresh rows, so a renamed tag is held with its new name; links to
            // ids without a tag row are skipped.
            m_selectedTags.clear();
            for (const TagSheetTag &t : std::as_const(m_allTags)) {
                if (linked.contains(t.id))
                    m_selectedTags << t;
            }
            Q_EMIT tagsChanged();
        }
        // Finished for a dropped or failed load too, so that waiters are released.
        promise->finish();
    });
    return promise->future();
}

void TagSheetController::onTapSelTag(qint64 tagId)
{
    const TagSheetTag *tag = tagOf(tagId);
    if (m_closed || !tag)
        return;
    if (m_selectedTags.contains(*tag))
        m_selectedTags.removeAll(*tag);
    else
        m_selectedTags.append(*tag);
    Q_EMIT tagsChanged();
}

void TagSheetController::onTapOp(const QString &choice, qint64 tagId)
{
    const TagSheetTag *tag = tagOf(tagId);
    if (m_closed || !tag)
        return;
    if (choice == Langs::text(u"edit")) {
        updateTag(tagId);
    } else if (choice == Langs::text(u"delete")) {
        // Copied because a load may replace m_allTags before the question is answered.
        const TagSheetTag doomed = *tag;
        YdHud::showConfirmDialog(this, QString(), [this, doomed] {
            if (m_closed)
                return;
            onDone(deleteTag(doomed), this, [this](const QFuture<void> &deleted) {
                if (m_closed)
                    return;
                if (!succeeded(deleted, m_log(), "deleting a tag"))
                    YdHud::showToast(Langs::text(u"fails"));
                else
                    tagDeleted();
                // Runs after a failed delete too, to bring the chips back in line with the table.
                getData();
            });
        }, Langs::text(u"querengdelete"));
    }
}

void TagSheetController::updateTag(qint64 tagId)
{
    if (m_closed)
        return;
    // A negative id means create; an id of 0 or more that is not loaded opens nothing.
    const TagSheetTag *tag = tagId < 0 ? nullptr : tagOf(tagId);
    if (tagId >= 0 && !tag)
        return;
    setNameText(tag ? tag->name : QString());
    setDialogOpen(true, tag ? tag->id : -1);
    Q_EMIT nameFocusRequested();
}

void TagSheetController::closeDialog()
{
    if (m_dialogOpen)
        setDialogOpen(false, -1);
}

QFuture<bool> TagSheetController::isHasItem(const QString &name)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    onDone(readNameTaken(name), this, [this, promise](const QFuture<bool> &found) {
        // A failed look-up counts as taken: nothing is written on an answer we do not have.
        const bool answered = succeeded(found, m_log(), "looking a tag up");
        const bool taken = !answered || found.result();
        if (taken)
            YdHud::showToast(Langs::text(answered ? u"biaoqianmingyicunzai" : u"fails"));
        promise->addResult(taken);
        promise->finish();
    });
    return promise->future();
}

QFuture<bool> TagSheetController::updateTagToDb()
{
    if (m_closed || !m_dialogOpen || m_busy)
        return readyBool(false);
    // Exactly as typed: blanks are kept, and an empty name is a name like any other.
    const QString name = m_nameText;
    const TagSheetTag *item = m_dialogItemId < 0 ? nullptr : tagOf(m_dialogItemId);
    if (m_dialogItemId >= 0 && !item)
        return readyBool(false);
    // An unchanged name ends here, as the look-up could find the tag itself and report the name as
    // taken.
    if (item && item->name == name) {
        closeDialog();
        return readyBool(true);
    }
    // A copy, because item points into m_allTags and a load may replace the list during the
    // look-up.
    const std::optional<TagSheetTag> renamed = item ? std::optional<TagSheetTag>(*item) : std::nullopt;
    setBusy(true);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // The look-up comes first and the write after it: the app does not close the file in between.
    PendingWork::of(m_registry)->track(promise->future());
    // Each way out of the callbacks below goes through here; a missed one would leave the sheet
    // busy and the tracked future unfinished.
    const auto finish = [this, promise](bool stored) {
        setBusy(false);
        promise->addResult(stored);
        promise->finish();
    };
    onDone(isHasItem(name), this, [this, name, renamed, finish](const QFuture<bool> &taken) {
        if (m_closed || taken.result())
            return finish(false);
        onDone(renamed ? renameTag(*renamed, name) : insertTag(name), this,
               [this, finish, renamed](const QFuture<void> &written) {
                   // The write may have gone through even so; false here only says the sheet
                   // closed first.
                   if (m_closed)
                       return finish(false);
                   // A refused write keeps the dialog open with what was typed.
                   if (!succeeded(written, m_log(), renamed ? "renaming a tag" : "creating a tag")) {
                       YdHud::showToast(Langs::text(u"fails"));
                       return finish(false);
                   }
                   closeDialog();
                   getData();
                   finish(true);
               });
    });
    return promise->future();
}

QFuture<bool> TagSheetController::save()
{
    if (m_closed || m_busy)
        return readyBool(false);
    setBusy(true);
    // Separate from m_busy, which a name write sets too: only a running link store delays close().
    m_storing = true;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    PendingWork::of(m_registry)->track(promise->future());
    // Fixed here because taps still change m_selectedTags while the store runs; linksStored must
    // get the same tags that were stored.
    const QList<TagSheetTag> chosen = m_selectedTags;
    onDone(storeLinks(chosen), this, [this, promise, chosen](const QFuture<void> &stored) {
        // Cleared before close() is called below, which would otherwise only note the request and
        // return.
        m_storing = false;
        setBusy(false);
        const bool ok = succeeded(stored, m_log(), "storing the row's tags");
        if (ok)
            linksStored(chosen);
        else
            YdHud::showToast(Langs::text(u"fails"));
        // A close asked for while the links were stored happens now.
        if (ok || m_closeAfterStore)
            close();
        promise->addResult(ok);
        promise->finish();
    });
    return promise->future();
}

void TagSheetController::close()
{
    if (m_closed)
        return;
    if (m_storing) {
        // The stored links must still reach the row and the screens that show it: the sheet closes then.
        m_closeAfterStore = true;
        return;
    }
    m_closed = true;
    ++m_loadSeq;
    closeDialog();
    Q_EMIT closed();
    // Deleted after the sheet that called this has returned.
    std::shared_ptr<void> held = leaveRegistry();
    // The empty lambda only holds the handle, so the controller outlives this call; it is let go
    // once the event loop has run the timer.
    if (held)
        QTimer::singleShot(0, QCoreApplication::instance(), [held] {});
}

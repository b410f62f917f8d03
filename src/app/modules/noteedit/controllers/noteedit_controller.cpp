#include "app/modules/noteedit/controllers/noteedit_controller.h"

#include "app/modules/notetagsedit/controllers/notetagsedit_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/note_asset_ext.h"
#include "common/database/note_item_ext.h"
#include "common/langs/langs.h"
#include "common/numbers.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"
#include "utils/future_utils.h"
#include "utils/pending_work.h"
#include "utils/registry.h"
#include "utils/stock_link_utils.h"
#include "utils/yd_hud.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFutureWatcher>
#include <QPromise>
#include <QTextDocument>
#include <QVariantMap>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(lcNoteedit, "pelomar.noteedit")

using FutureUtils::onDone;
using FutureUtils::succeeded;

namespace {

QFuture<bool> readyBool(bool value)
{
    return QtFuture::makeReadyFuture(value);
}

// The text a save stores, worked out from the editor's snapshot: its plain text, the title the rule gives
// (none for a blank note) and, unless the stored text is kept, its JSON before the stock links.
struct SaveText
{
    QString plainText;
    std::optional<QString> title;
    QString json;
};

QFuture<void> readyVoid()
{
    return QtFuture::makeReadyFuture();
}

QString dashIfEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

// An amount field as stored: trimmed, and no value when that is empty.
std::optional<QString> amountOf(const QString &field)
{
    const QString t = field.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

NoteeditController::NoteeditController(std::shared_ptr<AppDatabase> db, Registry &registry, AppNavigator *navigator,
                                       const QVariant &argument, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_registry(registry)
    , m_navigator(navigator)
{
    connect(this, &NoteeditController::savingChanged, this, [this] { m_savingLoading.setRunning(m_saving); });
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(focusDelayMs);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] {
        if (m_closing)
            return;
        // The user put the focus into the title or the text meanwhile: it stays there.
        const bool moved = m_focusTakes != m_focusTakesAtSave;
        if (!m_releaseFocusPending) {
            if (!moved)
                Q_EMIT editorFocusRequested(false);
            return;
        }
        m_releaseFocusPending = false;
        if (moved)
            return;
        Q_EMIT focusClearRequested();
        setEditing(false);
    });
    if (argument.metaType() == QMetaType::fromType<NoteItem>()) {
        m_note = argument.value<NoteItem>();
        m_hasSaved = true;
        m_titleText = m_note->title;
        refreshTags();
        refreshAssets();
    } else {
        // A new note: the editor takes the keyboard focus once the page has come in.
        m_focusTimer.start();
    }
}

NoteeditController::~NoteeditController() = default;

// ---- rules ---------------------------------------------------------------------------------------------

QString NoteeditController::cutUnits(const QString &text, int units)
{
    if (units <= 0)
        return {};
    if (text.size() <= units)
        return text;
    if (text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate())
        return text.left(units - 1);
    return text.left(units);
}

std::optional<QString> NoteeditController::titleFor(const QString &titleText, const QString &plainText)
{
    QString t = titleText;
    if (t.isEmpty()) {
        if (plainText.trimmed().isEmpty())
            return std::nullopt;
        t = cutUnits(plainText, titleCutUnits);
    }
    return t.trimmed();
}

QString NoteeditController::shareTitleFor(const QString &titleText, const QString &plainText)
{
    QString t = titleText.trimmed();
    if (t.isEmpty())
        t = cutUnits(plainText.trimmed(), titleCutUnits);
    if (t.isEmpty())
        t = Langs::text(u"biji");
    return t;
}

NoteeditController::ProfitTexts NoteeditController::profitTexts(const QString &buy, const QString &sell)
{
    // An empty text reads as no number.
    const std::optional<double> bv = Numbers::parse(buy.trimmed());
    const std::optional<double> sv = Numbers::parse(sell.trimmed());
    const double b = bv.value_or(0);
    if (!bv || !sv || b == 0)
        return {QStringLiteral("-"), QStringLiteral("-"), 0};
    const double profit = sv.value_or(0) - b;
    const double rate = profit / b;
    ProfitTexts out;
    out.profit = Numbers::toFixed(profit, 2);
    out.rate = (rate > 0 ? QStringLiteral("+") : QString()) + Numbers::toFixed(rate * 100, 1) + QLatin1Char('%');
    const std::optional<double> shown = Numbers::parse(out.profit);
    out.tone = shown && *shown > 0 ? 1 : -1;
    return out;
}

// ---- state ---------------------------------------------------------------------------------------------

void NoteeditController::setDocument(RichTextDocumentController *document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &RichTextDocumentController::loaded, this, &NoteeditController::documentLoaded);
    loadDocument();
    Q_EMIT documentChanged();
}

void NoteeditController::loadDocument()
{
    if (!m_document || !m_note || m_note->content.value_or(QString()).isEmpty())
        return;
    // A large text is read on the document's worker; documentLoaded() tells whether it could be.
    m_storedTextPending = true;
    m_document->load(*m_note->content);
}

void NoteeditController::documentLoaded()
{
    if (!m_document)
        return;
    if (m_storedTextPending && !m_document->isLoading()) {
        m_storedTextPending = false;
        if (m_note && !m_document->isValid()) {
            // Shown empty; the stored bytes stay as they are until the user changes the text and saves.
            m_unreadable = true;
            const QString &stored = *m_note->content;
            QString reason = QStringLiteral("not a rich-text document");
            if (stored.size() < RichTextDocumentController::largeText)
                RichText::parse(stored, &reason);
            qCWarning(lcNoteedit) << "note" << m_note->id << "holds a text that cannot be read:" << reason;
            YdHud::showToast(Langs::text(u"fails"));
        }
    }
}

QString NoteeditController::currentPlainText() const
{
    return m_document ? m_document->currentPlainText() : RichText::plainText(QJsonArray());
}

bool NoteeditController::bodyAsStored() const
{
    const QString stored = m_note ? m_note->content.value_or(QString()) : QString();
    // Without an editor nothing can have been typed; its text is the empty one.
    if (!m_document)
        return stored.isEmpty();
    // The editor holds the note's text as it loaded it (or as the last save showed it), nothing changed
    // since: a note without a text holds the empty document it opened with.
    if (m_document->json() != stored)
        return false;
    if (m_document->holdsLoadedText())
        return true;
    // An unreadable text is shown empty: the editor emptied again still stands for it.
    const QTextDocument *doc = m_document->document();
    return m_unreadable && !m_document->isLoading() && doc && doc->isEmpty();
}

bool NoteeditController::bodyUntouched() const
{
    // While the stored text loads the editor is read-only; an unreadable one is shown empty.
    return m_note && m_document && (m_storedTextPending || (m_unreadable && bodyAsStored()));
}

void NoteeditController::setTitleText(const QString &text)
{
    if (m_titleText == text)
        return;
    m_titleText = text;
    Q_EMIT titleTextChanged();
}

bool NoteeditController::hasTags() const
{
    return m_note && !NoteItemExt::tagList(*m_note).isEmpty();
}

QString NoteeditController::tagNames() const
{
    return m_note ? NoteItemExt::homeCellShowTagNames(*m_note) : QString();
}

bool NoteeditController::hasAssets() const
{
    return m_note && !NoteItemExt::assetList(*m_note).isEmpty();
}

QVariantList NoteeditController::assets() const
{
    QVariantList out;
    if (!m_note)
        return out;
    for (const NoteAsset &a : NoteItemExt::assetList(*m_note)) {
        const std::optional<double> rate = NoteAssetExt::profitRate(a);
        out.append(QVariantMap{
            {QStringLiteral("id"), a.id},
            {QStringLiteral("name"), a.name},
            {QStringLiteral("buy"), dashIfEmpty(a.buyAmount)},
            {QStringLiteral("sell"), dashIfEmpty(a.sellAmount)},
            {QStringLiteral("rate"), NoteAssetExt::profitRateText(a).value_or(QStringLiteral("-"))},
            {QStringLiteral("tone"), !rate ? 0 : (*rate > 0 ? 1 : -1)},
        });
    }
    return out;
}

void NoteeditController::setNote(const NoteItem &note)
{
    m_note = note;
    m_hasSaved = true;
    Q_EMIT noteChanged();
}

void NoteeditController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void NoteeditController::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    Q_EMIT editingChanged();
}

void NoteeditController::setEditorFocused(bool focused)
{
    if (!focused)
        return;
    ++m_focusTakes;
    if (!m_closing)
        setEditing(true);
}

void NoteeditController::focusEditorAtEnd()
{
    if (m_closing)
        return;
    setEditing(true);
    Q_EMIT editorFocusRequested(true);
}

void NoteeditController::leavePage()
{
    if (m_closing)
        return;
    // The page may stay on screen while it leaves: nothing more acts on it.
    m_closing = true;
    m_focusTimer.stop();
    if (m_navigator && m_navigator->currentController() == this)
        m_navigator->back();
}

void NoteeditController::routeClosed()
{
    m_closing = true;
    m_focusTimer.stop();
}

std::shared_ptr<AppDatabase> NoteeditController::database()
{
    if (!m_db)
        qCWarning(lcNoteedit) << "Database not initialized";
    return m_db;
}

// ---- saving --------------------------------------------------------------------------------------------

QFuture<bool> NoteeditController::save(bool isBack)
{
    if (m_closing)
        return readyBool(false);
    if (m_saving)
        return isBack ? leaveAfterSave() : readyBool(false);
    // What holds the focus from here on was put there by the user: the release after the save leaves it.
    m_focusTakesAtSave = m_focusTakes;
    Q_EMIT focusClearRequested();
    // A stored text not in the editor (still loading, or unreadable and nothing typed) is kept as stored.
    const bool keepText = bodyUntouched();
    if (keepText && m_titleText == m_note->title) {
        // Nothing to write.
        if (isBack)
            leavePage();
        else
            releaseFocusLater();
        return readyBool(true);
    }
    // The text as it is now; its JSON, plain text and stock links are worked out on a worker. The title and
    // the editor take no input while the save runs.
    const RichText::Snapshot snapshot = m_document ? m_document->snapshot() : RichText::Snapshot();
    setSaving(true);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_running = promise->future();
    m_leaving = isBack ? m_running : QFuture<bool>();
    PendingWork::of(m_registry)->track(promise->future());
    const auto end = [this, promise](bool ok) {
        setSaving(false);
        promise->addResult(ok);
        promise->finish();
    };
    // Leaving may delete this page: the promise is told last, from the closure.
    const auto finish = [this, promise, isBack](bool ok) {
        setSaving(false);
        if (ok) {
            YdHud::showToast(Langs::joined({Langs::text(u"baochun"), Langs::text(u"success")}));
            if (isBack)
                leavePage();
            else
                releaseFocusLater();
        } else if (!m_closing) {
            YdHud::showToast(Langs::text(u"fails"));
        }
        promise->addResult(ok);
        promise->finish();
    };
    const auto written = [finish](const QFuture<bool> &f) {
        finish(FutureUtils::resultOf(f, lcNoteedit(), "saving the note").value_or(false));
    };
    const auto read = QtConcurrent::run([snapshot, titleText = m_titleText, keepText] {
        SaveText out;
        out.plainText = snapshot.plainText();
        out.title = titleFor(titleText, out.plainText);
        if (out.title && !keepText)
            out.json = snapshot.toJson();
        return out;
    });
    onDone(read, this, [this, snapshot, keepText, end, finish, written](const QFuture<SaveText> &done) {
        if (!succeeded(done, lcNoteedit(), "reading the text to save"))
            return finish(false);
        const SaveText text = done.result();
        if (!text.title) {
            YdHud::showToast(Langs::text(u"shuruneirongtishi"));
            return end(false);
        }
        std::shared_ptr<AppDatabase> db = database();
        if (!db)
            return end(false);
        m_focusTimer.stop();
        if (keepText) {
            onDone(writeNote(*text.title, std::nullopt), this, written);
            return;
        }
        // Every stored stock, the recycle bin's too, for the stock links.
        onDone(db->select(db->stockItems), this,
               [this, snapshot, text, finish, written](const QFuture<QList<StockItem>> &stocks) {
            if (!succeeded(stocks, lcNoteedit(), "reading the stocks for the links"))
                return finish(false);
            const auto linked = QtConcurrent::run([json = text.json, stocks = stocks.result()] {
                return RichText::normalizedJson(
                    StockLinkUtils::wrapStockCodesInDelta(RichText::parse(json).value_or(QJsonArray()), stocks));
            });
            onDone(linked, this, [this, snapshot, text, finish, written](const QFuture<QString> &wrapped) {
                if (!succeeded(wrapped, lcNoteedit(), "linking the stock codes"))
                    return finish(false);
                const QString content = wrapped.result();
                if (m_document)
                    m_document->showSaved(snapshot, content, text.plainText, content == text.json);
                onDone(writeNote(*text.title, content), this, written);
            });
        });
    });
    return promise->future();
}

QFuture<bool> NoteeditController::leaveAfterSave()
{
    // Done pressed again, or a save that leaves already runs.
    if (m_leaving.isValid())
        return m_leaving;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_leaving = promise->future();
    onDone(m_running, this, [this, promise](const QFuture<bool> &saved) {
        const auto tell = [promise](bool left) {
            promise->addResult(left);
            promise->finish();
        };
        // A failed or blank save keeps the page: its toast has told why.
        if (saved.resultCount() == 0 || !saved.result() || m_closing)
            return tell(false);
        m_leaving = QFuture<bool>();
        // What the save stored is what the page holds: leave. Anything put in since is saved first.
        if (isUnchanged()) {
            leavePage();
            return tell(true);
        }
        // Leaving may delete this page before the save's future is told.
        onDone(save(true), QCoreApplication::instance(),
               [tell](const QFuture<bool> &again) { tell(again.resultCount() > 0 && again.result()); });
    });
    return m_leaving;
}

void NoteeditController::backAfterSave()
{
    // Pressed again while it waits: the same wait.
    if (m_backAfterSave)
        return;
    m_backAfterSave = true;
    // A watcher, not a continuation: a future runs only its last continuation, and Done's wait may be it.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_backAfterSave = false;
        const QFuture<bool> saved = watcher->future();
        // The page has gone, saves again, or a Done waits for this save and leaves after it.
        if (m_closing || m_saving || (m_leaving.isValid() && !m_leaving.isFinished()))
            return;
        // Nothing put in since is lost by leaving: leave. Otherwise a stored note asks as back asks; a
        // failed or blank save keeps the page, its toast has told why.
        if (isUnchanged())
            leavePage();
        else if (saved.resultCount() > 0 && saved.result())
            handlePop();
    });
    watcher->setFuture(m_running);
}

void NoteeditController::releaseFocusLater()
{
    // The editing state ends once the focus has gone.
    m_releaseFocusPending = true;
    m_focusTimer.start();
}

QFuture<bool> NoteeditController::writeNote(const QString &title, const std::optional<QString> &content)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const auto finish = [promise](bool ok) {
        promise->addResult(ok);
        promise->finish();
    };
    if (!m_note) {
        NoteItemsCompanion row = NoteItemsCompanion::insert(title);
        if (content)
            row.content = content;
        onDone(m_db->addNote(row), this, [this, title, content, finish](const QFuture<qint64> &added) {
            if (!succeeded(added, lcNoteedit(), "inserting the note"))
                return finish(false);
            const qint64 id = added.result();
            // Stored from here on: a further save updates this row.
            NoteItem held;
            held.id = id;
            held.title = title;
            held.content = content;
            held.createdAt = held.updateAt = QDateTime::currentDateTime();
            m_note = held;
            m_hasSaved = true;
            m_unreadable = false;
            // The side records of this id may hold another data source's lists: both are read again.
            NoteItemExt::setTagList(held, {});
            NoteItemExt::setAssetList(held, {});
            const QFuture<std::optional<NoteItem>> read = m_db->getNoteItemWithTags(id);
            onDone(m_db->getNoteAssetsByNoteId(id), this, [this, read, finish](const QFuture<QList<NoteAsset>> &assets) {
                if (succeeded(read, lcNoteedit(), "reading the new note back") && read.result())
                    m_note = *read.result();
                if (succeeded(assets, lcNoteedit(), "reading the new note's assets"))
                    NoteItemExt::setAssetList(*m_note, assets.result());
                Q_EMIT noteChanged();
                finish(true);
            });
        });
        return promise->future();
    }
    const qint64 id = m_note->id;
    // Without a text the stored one stays (the column is left out of the write).
    NoteItemsCompanion row{.id = id, .title = title};
    if (content)
        row.content = std::optional<QString>(*content);
    onDone(m_db->addNoteOnConflictUpdate(row), this, [this, id, title, content, finish](const QFuture<void> &written) {
        if (!succeeded(written, lcNoteedit(), "updating the note"))
            return finish(false);
        NoteItem held = *m_note;
        held.title = title;
        if (content) {
            m_unreadable = false;
            held.content = *content;
        }
        held.updateAt = QDateTime::currentDateTime();
        m_note = held;
        // The row again, with the edit time the write gave it.
        onDone(m_db->getNoteItemWithTags(id), this, [this, finish](const QFuture<std::optional<NoteItem>> &read) {
            if (succeeded(read, lcNoteedit(), "reading the note back") && read.result())
                m_note = *read.result();
            Q_EMIT noteChanged();
            finish(true);
        });
    });
    return promise->future();
}

bool NoteeditController::isUnchanged() const
{
    // Neither reads the text as a whole: a large note is left without a stall.
    if (m_hasSaved && m_note)
        return m_titleText == m_note->title && bodyAsStored();
    return m_titleText.isEmpty() && (!m_document || m_document->isBlank());
}

bool NoteeditController::handlePop()
{
    if (m_closing)
        return true;
    if (m_saving) {
        backAfterSave();
        return false;
    }
    if (isUnchanged())
        return true;
    HudModel *hud = HudModel::current();
    if (m_leaveDialogId && hud && hud->dialogIds().contains(m_leaveDialogId))
        return false;
    m_leaveDialogId = YdHud::showConfirmDialog(
        this, Langs::text(u"shifoubaocungenggai"), [this] { save(true); }, QString(),
        Langs::joined({Langs::text(u"bu"), Langs::text(u"baochun")}), Langs::text(u"baochun"), [this] { leavePage(); });
    return false;
}

QFuture<void> NoteeditController::refreshTags()
{
    if (!m_hasSaved || !m_note || !database())
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const qint64 id = m_note->id;
    onDone(m_db->getNoteItemWithTags(id), this, [this, id, promise](const QFuture<std::optional<NoteItem>> &read) {
        // The read set the tag list of the note's id, which every copy of the note shares.
        if (succeeded(read, lcNoteedit(), "reading the note's tags") && read.result() && m_note && m_note->id == id)
            Q_EMIT noteChanged();
        promise->finish();
    });
    return promise->future();
}

QFuture<void> NoteeditController::refreshAssets()
{
    if (!m_hasSaved || !m_note || !database())
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const qint64 id = m_note->id;
    onDone(m_db->getNoteAssetsByNoteId(id), this, [this, id, promise](const QFuture<QList<NoteAsset>> &read) {
        if (succeeded(read, lcNoteedit(), "reading the note's assets") && m_note && m_note->id == id) {
            NoteItemExt::setAssetList(*m_note, read.result());
            Q_EMIT noteChanged();
        }
        promise->finish();
    });
    return promise->future();
}

// ---- the bottom bar ------------------------------------------------------------------------------------

void NoteeditController::clickShare()
{
    if (!m_hasSaved || !m_note || m_closing || m_shareWaiting)
        return;
    const QString fileStem = QStringLiteral("note_share_") + QString::number(m_note->id);
    // The text gives the title only when the note has none; a large one still read on the worker is
    // answered from what the worker reads, not read again here.
    if (!m_titleText.trimmed().isEmpty() || !m_document) {
        Q_EMIT shareRequested(fileStem, shareTitleFor(m_titleText, m_document ? QString() : currentPlainText()));
        return;
    }
    const QFuture<QString> read = m_document->currentPlainTextWhenRead();
    if (read.isFinished()) {
        Q_EMIT shareRequested(fileStem, shareTitleFor(m_titleText, read.result()));
        return;
    }
    // Told also when the read is dropped (the document gone): a later tap shares again.
    m_shareWaiting = true;
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, fileStem] {
        watcher->deleteLater();
        m_shareWaiting = false;
        const QFuture<QString> plain = watcher->future();
        if (!m_closing && plain.resultCount() > 0)
            Q_EMIT shareRequested(fileStem, shareTitleFor(m_titleText, plain.result()));
    });
    watcher->setFuture(read);
}

void NoteeditController::clickPushTag()
{
    if (!m_hasSaved || !m_note || m_closing)
        return;
    Q_EMIT tagSheetRequested();
}

NoteTagseditController *NoteeditController::openTagSheet()
{
    if (!m_hasSaved || !m_note || m_closing)
        return nullptr;
    return NoteTagseditController::show(m_registry, *m_note);
}

void NoteeditController::clickPushAsset()
{
    if (!m_hasSaved || !m_note || m_closing)
        return;
    const QList<NoteAsset> list = NoteItemExt::assetList(*m_note);
    showAssetEditDialog(list.isEmpty() ? std::nullopt : std::optional<qint64>(list.first().id));
}

void NoteeditController::clickOpCollect()
{
    if (!m_hasSaved || !m_note || m_closing || !database())
        return;
    const NoteItem changed = m_note->copyWith({.opCollect = !m_note->opCollect});
    setNote(changed);
    const QFuture<bool> written = m_db->updateNoteWithOp(changed);
    PendingWork::of(m_registry)->track(written);
    onDone(written, this, [](const QFuture<bool> &f) {
        if (!succeeded(f, lcNoteedit(), "writing the collect flag"))
            YdHud::showToast(Langs::text(u"fails"));
    });
}

void NoteeditController::clickOpDelete()
{
    if (!m_hasSaved || !m_note || m_closing || !database())
        return;
    if (m_note->opDelete) {
        PendingWork::of(m_registry)->track(m_db->deleteNote(*m_note));
        YdHud::showToast(Langs::joined({Langs::text(u"delete"), Langs::text(u"success")}));
    } else {
        const NoteItem changed = m_note->copyWith({.opDelete = true});
        setNote(changed);
        PendingWork::of(m_registry)->track(m_db->updateNoteWithOp(changed));
        YdHud::showToast(Langs::text(u"yidaoshanchuliebiao"));
    }
    leavePage();
}

void NoteeditController::clickRestore()
{
    if (!m_hasSaved || !m_note || m_closing || !database())
        return;
    const NoteItem changed = m_note->copyWith({.opDelete = false});
    setNote(changed);
    PendingWork::of(m_registry)->track(m_db->updateNoteWithOp(changed));
    YdHud::showToast(Langs::joined({Langs::text(u"huifu"), Langs::text(u"success")}));
}

// ---- the asset dialog ----------------------------------------------------------------------------------

void NoteeditController::showAssetEditDialog(std::optional<qint64> assetId)
{
    if (!m_hasSaved || !m_note || m_closing)
        return;
    std::optional<NoteAsset> asset;
    if (assetId) {
        for (const NoteAsset &a : NoteItemExt::assetList(*m_note)) {
            if (a.id == *assetId)
                asset = a;
        }
        if (!asset)
            return;
    }
    m_assetId = asset ? std::optional<qint64>(asset->id) : std::nullopt;
    m_assetName = asset ? asset->name : QString();
    m_assetBuy = asset ? asset->buyAmount.value_or(QString()) : QString();
    m_assetSell = asset ? asset->sellAmount.value_or(QString()) : QString();
    updateProfit();
    m_assetOpen = true;
    Q_EMIT assetDialogChanged();
}

void NoteeditController::setAssetName(const QString &text)
{
    if (m_assetName == text)
        return;
    m_assetName = text;
    Q_EMIT assetFieldsChanged();
}

void NoteeditController::setAssetBuy(const QString &text)
{
    if (m_assetBuy == text)
        return;
    m_assetBuy = text;
    updateProfit();
}

void NoteeditController::setAssetSell(const QString &text)
{
    if (m_assetSell == text)
        return;
    m_assetSell = text;
    updateProfit();
}

void NoteeditController::updateProfit()
{
    m_profit = profitTexts(m_assetBuy, m_assetSell);
    Q_EMIT assetFieldsChanged();
}

void NoteeditController::setAssetBusy(bool busy)
{
    if (m_assetBusy == busy)
        return;
    m_assetBusy = busy;
    Q_EMIT assetDialogChanged();
}

void NoteeditController::closeAssetDialog()
{
    if (!m_assetOpen)
        return;
    m_assetOpen = false;
    m_assetId.reset();
    Q_EMIT assetDialogChanged();
}

QFuture<bool> NoteeditController::saveAsset()
{
    if (!m_assetOpen || m_assetBusy || !m_note || m_closing || !database())
        return readyBool(false);
    const QString name = m_assetName.trimmed();
    std::optional<NoteAsset> existing;
    if (m_assetId) {
        for (const NoteAsset &a : NoteItemExt::assetList(*m_note)) {
            if (a.id == *m_assetId)
                existing = a;
        }
    }
    if (name.isEmpty() && !existing) {
        YdHud::showToast(Langs::joined({Langs::text(u"qingshuru"), Langs::text(u"zichanming")}));
        return readyBool(false);
    }
    setAssetBusy(true);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    PendingWork::of(m_registry)->track(promise->future());
    const bool deleting = name.isEmpty();
    const auto written = [this, promise, deleting](bool ok) {
        const auto finish = [this, promise, deleting](bool stored) {
            setAssetBusy(false);
            if (stored) {
                closeAssetDialog();
                if (deleting)
                    YdHud::showToast(Langs::joined({Langs::text(u"delete"), Langs::text(u"success")}));
            } else if (!m_closing) {
                // The dialog stays with what was typed.
                YdHud::showToast(Langs::text(u"fails"));
            }
            promise->addResult(stored);
            promise->finish();
        };
        if (!ok)
            return finish(false);
        onDone(refreshAssets(), this, [finish](const QFuture<void> &) { finish(true); });
    };
    if (deleting) {
        onDone(m_db->deleteNoteAsset(*existing), this, [written](const QFuture<int> &f) {
            written(succeeded(f, lcNoteedit(), "deleting an asset"));
        });
    } else if (existing) {
        NoteAssetsCompanion row{.id = existing->id,
                                .createdAt = existing->createdAt,
                                .noteId = m_note->id,
                                .name = name,
                                .buyAmount = amountOf(m_assetBuy),
                                .sellAmount = amountOf(m_assetSell)};
        onDone(m_db->updateNoteAsset(row), this, [written](const QFuture<bool> &f) {
            written(succeeded(f, lcNoteedit(), "updating an asset") && f.result());
        });
    } else {
        NoteAssetsCompanion row = NoteAssetsCompanion::insert(m_note->id, name);
        row.buyAmount = amountOf(m_assetBuy);
        row.sellAmount = amountOf(m_assetSell);
        onDone(m_db->addNoteAsset(row), this, [written](const QFuture<qint64> &f) {
            written(succeeded(f, lcNoteedit(), "adding an asset"));
        });
    }
    return promise->future();
}

#include "app/modules/stocknote/controllers/stocknote_controller.h"

#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/langs/langs.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"
#include "utils/future_utils.h"
#include "utils/pending_work.h"
#include "utils/registry.h"
#include "utils/stock_link_utils.h"
#include "utils/yd_hud.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcStocknote, "pelomar.stocknote")

using FutureUtils::onDone;
using FutureUtils::resultOf;

namespace {

bool isBlankText(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

StocknoteController::StocknoteController(std::shared_ptr<AppDatabase> db, Registry &registry,
                                         AppNavigator *navigator, const QVariant &argument, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_registry(registry)
    , m_navigator(navigator)
{
    connect(this, &StocknoteController::savingChanged, this,
            [this] { m_savingLoading.setRunning(m_saving.has_value()); });
    if (argument.canConvert<StockItem>())
        m_stock = argument.value<StockItem>();
    else
        qCDebug(lcStocknote) << "opened without a stock";
}

void StocknoteController::setDocument(RichTextDocumentController *document)
{
    if (m_document == document)
        return;
    m_document = document;
    Q_EMIT documentChanged();
    if (m_document)
        openNote();
}

QString StocknoteController::titleText() const
{
    if (m_stock && !m_stock->name.isEmpty())
        return m_stock->name;
    return Langs::text(u"biji");
}

QString StocknoteController::priceText() const
{
    return m_stock ? m_stock->currentPrice.value_or(QString()) : QString();
}

void StocknoteController::openNote()
{
    if (_hasLocalNote()) {
        // An unreadable note leaves the editor empty, without a message.
        if (!m_document->load(*m_stock->rNote))
            qCWarning(lcStocknote) << "the stored note cannot be read";
        return;
    }
    QTimer::singleShot(focusDelayMs, this, [this] { Q_EMIT focusRequested(); });
}

QString StocknoteController::_localPlainText() const
{
    if (!_hasLocalNote())
        return {};
    return RichText::plainTextOfJson(*m_stock->rNote).value_or(QString());
}

bool StocknoteController::_hasLocalNote() const
{
    return m_stock && m_stock->rNote && !m_stock->rNote->isEmpty();
}

QString StocknoteController::currentPlainText() const
{
    return m_document ? m_document->currentPlainText() : QStringLiteral("\n");
}

bool StocknoteController::hasUnsavedChanges() const
{
    if (!m_stock || m_leaving)
        return false;
    if (!m_document) {
        const QString stored = _localPlainText();
        return !stored.trimmed().isEmpty() && stored != currentPlainText();
    }
    // Neither test reads the whole text, so a large note is left without a stall. The editor still holds
    // the stored note as loaded or last saved (nothing typed, pasted or formatted since): nothing to ask.
    const QString stored = m_stock->rNote.value_or(QString());
    if (m_document->holdsLoadedText() && m_document->json() == stored)
        return false;
    // Without a stored text (none, blank or unreadable) a blank editor holds nothing to keep.
    const bool storedBlank = m_document->json() == stored ? isBlankText(m_document->plainText())
                                                          : isBlankText(_localPlainText());
    return !(storedBlank && m_document->isBlank());
}

void StocknoteController::askBeforeLeaving()
{
    // While a save runs the question would be about a text on its way into the file.
    if (m_saving)
        return backAfterSave();
    Q_EMIT focusClearRequested();
    Q_EMIT leaveQuestionRequested();
}

bool StocknoteController::handlePop()
{
    if (m_saving) {
        backAfterSave();
        return false;
    }
    if (!hasUnsavedChanges())
        return true;
    askBeforeLeaving();
    return false;
}

void StocknoteController::backAfterSave()
{
    // Pressed again while it waits: the same wait.
    if (m_backAfterSave || !m_saving)
        return;
    m_backAfterSave = true;
    // A watcher, not a continuation: a future runs only its last continuation, and a caller may hold it.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, leaves = m_saving->isBack] {
        watcher->deleteLater();
        m_backAfterSave = false;
        if (m_saving || m_leaving)
            return;
        const QFuture<bool> saved = watcher->future();
        const bool stored = saved.resultCount() > 0 && saved.result();
        // A save that leaves does so itself once it has stored the note.
        if (stored && leaves)
            return;
        // Nothing put in since is lost by leaving: leave. Otherwise a stored note asks as back asks; a
        // failed or blank save keeps the page, its toast has told why.
        if (!hasUnsavedChanges())
            leave();
        else if (stored)
            askBeforeLeaving();
    });
    watcher->setFuture(m_saving->future);
}

void StocknoteController::leaveWithoutSaving()
{
    leave();
}

void StocknoteController::saveAndLeave()
{
    save(true);
}

void StocknoteController::leave()
{
    // Only this page is closed, never a page opened over it.
    if (m_navigator && m_navigator->currentController() == this) {
        m_leaving = true;
        m_navigator->back();
    }
}

QFuture<bool> StocknoteController::save(bool isBack)
{
    // One save at a time: a second tap joins the one under way.
    if (m_saving)
        return m_saving->future;
    Q_EMIT focusClearRequested();
    if (!m_stock) {
        if (isBack)
            leave();
        return QtFuture::makeReadyFuture(false);
    }
    if (!m_db) {
        qCWarning(lcStocknote, "Database not initialized");
        YdHud::showToast(Langs::text(u"fails"));
        return QtFuture::makeReadyFuture(false);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_saving = Saving{promise->future(), promise, isBack};
    Q_EMIT savingChanged();
    // The app does not close the file before the last step of the save is issued and done.
    PendingWork::of(m_registry)->track(m_saving->future);
    const QFuture<bool> done = m_saving->future;

    // The text as it is now; its plain text, JSON and stock links are worked out on a worker.
    const RichText::Snapshot snapshot = m_document ? m_document->snapshot() : RichText::Snapshot();
    const auto read = QtConcurrent::run([snapshot] {
        const bool empty = snapshot.plainText().trimmed().isEmpty();
        return std::make_pair(empty, empty ? QString() : snapshot.toJson());
    });
    onDone(read, this, [this, isBack, snapshot](const QFuture<std::pair<bool, QString>> &text) {
        const auto got = resultOf(text, lcStocknote(), "reading the note to save");
        if (!got) {
            YdHud::showToast(Langs::text(u"fails"));
            finishSave(false);
            return;
        }
        const auto [empty, json] = *got;
        if (empty && !_hasLocalNote()) {
            YdHud::showToast(Langs::text(u"shuruneirongtishi"));
            finishSave(false);
            return;
        }
        if (empty) {
            storeNote(std::nullopt, isBack);
            return;
        }
        // Every stored stock, the recycle bin's too, may be mentioned.
        onDone(m_db->select(m_db->stockItems), this, [this, isBack, snapshot, json](const QFuture<QList<StockItem>> &read) {
            const auto stocks = resultOf(read, lcStocknote(), "reading the stocks for their links");
            if (!stocks) {
                YdHud::showToast(Langs::text(u"fails"));
                finishSave(false);
                return;
            }
            const auto linked = QtConcurrent::run([json, stocks = *stocks] {
                const std::optional<QJsonArray> ops = RichText::parse(json);
                return ops ? std::optional<QString>(RichText::normalizedJson(StockLinkUtils::wrapStockCodesInDelta(*ops, stocks)))
                           : std::nullopt;
            });
            onDone(linked, this, [this, isBack, snapshot, json](const QFuture<std::optional<QString>> &wrapped) {
                const auto note = resultOf(wrapped, lcStocknote(), "linking the stock codes");
                if (!note || !*note || !m_document) {
                    YdHud::showToast(Langs::text(u"fails"));
                    finishSave(false);
                    return;
                }
                m_document->showSaved(snapshot, **note, snapshot.plainText(), **note == json);
                storeNote(**note, isBack);
            });
        });
    });
    return done;
}

void StocknoteController::storeNote(const std::optional<QString> &note, bool isBack)
{
    const qint64 id = m_stock->id;
    onDone(m_db->updateStockRNote(id, note), this, [this, note, isBack](const QFuture<int> &written) {
        const auto count = resultOf(written, lcStocknote(), "storing the note");
        // A stock removed meanwhile has no row to take the note: that is a failure too.
        if (!count || *count < 1) {
            YdHud::showToast(Langs::text(u"fails"));
            finishSave(false);
            return;
        }
        m_stock->rNote = note;
        YdHud::showToast(Langs::joined({Langs::text(u"baochun"), Langs::text(u"success")}));
        finishSave(true);
        if (isBack)
            leave();
    });
}

void StocknoteController::finishSave(bool ok)
{
    if (!m_saving)
        return;
    const std::shared_ptr<QPromise<bool>> promise = m_saving->promise;
    m_saving.reset();
    Q_EMIT savingChanged();
    promise->addResult(ok);
    promise->finish();
}

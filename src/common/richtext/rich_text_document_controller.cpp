#include "common/richtext/rich_text_document_controller.h"

#include "common/richtext/rich_text_embed_handler.h"
#include "common/richtext/rich_text_links.h"
#include "utils/app_paths.h"
#include "utils/future_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtConcurrent>

#include <algorithm>
#include <limits>
#include <utility>

struct RichTextDocumentController::Parsed
{
    std::optional<QJsonArray> ops;
    QString plainText;
};

RichTextDocumentController::RichTextDocumentController(QObject *parent)
    : QObject(parent)
    , m_assetRoot(AppPaths::current().assets())
{
    m_stepTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &RichTextDocumentController::loadStep);
}

RichTextDocumentController::~RichTextDocumentController() = default;

QTextDocument *RichTextDocumentController::document() const
{
    return m_textDocument ? m_textDocument->textDocument() : nullptr;
}

void RichTextDocumentController::setTextDocument(QQuickTextDocument *document)
{
    if (document == m_textDocument)
        return;
    stopLoading();
    if (m_loading && (!document || !document->textDocument())) {
        m_loading = false;
        // Without a document there is no text left to answer for.
        m_plainTextWaiters.clear();
        Q_EMIT loadingChanged();
    }
    delete m_handler;
    m_handler = nullptr;
    m_textDocument = document;
    if (QTextDocument *doc = this->document()) {
        m_handler = new RichTextEmbedHandler(doc, m_assetRoot, this);
        m_handler->setTextColor(m_textColor);
        apply();
    }
    Q_EMIT textDocumentChanged();
}

void RichTextDocumentController::setJson(const QString &json)
{
    if (json == m_json && document())
        return;
    m_json = json;
    apply();
    Q_EMIT jsonChanged();
}

bool RichTextDocumentController::load(const QString &json)
{
    m_json = json;
    apply();
    Q_EMIT jsonChanged();
    return m_valid;
}

void RichTextDocumentController::stopLoading()
{
    ++m_generation; // a read still under way is dropped when it comes back
    m_stepTimer.stop();
    QObject::disconnect(m_frameWait);
    m_decoder.reset();
    m_firstPartIn = false;
}

void RichTextDocumentController::afterNextFrame()
{
    // The text edit's window, when it has one that draws; else a short wait stands for the frame.
    auto *item = m_textDocument ? qobject_cast<QQuickItem *>(m_textDocument->parent()) : nullptr;
    QQuickWindow *window = item ? item->window() : nullptr;
    if (window && window->isExposed()) {
        m_frameWait = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            m_stepTimer.setInterval(0);
            m_stepTimer.start();
        }, Qt::SingleShotConnection);
        m_stepTimer.setInterval(frameWaitMs); // in case no frame comes (a window covered meanwhile)
        m_stepTimer.start();
        return;
    }
    m_stepTimer.setInterval(frameWaitMs);
    m_stepTimer.start();
}

void RichTextDocumentController::apply()
{
    stopLoading();
    m_editedWhileLoading = false;
    QTextDocument *doc = document();
    if (doc && m_json.size() >= largeText) {
        // Read on a worker; the document is empty meanwhile. Readable until the worker says otherwise.
        doc->clear();
        m_loadRevision = doc->revision();
        m_valid = true;
        if (!m_loading) {
            m_loading = true;
            Q_EMIT loadingChanged();
        }
        const int generation = m_generation;
        auto read = QtConcurrent::run([json = m_json] {
            Parsed out;
            out.ops = RichText::parse(json);
            if (out.ops)
                out.plainText = RichText::plainText(*out.ops);
            return out;
        });
        FutureUtils::then(read, this, [this, generation](const Parsed &result) { parsed(generation, result); });
        return;
    }
    const auto ops = RichText::parse(m_json);
    m_valid = bool(ops);
    if (!m_valid && doc)
        qCInfo(lcRichText, "a stored document could not be read: shown empty");
    m_plainText = RichText::plainText(ops.value_or(QJsonArray()));
    if (doc) {
        RichText::decode(ops.value_or(QJsonArray()), doc, m_style);
    }
    if (m_loading) {
        m_loading = false;
        Q_EMIT loadingChanged();
    }
    answerPlainTextWaiters();
    Q_EMIT loaded();
}

void RichTextDocumentController::parsed(int generation, const Parsed &result)
{
    QTextDocument *doc = document();
    if (generation != m_generation || !m_loading || !doc)
        return;
    checkLoadRevision();
    m_valid = bool(result.ops);
    if (!m_valid)
        qCInfo(lcRichText, "a stored document could not be read: shown empty");
    m_plainText = m_valid ? result.plainText : QStringLiteral("\n");
    m_decoder = std::make_unique<RichText::IncrementalDecoder>(result.ops.value_or(QJsonArray()), doc, m_style);
    m_loadRevision = doc->revision();
    answerPlainTextWaiters();
    loadStep();
}

void RichTextDocumentController::answerPlainTextWaiters()
{
    const std::vector<std::shared_ptr<QPromise<QString>>> waiters = std::exchange(m_plainTextWaiters, {});
    if (waiters.empty())
        return;
    const QString text = currentPlainText();
    for (const std::shared_ptr<QPromise<QString>> &waiter : waiters) {
        waiter->addResult(text);
        waiter->finish();
    }
}

void RichTextDocumentController::loadStep()
{
    QObject::disconnect(m_frameWait);
    if (!m_decoder)
        return;
    if (!document()) { // the text edit went while its text loaded
        stopLoading();
        return;
    }
    // The first part fills the first screen; once it is drawn, the rest goes in as one part: each frame
    // after a change costs the text edit time in proportion to its whole document, so more parts, each
    // drawn, would cost more in all and hold the window as long.
    const bool first = !m_firstPartIn;
    m_firstPartIn = true;
    checkLoadRevision();
    const bool done = m_decoder->step(first ? stepBudgetNs : std::numeric_limits<qint64>::max());
    m_loadRevision = document()->revision();
    if (!done) {
        afterNextFrame();
        return;
    }
    m_decoder.reset();
    // The decoder leaves the document unmodified; a change made while it came in keeps it modified.
    if (m_editedWhileLoading)
        document()->setModified(true);
    m_loading = false;
    Q_EMIT loadingChanged();
    Q_EMIT loaded();
}

void RichTextDocumentController::checkLoadRevision()
{
    const QTextDocument *doc = document();
    if (doc && doc->revision() != m_loadRevision)
        m_editedWhileLoading = true;
}

void RichTextDocumentController::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    if (m_handler) {
        m_handler->setTextColor(color);
        m_handler->redraw();
    }
    Q_EMIT textColorChanged();
}

void RichTextDocumentController::setLinkColor(const QColor &color)
{
    if (color == m_style.linkColor)
        return;
    m_style.linkColor = color;
    if (document())
        apply();
    Q_EMIT linkColorChanged();
}

void RichTextDocumentController::setAssetRoot(const QString &root)
{
    if (root == m_assetRoot)
        return;
    m_assetRoot = root;
    if (m_handler) {
        m_handler->setAssetRoot(root);
        apply();
    }
    Q_EMIT assetRootChanged();
}

QString RichTextDocumentController::toJson() const
{
    const QTextDocument *doc = document();
    // While a text loads the document holds only its beginning, and nothing has changed it.
    if (doc && !m_loading)
        return RichText::encodeJson(doc);
    return RichText::normalizedJson(RichText::parse(m_json).value_or(QJsonArray()));
}

QString RichTextDocumentController::currentPlainText() const
{
    const QTextDocument *doc = document();
    if (doc && !m_loading)
        return RichText::plainText(doc);
    // Once the worker has read a large text its plain text is known; before, it is read here.
    if (m_loading && !m_decoder)
        return RichText::plainTextOfJson(m_json).value_or(QStringLiteral("\n"));
    return m_plainText;
}

QFuture<QString> RichTextDocumentController::currentPlainTextWhenRead()
{
    if (!m_loading || m_decoder)
        return QtFuture::makeReadyFuture(currentPlainText());
    auto waiter = std::make_shared<QPromise<QString>>();
    waiter->start();
    m_plainTextWaiters.push_back(waiter);
    return waiter->future();
}

RichText::Snapshot RichTextDocumentController::snapshot() const
{
    const QTextDocument *doc = document();
    if (doc && !m_loading)
        return RichText::Snapshot(doc);
    return RichText::Snapshot::ofStored(m_json);
}

bool RichTextDocumentController::holdsLoadedText() const
{
    const QTextDocument *doc = document();
    if (!doc)
        return true;
    if (m_loading)
        return !m_editedWhileLoading && doc->revision() == m_loadRevision;
    // Every change the editor makes is an undo step, so the modified state comes back only with the text as
    // it was loaded.
    return !m_editedWhileLoading && !doc->isModified();
}

bool RichTextDocumentController::isBlank() const
{
    const QTextDocument *doc = document();
    if (!doc)
        return m_plainText.trimmed().isEmpty();
    if (m_loading)
        return false;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
            return false;
    }
    return true;
}

void RichTextDocumentController::showSaved(const RichText::Snapshot &from, const QString &json,
                                           const QString &plainText, bool unchanged)
{
    QTextDocument *doc = document();
    if (!unchanged || m_loading || !from.isCurrentOf(doc)) {
        load(json);
        return;
    }
    m_json = json;
    m_valid = true;
    m_plainText = plainText;
    m_editedWhileLoading = false;
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    Q_EMIT jsonChanged();
    Q_EMIT loaded();
}

QString RichTextDocumentController::linkAt(int position) const
{
    const QTextDocument *doc = document();
    return doc ? RichText::linkAt(doc, position) : QString();
}

bool RichTextDocumentController::isTappableLink(const QString &link)
{
    return RichTextLinks::isTappable(link);
}

QString RichTextDocumentController::embedLookAt(int position) const
{
    const QTextDocument *doc = document();
    if (!doc || !m_handler)
        return {};
    QTextCursor c(const_cast<QTextDocument *>(doc));
    c.setPosition(qBound(0, position + 1, doc->characterCount() - 1));
    if (c.charFormat().objectType() != RichText::EmbedObjectType)
        return {};
    using Look = RichTextEmbedHandler::Look;
    switch (m_handler->lookAt(position)) {
    case Look::Picture: return QStringLiteral("picture");
    case Look::Loading: return QStringLiteral("loading");
    case Look::Placeholder: return QStringLiteral("placeholder");
    case Look::Video: return QStringLiteral("video");
    case Look::TimeStamp: return QStringLiteral("timeStamp");
    case Look::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString RichTextDocumentController::exportTextOf(int start, int end) const
{
    const QTextDocument *doc = document();
    return doc ? RichText::exportText(doc, start, end) : QString();
}

bool RichTextDocumentController::copyRange(int start, int end) const
{
    if (start == end || !document())
        return false;
    QGuiApplication::clipboard()->setText(exportTextOf(start, end));
    return true;
}

void RichTextDocumentController::selectionChanged(int start, int end)
{
    m_selectionStart = std::min(start, end);
    m_selectionEnd = std::max(start, end);
    QClipboard *board = QGuiApplication::clipboard();
    if (!board->supportsSelection())
        return;
    // The text edit sets the selection clipboard after the selection has changed (on the mouse's release),
    // so the clipboard's own signal is where it is mended.
    if (!m_selectionWatch)
        m_selectionWatch = connect(board, &QClipboard::selectionChanged, this,
                                   &RichTextDocumentController::mendSelectionClipboard);
    mendSelectionClipboard();
}

void RichTextDocumentController::mendSelectionClipboard()
{
    const QTextDocument *doc = document();
    QClipboard *board = QGuiApplication::clipboard();
    if (!doc || m_selectionStart == m_selectionEnd || !board->ownsSelection())
        return;
    const int last = doc->characterCount() - 1;
    if (m_selectionEnd > last)
        return;
    QTextCursor raw(const_cast<QTextDocument *>(doc));
    raw.setPosition(m_selectionStart);
    raw.setPosition(m_selectionEnd, QTextCursor::KeepAnchor);
    const QString held = board->text(QClipboard::Selection);
    // Only the text edit's own raw copy of this selection is replaced (not another field's selection).
    if (held != QTextDocumentFragment(raw).toPlainText())
        return;
    const QString text = exportTextOf(m_selectionStart, m_selectionEnd);
    if (text != held)
        board->setText(text, QClipboard::Selection);
}

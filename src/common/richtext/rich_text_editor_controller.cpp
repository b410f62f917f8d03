/*
 * Edits the QTextDocument of a text edit: formats a selection or what is typed next, undoes and
 * redoes, and inserts pasted content and pictures. The view reports its selection through
 * setSelection(), edits work on a cursor rebuilt from that stored range, and selectionRequested()
 * sends the new caret back. A format chosen without a selection waits in m_pending;
 * contentsChange() notes the text typed there and a queued applyPending() formats it, unless
 * typeText() has already inserted it formatted. m_editing is set around the controller's own edits
 * so that contentsChange() doesn't take them for typing. formatsMayHaveChanged() then brings the
 * bold, italic and colour properties up to date.
 */
#include "common/richtext/rich_text_editor_controller.h"

#include "common/langs/langs.h"
#include "common/richtext/rich_text_links.h"
#include "common/richtext/rich_text_paste.h"
#include "utils/file_pick_dialog.h"
#include "utils/yd_hud.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

const QColor RichTextEditorController::red{0xF4, 0x43, 0x36};
const QColor RichTextEditorController::yellow{0xFF, 0xEB, 0x3B};
const QColor RichTextEditorController::green{0x4C, 0xAF, 0x50};
const QColor RichTextEditorController::blue{0x21, 0x96, 0xF3};

namespace {

const QLatin1String boldKey("bold");
const QLatin1String italicKey("italic");
const QLatin1String colorKey("color");

// Embeds are told apart because setCharFormat() replaces a character's whole format: given a text
// format, an embed would lose the object type or image format that makes it one.
bool isEmbed(const QTextCharFormat &f)
{
    return f.objectType() == RichText::EmbedObjectType || f.isImageFormat();
}

} // namespace

RichTextEditorController::RichTextEditorController(QObject *parent)
    : QObject(parent)
{
}

RichTextEditorController::~RichTextEditorController() = default;

void RichTextEditorController::setTextDocument(QQuickTextDocument *document)
{
    if (document == m_textDocument)
        return;
    m_textDocument = document;
    setDocument(document ? document->textDocument() : nullptr);
    Q_EMIT textDocumentChanged();
}

void RichTextEditorController::setDocument(QTextDocument *document)
{
    // Without this, edits in the previous document would still reach contentsChange() with
    // positions that mean nothing in the new one. Disconnecting a handle that was never connected
    // does nothing.
    disconnect(m_contents);
    disconnect(m_undo);
    disconnect(m_redo);
    m_document = document;
    // The waiting formats and the selection are positions in the old document, so neither carries
    // over.
    m_pending.reset();
    m_start = m_end = 0;
    if (document) {
        // A document tells its changes only once it has a layout.
        document->documentLayout();
        m_contents = connect(document, &QTextDocument::contentsChange, this, &RichTextEditorController::contentsChange);
        m_undo = connect(document, &QTextDocument::undoAvailable, this, &RichTextEditorController::undoStateChanged);
        m_redo = connect(document, &QTextDocument::redoAvailable, this, &RichTextEditorController::undoStateChanged);
    }
    // Told for a null document too: canUndo() and canRedo() then turn false.
    Q_EMIT undoStateChanged();
    formatsMayHaveChanged();
}

void RichTextEditorController::setNormalColor(const QColor &color)
{
    if (color == m_normalColor)
        return;
    m_normalColor = color;
    Q_EMIT normalColorChanged();
    // Text without a "color" attribute shows the normal colour, so the colour at the caret may
    // change with it.
    _updateCurrentTextColor();
}

void RichTextEditorController::setLinkColor(const QColor &color)
{
    if (color == m_style.linkColor)
        return;
    m_style.linkColor = color;
    Q_EMIT linkColorChanged();
}

void RichTextEditorController::setPictureFolder(const QString &folder)
{
    if (folder == m_pictures.folder())
        return;
    m_pictures.setFolder(folder);
    Q_EMIT pictureFolderChanged();
}

bool RichTextEditorController::isBold() const
{
    return m_bold;
}

bool RichTextEditorController::isItalic() const
{
    return m_italic;
}

bool RichTextEditorController::canUndo() const
{
    return m_document && m_document->isUndoAvailable();
}

bool RichTextEditorController::canRedo() const
{
    return m_document && m_document->isRedoAvailable();
}

// Needs a document; callers check that first. The anchor is at m_start and the moving end at
// m_end.
QTextCursor RichTextEditorController::selectionCursor() const
{
    QTextCursor c(m_document);
    // characterCount() includes the final paragraph end, so the last caret position is one less:
    // "abc" counts 4 and the caret goes from 0 to 3. The stored range can lie beyond that after
    // text was removed, hence the bounds.
    const int last = m_document->characterCount() - 1;
    c.setPosition(qBound(0, m_start, last));
    if (m_end != m_start)
        c.setPosition(qBound(0, m_end, last), QTextCursor::KeepAnchor);
    return c;
}

QJsonObject RichTextEditorController::caretAttributes() const
{
    if (!m_document)
        return {};
    // Chosen formats win over those in the text, but only while the caret is still where they were
    // chosen or where typing has carried it.
    if (m_start == m_end && m_pending && m_pendingAt == m_start)
        return *m_pending;
    const QTextCursor c = selectionCursor();
    QJsonObject a = RichText::attributesAt(c);
    if (!c.hasSelection()) {
        // The character before the caret gives what is typed next; an embed passes on no formats of its
        // own kind, only its attributes.
        return a;
    }
    return a;
}

// True only when each piece of text in the selection has the attribute, so a mixed selection
// counts as not having it. Empty paragraphs have no fragments and don't count; a selection of line
// breaks alone gives false.
bool RichTextEditorController::selectionHas(const QString &name) const
{
    const QTextCursor c = selectionCursor();
    if (!c.hasSelection())
        return caretAttributes().value(name).toBool();
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    bool any = false;
    for (QTextBlock b = m_document->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Both ranges are half-open: for a selection [3, 6), a fragment [0, 3) ends where it
            // starts and is skipped, while [2, 4) counts.
            if (frag.position() + frag.length() <= start || frag.position() >= end)
                continue;
            if (!RichText::attributesOf(frag.charFormat()).value(name).toBool())
                return false;
            any = true;
        }
    }
    return any;
}

// Takes the ends in either order and stores them ordered. An unchanged range returns early, which
// ends the round trip after selectionRequested(). Chosen formats are kept while applyPending() is
// queued, because typing moves the caret before the typed text has been formatted.
void RichTextEditorController::setSelection(int start, int end)
{
    if (start > end)
        std::swap(start, end);
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    // Formats chosen at the caret last until the caret goes elsewhere.
    if (m_pending && !(start == end && start == m_pendingAt) && !m_applyQueued)
        m_pending.reset();
    Q_EMIT selectionChanged();
    formatsMayHaveChanged();
}

// An empty object is a choice too: it means plain text, whereas no value at all leaves new text to
// take the format of its surroundings. Setting m_typedFrom to -1 says that no typed text is
// waiting.
void RichTextEditorController::setPending(QJsonObject attributes)
{
    m_pending = std::move(attributes);
    m_pendingAt = m_start;
    m_typedFrom = -1;
    formatsMayHaveChanged();
}

// Follows typing at the caret that holds chosen formats. With the choice made at 5, typing "a" and
// then "b" before the queue runs gives m_typedFrom 5 and m_pendingAt 6, then 7, so one
// applyPending() formats [5, 7).
void RichTextEditorController::contentsChange(int position, int removed, int added)
{
    if (m_editing || !m_pending)
        return;
    if (added > 0 && position == m_pendingAt) {
        // Typed at the caret: the new text takes the chosen formats, in the same undo step.
        if (m_typedFrom < 0)
            m_typedFrom = position;
        m_pendingAt = position + added;
        if (!m_applyQueued) {
            // Queued, since the document is still in the middle of reporting this change; the flag
            // keeps several keystrokes to one call.
            m_applyQueued = true;
            QMetaObject::invokeMethod(this, &RichTextEditorController::applyPending, Qt::QueuedConnection);
        }
        return;
    }
    // A change anywhere else drops the choice, unless typed text still waits for it.
    if (removed > 0 || added > 0) {
        if (!m_applyQueued)
            m_pending.reset();
    }
}

void RichTextEditorController::applyPending()
{
    m_applyQueued = false;
    // m_typedFrom is negative here when setPending() ran between the typing and this call; the
    // newer choice then stays for the next characters.
    if (!m_pending || !m_document || m_typedFrom < 0) {
        formatsMayHaveChanged();
        return;
    }
    // The document may have become shorter since the call was queued, so both ends are brought
    // back into it.
    const int last = m_document->characterCount() - 1;
    const int from = qBound(0, m_typedFrom, last);
    const int to = qBound(0, m_pendingAt, last);
    m_typedFrom = -1;
    const QJsonObject attributes = *m_pending;
    // What follows now carries the formats itself: the next typed characters take them from it.
    m_pending.reset();
    if (from < to) {
        m_editing = true;
        QTextCursor c(m_document);
        // Joins the formatting to the typing's undo step; otherwise the first undo would only take
        // the formats away and leave the text.
        c.joinPreviousEditBlock();
        for (QTextBlock b = m_document->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                // The part of the fragment that was typed: if [5, 7) was typed and merged into a
                // fragment [0, 7), only 5 to 7 is formatted.
                const int pFrom = qMax(from, frag.position());
                const int pTo = qMin(to, frag.position() + frag.length());
                if (pFrom >= pTo || isEmbed(frag.charFormat()))
                    continue;
                QTextCursor piece(m_document);
                piece.setPosition(pFrom);
                piece.setPosition(pTo, QTextCursor::KeepAnchor);
                piece.setCharFormat(RichText::charFormatFor(attributes, m_style));
            }
        }
        c.endEditBlock();
        m_editing = false;
    }
    formatsMayHaveChanged();
}

// Takes over a key's text only when formats are waiting at this very caret. After the insertion
// the choice is dropped, as the following characters take their format from the inserted ones.
bool RichTextEditorController::typeText(const QString &text)
{
    if (!m_document || m_readOnly || !m_pending || m_start != m_end || m_pendingAt != m_start || text.isEmpty())
        return false;
    for (QChar c : text) {
        // Control characters such as a line break or backspace are left to the text edit.
        // Surrogates are let through because half of a pair is not printable by itself, though the
        // pair may be.
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    const QJsonObject attributes = *m_pending;
    m_pending.reset();
    QTextCursor c = selectionCursor();
    m_editing = true;
    c.insertText(text, RichText::charFormatFor(attributes, m_style));
    m_editing = false;
    // Stored before the signal, so that setSelection() finds nothing new when the view reports
    // this caret back.
    m_start = m_end = c.position();
    Q_EMIT selectionRequested(c.position(), c.position());
    formatsMayHaveChanged();
    return true;
}

// A null or undefined value removes the attribute. At a caret nothing in the document changes: the
// current attributes are copied, altered and kept as the pending choice.
void RichTextEditorController::setAttribute(const QString &name, const QJsonValue &value)
{
    if (!m_document || m_readOnly)
        return;
    if (m_start == m_end) {
        QJsonObject a = caretAttributes();
        if (value.isNull() || value.isUndefined())
            a.remove(name);
        else
            a.insert(name, value);
        setPending(a);
        return;
    }
    QTextCursor c = selectionCursor();
    m_editing = true;
    RichText::setInlineAttribute(c, name, value, m_style);
    m_editing = false;
    formatsMayHaveChanged();
}

void RichTextEditorController::toggleBold()
{
    // A partly bold selection becomes bold throughout on the first toggle and loses it on the
    // second, because selectionHas() wants the attribute everywhere.
    setAttribute(boldKey, selectionHas(boldKey) ? QJsonValue() : QJsonValue(true));
}

void RichTextEditorController::toggleItalic()
{
    setAttribute(italicKey, selectionHas(italicKey) ? QJsonValue() : QJsonValue(true));
}

void RichTextEditorController::clearFormatting()
{
    if (!m_document || m_readOnly)
        return;
    if (m_start == m_end) {
        // An empty choice rather than none: after bold text, none would let the next characters
        // become bold as well.
        setPending({});
        return;
    }
    QTextCursor c = selectionCursor();
    m_editing = true;
    RichText::clearInlineAttributes(c, m_style);
    m_editing = false;
    formatsMayHaveChanged();
}

void RichTextEditorController::applyColor(const QColor &color)
{
    // Compared as 8-bit ARGB values, since QColor's own comparison also tells colour models apart.
    if (color.rgba() == m_normalColor.rgba())
        setAttribute(colorKey, QJsonValue());
    else
        setAttribute(colorKey, colorToHex(color));
}

QVariantList RichTextEditorController::colorChoices() const
{
    return {red, yellow, green, blue, m_normalColor};
}

void RichTextEditorController::undo()
{
    step(&QTextDocument::undo);
}

void RichTextEditorController::redo()
{
    step(&QTextDocument::redo);
}

// Shared by undo and redo. The document moves the cursor to the place of the change; with nothing
// to undo or redo it stays at the old caret. The stored range isn't set here but follows through
// setSelection().
void RichTextEditorController::step(void (QTextDocument::*move)(QTextCursor *))
{
    if (!m_document || m_readOnly)
        return;
    m_pending.reset();
    QTextCursor c(m_document);
    c.setPosition(qBound(0, m_start, m_document->characterCount() - 1));
    m_editing = true;
    (m_document->*move)(&c);
    m_editing = false;
    Q_EMIT selectionRequested(c.position(), c.position());
    formatsMayHaveChanged();
}

void RichTextEditorController::paste()
{
    pasteMimeData(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

void RichTextEditorController::pasteSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        pasteMimeData(clipboard->mimeData(QClipboard::Selection));
}

// Content that needs a picture is written to the pictures folder first, and only the resulting
// path goes into the document.
bool RichTextEditorController::pasteMimeData(const QMimeData *mime)
{
    if (!m_document || m_readOnly)
        return false;
    using RichTextPaste::Content;
    const Content content = RichTextPaste::contentOf(mime);
    switch (content.kind) {
    case Content::Nothing:
        return false;
    case Content::Files: {
        bool any = false;
        for (const QString &file : content.files) {
            RichTextPictureFolder::Refusal why = RichTextPictureFolder::Refusal::None;
            const auto path = m_pictures.copyFile(file, &why);
            if (!path) {
                refused(why);
                // The first refused file ends the paste, but earlier pictures stay: with the
                // second of three refused, the first is in, the third isn't tried, and the result
                // is true.
                return any;
            }
            // insertPicture() stands first so that the short-circuit can't skip it once a file is
            // in.
            any = insertPicture(*path) || any;
        }
        return any;
    }
    case Content::Picture: {
        RichTextPictureFolder::Refusal why = RichTextPictureFolder::Refusal::None;
        const auto path = m_pictures.writeBytes(content.pngBytes, &why);
        if (!path) {
            refused(why);
            return false;
        }
        return insertPicture(*path);
    }
    case Content::Html: {
        bool failed = false;
        const QJsonArray ops = RichTextPaste::opsFromHtml(content.text, [this, &failed](const QByteArray &bytes) {
            const auto path = m_pictures.writeBytes(bytes);
            failed = failed || !path;
            return path;
        });
        // One message however many pictures failed; the operations that came out of the text are
        // still inserted.
        if (failed)
            refused(RichTextPictureFolder::Refusal::WriteFailed);
        if (ops.isEmpty())
            return false;
        insertOps(ops);
        return true;
    }
    case Content::PlainText: {
        if (content.text.isEmpty())
            return false;
        QJsonObject op{{QLatin1String("insert"), content.text}};
        // Read before insertOps(), which drops both the pending formats and the selected text.
        const QJsonObject a = caretAttributes();
        if (!a.isEmpty())
            op.insert(QLatin1String("attributes"), a);
        insertOps(QJsonArray{op});
        return true;
    }
    }
    return false;
}

// Replaces the selection with a list of insert operations. The edit block makes the removal and
// all insertions one undo step.
void RichTextEditorController::insertOps(const QJsonArray &ops)
{
    m_pending.reset();
    QTextCursor c = selectionCursor();
    m_editing = true;
    c.beginEditBlock();
    c.removeSelectedText();
    for (const QJsonValue &v : ops) {
        const QJsonObject op = v.toObject();
        const QJsonObject a = op.value(QLatin1String("attributes")).toObject();
        const QJsonValue insert = op.value(QLatin1String("insert"));
        if (insert.isObject()) {
            const QJsonObject e = insert.toObject();
            // An embed is an object with a single key, its kind, and the value belonging to it; an
            // object of another size is skipped.
            if (e.size() == 1)
                RichText::insertEmbed(c, e.constBegin().key(), e.constBegin().value(), a, m_style);
            continue;
        }
        QString text = insert.toString();
        text.remove(u'\r');
        // This character stands for an embed in the document's text, so pasted text must not bring
        // one in without an embed behind it.
        text.remove(RichText::embedChar);
        const QTextCharFormat f = RichText::charFormatFor(a, m_style);
        // A view into `text`, which must therefore stay unchanged while the loop runs. "a\n\nb"
        // gives "a", a new paragraph, an empty piece that is skipped, another paragraph, then "b".
        QStringView rest(text);
        while (!rest.isEmpty()) {
            const qsizetype nl = rest.indexOf(u'\n');
            const QStringView piece = nl < 0 ? rest : rest.left(nl);
            if (!piece.isEmpty())
                c.insertText(piece.toString(), f);
            if (nl < 0)
                break;
            // The new paragraph keeps the current one's block format, while the break itself gets
            // no character formats.
            c.insertBlock(c.blockFormat(), QTextCharFormat());
            rest = rest.mid(nl + 1);
        }
    }
    c.endEditBlock();
    m_editing = false;
    m_start = m_end = c.position();
    Q_EMIT selectionRequested(c.position(), c.position());
    formatsMayHaveChanged();
}

// Expects a path already inside the pictures folder and a document that can be edited; both
// callers check this first.
bool RichTextEditorController::insertPicture(const QString &path)
{
    m_pending.reset();
    // At the end of the selection, which stays as it was.
    QTextCursor c(m_document);
    c.setPosition(qBound(0, qMax(m_start, m_end), m_document->characterCount() - 1));
    m_editing = true;
    RichText::insertEmbed(c, RichText::imageKind, path, {}, m_style);
    m_editing = false;
    m_start = m_end = c.position();
    Q_EMIT selectionRequested(c.position(), c.position());
    formatsMayHaveChanged();
    return true;
}

bool RichTextEditorController::insertPictureFile(const QUrl &file)
{
    if (!m_document || m_readOnly)
        return false;
    // A remote address has no local path to copy from, so it is refused with the same message as a
    // file that is no picture.
    if (!file.isLocalFile()) {
        refused(RichTextPictureFolder::Refusal::NotAPicture);
        return false;
    }
    RichTextPictureFolder::Refusal why = RichTextPictureFolder::Refusal::None;
    const auto path = m_pictures.copyFile(file.toLocalFile(), &why);
    if (!path) {
        refused(why);
        return false;
    }
    return insertPicture(*path);
}

QStringList RichTextEditorController::pictureNameFilters()
{
    return {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.gif"),
            QStringLiteral("*.bmp"), QStringLiteral("*.webp")};
}

// Returns without waiting for the answer. insertPictureFile() checks again when it comes, so an
// editor that turned read-only meanwhile takes no picture.
void RichTextEditorController::pickPicture()
{
    // The dialog closes with this controller, and its answer then reaches nothing.
    const QPointer<RichTextEditorController> self(this);
    FilePickDialog::pick(
        FilePickDialog::Mode::Open, Langs::text(u"charutupian"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        [self](const QString &path) {
            if (!self)
                return;
            // An empty path means that no file was chosen; pictureDialogClosed() is still sent
            // below.
            if (!path.isEmpty())
                self->insertPictureFile(QUrl::fromLocalFile(path));
            Q_EMIT self->pictureDialogClosed();
        },
        this, pictureNameFilters());
}

void RichTextEditorController::refused(RichTextPictureFolder::Refusal why)
{
    using R = RichTextPictureFolder::Refusal;
    switch (why) {
    case R::None:
        return;
    case R::NotAPicture:
        YdHud::showToast(Langs::text(u"feitupianwenjian"));
        return;
    case R::TooLarge:
        YdHud::showToast(Langs::text(u"tupianguoda"));
        return;
    case R::WriteFailed:
        YdHud::showToast(Langs::text(u"fails"));
        return;
    }
}

QString RichTextEditorController::tappableLinkAt(int position) const
{
    // The final paragraph end is no character of the text: in "abc", positions 0 to 2 are looked
    // up and 3 gives "".
    if (!m_document || position < 0 || position >= m_document->characterCount() - 1)
        return {};
    const QString link = RichText::linkAt(m_document, position);
    return RichTextLinks::isTappable(link) ? link : QString();
}

bool RichTextEditorController::requestLink(const QString &link)
{
    if (!RichTextLinks::isTappable(link))
        return false;
    Q_EMIT linkRequested(link);
    return true;
}

QString RichTextEditorController::colorToHex(const QColor &color)
{
    return RichText::colorToHex(color);
}

std::optional<QColor> RichTextEditorController::_fromHex(const QString &text)
{
    return RichText::colorFromHex(text);
}

// Without a "color" attribute the result is the normal colour. The signal is sent only on a real
// change, so this can be called after any edit.
void RichTextEditorController::_updateCurrentTextColor()
{
    QColor color = m_normalColor;
    const QJsonValue value = caretAttributes().value(colorKey);
    if (value.isString()) {
        // A value that is no colour leaves the colour as it was.
        const auto c = _fromHex(value.toString());
        color = c ? *c : m_textColor;
    }
    if (color != m_textColor) {
        m_textColor = color;
        Q_EMIT textColorChanged();
    }
}

// Called after edits and selection changes. The cached values let one formatChanged() serve both
// properties and keep it silent when neither differs. The document is tested first because
// selectionHas() can't work without one.
void RichTextEditorController::formatsMayHaveChanged()
{
    const bool bold = m_document && selectionHas(boldKey);
    const bool italic = m_document && selectionHas(italicKey);
    if (bold != m_bold || italic != m_italic) {
        m_bold = bold;
        m_italic = italic;
        Q_EMIT formatChanged();
    }
    _updateCurrentTextColor();
}

#pragma once

#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_picture_folder.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QMimeData;
class QTextCursor;

// The editing half of a rich-text editor: formats of the selection (or of what is typed next at a caret),
// undo and redo, the text colour at the caret, pasting and inserting pictures, and the request to open a
// link. Works on the QTextDocument of a QML TextEdit; the TextEdit tells it the selection, and it asks
// the TextEdit to move the selection after it inserts (selectionRequested).
//
//   TextEdit { id: edit
//       RichTextEditorController { id: editing; textDocument: edit.textDocument
//           onSelectionRequested: (s, e) => edit.select(s, e) }
//       onCursorPositionChanged: editing.setSelection(edit.selectionStart, edit.selectionEnd) ... }
class RichTextEditorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(QColor normalColor READ normalColor WRITE setNormalColor NOTIFY normalColorChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY textColorChanged)
    Q_PROPERTY(bool bold READ isBold NOTIFY formatChanged)
    Q_PROPERTY(bool italic READ isItalic NOTIFY formatChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStateChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(QString pictureFolder READ pictureFolder WRITE setPictureFolder NOTIFY pictureFolderChanged)
    // The editor's: while it is read-only (a save running, a text coming in) nothing here changes the text.
    Q_PROPERTY(bool readOnly MEMBER m_readOnly NOTIFY readOnlyChanged)

public:
    // The colours of the colour row, in order; the fifth is the normal text colour (no attribute).
    static const QColor red;
    static const QColor yellow;
    static const QColor green;
    static const QColor blue;

    explicit RichTextEditorController(QObject *parent = nullptr);
    ~RichTextEditorController() override;

    QQuickTextDocument *textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument *document);
    // For callers without a TextEdit (tests, benches): edits `document` directly.
    void setDocument(QTextDocument *document);
    QTextDocument *document() const { return m_document; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly)
    {
        if (readOnly != m_readOnly) {
            m_readOnly = readOnly;
            Q_EMIT readOnlyChanged();
        }
    }

    QColor normalColor() const { return m_normalColor; }
    void setNormalColor(const QColor &color);
    QColor linkColor() const { return m_style.linkColor; }
    void setLinkColor(const QColor &color);
    // The colour of the text at the caret (of what is typed next).
    QColor textColor() const { return m_textColor; }
    bool isBold() const;
    bool isItalic() const;
    bool canUndo() const;
    bool canRedo() const;
    int selectionStart() const { return m_start; }
    int selectionEnd() const { return m_end; }
    QString pictureFolder() const { return m_pictures.folder(); }
    void setPictureFolder(const QString &folder);
    RichTextPictureFolder &pictures() { return m_pictures; }

    // The selection of the TextEdit (start == end: the caret), told on every change of it.
    Q_INVOKABLE void setSelection(int start, int end);

    // Typed text (a key's text): with formats chosen at the caret, inserted here with them, in one undo step
    // with what is typed after it; false (nothing done) otherwise, for the TextEdit to insert it itself.
    Q_INVOKABLE bool typeText(const QString &text);

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void toggleItalic();
    Q_INVOKABLE void clearFormatting();
    // The colour picked in the colour row: the normal colour removes "color", any other sets it.
    Q_INVOKABLE void applyColor(const QColor &color);
    // The five colours of the colour row, in order (the fifth is normalColor).
    Q_INVOKABLE QVariantList colorChoices() const;

    // Pastes the clipboard (Ctrl+V, Shift+Insert, the context menu) or, on X11, the selection (middle click).
    Q_INVOKABLE void paste();
    Q_INVOKABLE void pasteSelection();
    // Pastes `mime` at the selection; false when nothing was inserted.
    bool pasteMimeData(const QMimeData *mime);
    // Copies a picture file into the pictures folder and embeds it at the end of the selection; false (with
    // a toast) when it is no picture, too large or cannot be written.
    Q_INVOKABLE bool insertPictureFile(const QUrl &file);
    // Opens the app's file dialog on the pictures folder, listing pictures only; the file chosen is inserted
    // as by insertPictureFile. pictureDialogClosed follows either way.
    Q_INVOKABLE void pickPicture();
    // The name filters of that dialog.
    static QStringList pictureNameFilters();
    // The link at a position, when it is one the app opens ("" otherwise).
    Q_INVOKABLE QString tappableLinkAt(int position) const;
    // Asks to open a link of the text (Ctrl+click, the context menu): linkRequested when it is one the app
    // opens (a web or stock link), else nothing.
    Q_INVOKABLE bool requestLink(const QString &link);

    // "#RRGGBB", upper case, of an opaque colour.
    Q_INVOKABLE static QString colorToHex(const QColor &color);
    // A stored colour value: "#" removed, six hexadecimal digits opaque, eight ARGB; nullopt otherwise.
    static std::optional<QColor> _fromHex(const QString &text);
    // textColor from the style of the selection (or what is typed next).
    void _updateCurrentTextColor();

    // The attributes that what is typed next takes at the caret (after a format was chosen there).
    std::optional<QJsonObject> pendingAttributes() const { return m_pending; }

Q_SIGNALS:
    void textDocumentChanged();
    void normalColorChanged();
    void linkColorChanged();
    void textColorChanged();
    void formatChanged();
    void undoStateChanged();
    void selectionChanged();
    void pictureFolderChanged();
    // The TextEdit is to select this range (start == end: put the caret there).
    void selectionRequested(int start, int end);
    // A link is to be opened (handleLinkTap).
    void linkRequested(const QString &link);
    // The picture dialog was answered (with a file or without): the editor takes the focus back.
    void pictureDialogClosed();

Q_SIGNALS:
    void readOnlyChanged();

private:
    bool m_readOnly = false;
    void step(void (QTextDocument::*move)(QTextCursor *)); // undo or redo, the caret kept in the text
    QTextCursor selectionCursor() const;
    QJsonObject caretAttributes() const;
    bool selectionHas(const QString &name) const;
    void setAttribute(const QString &name, const QJsonValue &value);
    void setPending(QJsonObject attributes);
    void contentsChange(int position, int removed, int added);
    void applyPending();
    void insertOps(const QJsonArray &ops);
    bool insertPicture(const QString &path);
    void refused(RichTextPictureFolder::Refusal why);
    void formatsMayHaveChanged();

    QPointer<QQuickTextDocument> m_textDocument;
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_contents;
    QMetaObject::Connection m_undo;
    QMetaObject::Connection m_redo;
    RichText::Style m_style;
    QColor m_normalColor{Qt::black};
    QColor m_textColor{Qt::black};
    int m_start = 0;
    int m_end = 0;
    // Formats chosen at the caret: what is typed at m_pendingAt takes them.
    std::optional<QJsonObject> m_pending;
    int m_pendingAt = -1;
    int m_typedFrom = -1; // typed text waiting for the pending formats: [m_typedFrom, m_pendingAt)
    bool m_applyQueued = false;
    bool m_editing = false;
    bool m_bold = false;
    bool m_italic = false;
    RichTextPictureFolder m_pictures;
};

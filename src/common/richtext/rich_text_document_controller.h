#pragma once

#include "common/richtext/rich_text_document.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QQuickTextDocument>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class RichTextEmbedHandler;

// Puts a stored rich-text document into the QTextDocument of a QML TextEdit and reads it back: decodes the
// JSON text, draws the embeds (pictures, videos, timestamps), and answers what is at a position.
//
// A large text (largeText characters of JSON or more) is read on a worker thread; its beginning is put into
// the document and drawn first, then the rest in one part. Meanwhile `loading` is true (an editor stays
// read-only),
// toJson() and currentPlainText() answer for the whole text, and valid, plainText and loaded() follow
// once it is all in. A smaller text loads at once, as before.
//
//   TextEdit { id: edit; RichTextDocumentController { textDocument: edit.textDocument; json: note } }
class RichTextDocumentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY loaded)
    Q_PROPERTY(QString plainText READ plainText NOTIFY loaded)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
    Q_PROPERTY(QString assetRoot READ assetRoot WRITE setAssetRoot NOTIFY assetRootChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    static constexpr qsizetype largeText = 64 * 1024;
    // The time the first part of a large text may take on the UI thread, and the longest wait for its frame.
    static constexpr qint64 stepBudgetNs = 8'000'000;
    static constexpr int frameWaitMs = 100;

    explicit RichTextDocumentController(QObject *parent = nullptr);
    ~RichTextDocumentController() override;

    QQuickTextDocument *textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument *document);
    QTextDocument *document() const;

    QString json() const { return m_json; }
    void setJson(const QString &json);
    // Whether the last text loaded could be read (an unreadable one leaves the document empty).
    bool isValid() const { return m_valid; }
    // The plain text of the document as loaded (one U+FFFC per embed, a final line break).
    QString plainText() const { return m_plainText; }

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor linkColor() const { return m_style.linkColor; }
    void setLinkColor(const QColor &color);
    // The asset folder that "assets/…" pictures come from (the application's, unless set).
    QString assetRoot() const { return m_assetRoot; }
    void setAssetRoot(const QString &root);

    // Loads `json`; false when it cannot be read. A large text is read on a worker thread: true then, and
    // `valid` tells after loaded().
    Q_INVOKABLE bool load(const QString &json);
    bool isLoading() const { return m_loading; }
    // The document as stored JSON text, and its plain text now.
    Q_INVOKABLE QString toJson() const;
    Q_INVOKABLE QString currentPlainText() const;
    // What currentPlainText() gives, without reading the text on this thread: while a large text is still
    // read on the worker, once that is done (from what it read); at once otherwise. A text loaded meanwhile
    // answers for itself; with the document gone the future is canceled.
    QFuture<QString> currentPlainTextWhenRead();
    // What toJson() and currentPlainText() would give, to be worked out on another thread.
    RichText::Snapshot snapshot() const;
    // Whether the document still holds the text last loaded (json, or the text showSaved() showed) as it
    // came: nothing typed, pasted, formatted or coloured since, or all of it undone. It reads the
    // document's modified state, so it costs nothing on a large text. While a text comes in it holds
    // unless the document was changed meanwhile (by anything but the loading).
    bool holdsLoadedText() const;
    // Whether the document's plain text is only white space and line breaks; it stops at the first
    // paragraph holding anything else (an embed counts). False while a text comes in.
    bool isBlank() const;
    // Shows `json`, the text worked out from `from` (with `plainText` its plain text), as load(json) does.
    // When the document is still as `from` found it and `json` is what it holds (`unchanged`), the text is
    // not put in again: it becomes the loaded text as it stands, without undo steps, unmodified, loaded()
    // told.
    void showSaved(const RichText::Snapshot &from, const QString &json, const QString &plainText, bool unchanged);
    // The export text of [start, end) (a "timeStamp" embed gives its text), and the copy of a selection:
    // that text on the clipboard. False (the clipboard unchanged) for an empty range.
    Q_INVOKABLE QString exportTextOf(int start, int end) const;
    Q_INVOKABLE bool copyRange(int start, int end) const;
    // The text edit's current selection. Where the platform has a selection clipboard (X11), the text edit
    // puts a mouse selection there itself, as the document's raw text (an object character for an embed);
    // while that is what the clipboard holds, it is replaced by the selection's export text, as a copy
    // takes.
    Q_INVOKABLE void selectionChanged(int start, int end);
    // The "link" attribute at a position ("" when none).
    Q_INVOKABLE QString linkAt(int position) const;
    // Whether a tap on this link belongs to the link (web and app links).
    Q_INVOKABLE static bool isTappableLink(const QString &link);
    // How the embed at a position is drawn: "picture", "loading", "placeholder", "video", "timeStamp",
    // "unknown", or "" when there is none.
    Q_INVOKABLE QString embedLookAt(int position) const;

Q_SIGNALS:
    void textDocumentChanged();
    void jsonChanged();
    void textColorChanged();
    void linkColorChanged();
    void assetRootChanged();
    // A text was loaded into the document.
    void loaded();
    void loadingChanged();

private:
    struct Parsed;
    void apply();
    void stopLoading();
    void parsed(int generation, const Parsed &result);
    void loadStep();
    // Notes a change made to the document since the loading's last step (while a text comes in).
    void checkLoadRevision();
    // Gives the waiting currentPlainTextWhenRead() futures their answer.
    void answerPlainTextWaiters();
    void afterNextFrame();
    void mendSelectionClipboard();

    QPointer<QQuickTextDocument> m_textDocument;
    RichTextEmbedHandler *m_handler = nullptr;
    std::unique_ptr<RichText::IncrementalDecoder> m_decoder;
    QTimer m_stepTimer;
    QMetaObject::Connection m_frameWait;
    int m_generation = 0;
    bool m_loading = false;
    // While a large text comes in: the document's revision after the loading's last change, and whether
    // anything else changed the document meanwhile (it then ends modified).
    int m_loadRevision = 0;
    bool m_editedWhileLoading = false;
    std::vector<std::shared_ptr<QPromise<QString>>> m_plainTextWaiters;
    bool m_firstPartIn = false;
    QString m_json;
    bool m_valid = true;
    QString m_plainText = QStringLiteral("\n");
    QColor m_textColor{Qt::black};
    RichText::Style m_style;
    QString m_assetRoot;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    QMetaObject::Connection m_selectionWatch;
};

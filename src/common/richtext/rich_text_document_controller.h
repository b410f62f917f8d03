#pragma once

#include "common/richtext/rich_text_document.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

class RichTextEmbedHandler;

// Puts a stored rich-text document into the QTextDocument of a QML TextEdit and reads it back: decodes the
// JSON text, draws the embeds (pictures, videos, timestamps), and answers what is at a position.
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

public:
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

    // Loads `json` now; false when it cannot be read.
    Q_INVOKABLE bool load(const QString &json);
    // The document as stored JSON text, and its plain text now.
    Q_INVOKABLE QString toJson() const;
    Q_INVOKABLE QString currentPlainText() const;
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

private:
    void apply();

    QPointer<QQuickTextDocument> m_textDocument;
    RichTextEmbedHandler *m_handler = nullptr;
    QString m_json;
    bool m_valid = true;
    QString m_plainText = QStringLiteral("\n");
    QColor m_textColor{Qt::black};
    RichText::Style m_style;
    QString m_assetRoot;
};

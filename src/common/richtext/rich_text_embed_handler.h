#pragma once

#include "common/richtext/rich_text_links.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTextObjectInterface>

class QTextDocument;
class RichTextImageStore;

// Draws the embeds of a document shown by a QML TextEdit (or any QTextDocument layout): pictures by the
// picture rule, fitted to the width, with a placeholder while they load and when they cannot be shown;
// videos as a placeholder; "timeStamp" embeds as a clock and their text; embeds of unknown kinds as a
// small placeholder. Registers itself on the document's layout; the document redraws as pictures arrive.
class RichTextEmbedHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    enum class Look { Picture, Loading, Placeholder, Video, TimeStamp, Unknown };

    static constexpr qreal placeholderWidth = 240;
    static constexpr qreal placeholderHeight = 135;

    RichTextEmbedHandler(QTextDocument *document, const QString &assetRoot, QObject *parent = nullptr);

    void setTextColor(const QColor &color);
    void setAssetRoot(const QString &assetRoot);

    // Draws every embed again (after a change of the text colour).
    void redraw();

    // How the embed at `position` is drawn now.
    Look lookAt(int position);

    QSizeF intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int position,
                    const QTextFormat &format) override;

private:
    Look look(const QTextFormat &format, QImage *image);
    const RichTextLinks::ImageSource &resolved(const QString &source);
    qreal availableWidth(QTextDocument *doc, int position) const;
    void pictureFinished(const QString &source);
    void redrawPictures();
    void relayout(int from, int to);

    QPointer<QTextDocument> m_document;
    RichTextImageStore *m_store;
    QString m_assetRoot;
    QColor m_textColor{Qt::black};
    QHash<QString, RichTextLinks::ImageSource> m_resolved;
    QSet<QString> m_arrived;
    bool m_redrawQueued = false;
};

#include "common/richtext/rich_text_embed_handler.h"

#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_image_store.h"
#include "common/styles/remix_icon.h"
#include "common/widget/time_stamp_embed_builder.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>

namespace {

constexpr uint kImageGlyph = 0xEE4B;  // image-line
constexpr uint kVideoGlyph = 0xF009;  // play-circle-line
constexpr qreal kVideoWidth = 320;
constexpr qreal kVideoHeight = 180;

QColor placeholderFill()
{
    return QColor(128, 128, 128, 48);
}

QColor placeholderInk()
{
    return QColor(128, 128, 128, 200);
}

QFont fontOf(QTextDocument *doc, const QTextFormat &format)
{
    return format.toCharFormat().font().resolve(doc->defaultFont());
}

void drawPlaceholder(QPainter *painter, const QRectF &rect, uint glyph)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter->fillPath(path, placeholderFill());
    const QString family = RemixIcon::instance()->family();
    if (!family.isEmpty()) {
        QFont icon(family);
        icon.setPixelSize(qMax(8, int(qMin(rect.width(), rect.height()) * 0.35)));
        painter->setFont(icon);
        painter->setPen(placeholderInk());
        painter->drawText(rect, Qt::AlignCenter, QString(QChar(char16_t(glyph))));
    }
    painter->restore();
}

} // namespace

RichTextEmbedHandler::RichTextEmbedHandler(QTextDocument *document, const QString &assetRoot, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_store(new RichTextImageStore(this))
    , m_assetRoot(assetRoot)
{
    document->documentLayout()->registerHandler(RichText::EmbedObjectType, this);
    connect(m_store, &RichTextImageStore::finished, this, &RichTextEmbedHandler::pictureFinished);
}

void RichTextEmbedHandler::setTextColor(const QColor &color)
{
    m_textColor = color;
}

void RichTextEmbedHandler::setAssetRoot(const QString &assetRoot)
{
    if (assetRoot == m_assetRoot)
        return;
    m_assetRoot = assetRoot;
    m_resolved.clear();
}

const RichTextLinks::ImageSource &RichTextEmbedHandler::resolved(const QString &source)
{
    auto it = m_resolved.find(source);
    if (it == m_resolved.end())
        it = m_resolved.insert(source, RichTextLinks::resolveImageSource(source, m_assetRoot));
    return it.value();
}

RichTextEmbedHandler::Look RichTextEmbedHandler::look(const QTextFormat &format, QImage *image)
{
    const QString kind = format.stringProperty(RichText::EmbedKindProperty);
    if (kind == RichText::timeStampKind)
        return Look::TimeStamp;
    if (kind == RichText::videoKind)
        return Look::Video;
    if (kind != RichText::imageKind)
        return Look::Unknown;
    const QString source = RichText::embedText(format);
    switch (m_store->request(source, resolved(source), image)) {
    case RichTextImageStore::State::Ready:
        return Look::Picture;
    case RichTextImageStore::State::Loading:
        return Look::Loading;
    case RichTextImageStore::State::Failed:
        break;
    }
    return Look::Placeholder;
}

RichTextEmbedHandler::Look RichTextEmbedHandler::lookAt(int position)
{
    if (!m_document)
        return Look::Unknown;
    const QTextBlock block = m_document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.contains(position) && frag.charFormat().objectType() == RichText::EmbedObjectType) {
            QImage image;
            return look(frag.charFormat(), &image);
        }
    }
    return Look::Unknown;
}

qreal RichTextEmbedHandler::availableWidth(QTextDocument *doc, int position) const
{
    const qreal textWidth = doc->textWidth();
    if (textWidth <= 0)
        return 1e6;
    const QTextBlock block = doc->findBlock(position);
    const QTextBlockFormat f = block.blockFormat();
    qreal used = 2 * doc->documentMargin() + f.leftMargin() + f.rightMargin() + f.indent() * doc->indentWidth();
    if (QTextList *list = block.textList())
        used += list->format().indent() * doc->indentWidth();
    return qMax<qreal>(16, textWidth - used - 1);
}

QSizeF RichTextEmbedHandler::intrinsicSize(QTextDocument *doc, int position, const QTextFormat &format)
{
    QImage image;
    const qreal width = availableWidth(doc, position);
    switch (look(format, &image)) {
    case Look::Picture: {
        QSizeF natural = image.deviceIndependentSize();
        if (natural.width() > width)
            natural = QSizeF(width, natural.height() * width / natural.width());
        return natural;
    }
    case Look::Loading:
    case Look::Placeholder:
        return QSizeF(qMin(width, placeholderWidth), placeholderHeight);
    case Look::Video:
        return QSizeF(qMin(width, kVideoWidth), kVideoHeight);
    case Look::TimeStamp:
        return TimeStampEmbedBuilder::size(fontOf(doc, format), RichText::embedText(format));
    case Look::Unknown:
        break;
    }
    const QFontMetricsF metrics(fontOf(doc, format));
    return QSizeF(metrics.height() * 1.5, metrics.height());
}

void RichTextEmbedHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                      const QTextFormat &format)
{
    QImage image;
    switch (look(format, &image)) {
    case Look::Picture:
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, image);
        painter->restore();
        return;
    case Look::Loading:
    case Look::Placeholder:
        drawPlaceholder(painter, rect, kImageGlyph);
        return;
    case Look::Video:
        drawPlaceholder(painter, rect, kVideoGlyph);
        return;
    case Look::TimeStamp: {
        const QTextCharFormat cf = format.toCharFormat();
        const QColor color = cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color() : m_textColor;
        TimeStampEmbedBuilder::draw(painter, rect, fontOf(doc, format), color, RichText::embedText(format),
                                    RemixIcon::instance()->family());
        return;
    }
    case Look::Unknown:
        break;
    }
    drawPlaceholder(painter, rect, 0x003F);
}

void RichTextEmbedHandler::pictureFinished(const QString &source)
{
    m_arrived.insert(source);
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    // Pictures that arrive together are laid out together.
    QTimer::singleShot(0, this, &RichTextEmbedHandler::redrawPictures);
}

void RichTextEmbedHandler::redrawPictures()
{
    m_redrawQueued = false;
    const QSet<QString> arrived = std::exchange(m_arrived, {});
    if (!m_document)
        return;
    int from = -1;
    int to = -1;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.objectType() != RichText::EmbedObjectType
                || f.stringProperty(RichText::EmbedKindProperty) != RichText::imageKind
                || !arrived.contains(RichText::embedText(f)))
                continue;
            if (from < 0)
                from = frag.position();
            to = frag.position() + frag.length();
        }
    }
    if (from >= 0)
        relayout(from, to);
}

void RichTextEmbedHandler::redraw()
{
    if (m_document)
        relayout(0, m_document->characterCount() - 1);
}

void RichTextEmbedHandler::relayout(int from, int to)
{
    if (to <= from)
        return;
    // The text did not change, only how some of its objects look: lay the range out again and let the
    // views that show the document redraw it and take its new size.
    m_document->markContentsDirty(from, to - from);
    Q_EMIT m_document->contentsChange(from, to - from, to - from);
    Q_EMIT m_document->contentsChanged();
}

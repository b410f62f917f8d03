#include "common/widget/time_stamp_embed_builder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

namespace {

constexpr qreal kGap = 4;

} // namespace

QString TimeStampEmbedBuilder::toPlainText(const QJsonValue &data)
{
    return data.toString();
}

QSizeF TimeStampEmbedBuilder::size(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.height() + kGap + metrics.horizontalAdvance(text), metrics.height());
}

void TimeStampEmbedBuilder::draw(QPainter *painter, const QRectF &rect, const QFont &font, const QColor &color,
                                 const QString &text, const QString &iconFamily)
{
    const QFontMetricsF metrics(font);
    const qreal icon = metrics.height();
    painter->save();
    painter->setPen(color);
    if (!iconFamily.isEmpty()) {
        QFont iconFont(iconFamily);
        iconFont.setPixelSize(qMax(1, int(icon * 0.9)));
        painter->setFont(iconFont);
        painter->drawText(QRectF(rect.left(), rect.top(), icon, rect.height()), Qt::AlignCenter,
                          QString(QChar(char16_t(clockGlyph))));
    }
    painter->setFont(font);
    painter->drawText(QRectF(rect.left() + icon + kGap, rect.top(), rect.width() - icon - kGap, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

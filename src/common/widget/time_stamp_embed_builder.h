#pragma once

#include <QColor>
#include <QFont>
#include <QJsonValue>
#include <QLatin1String>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

// The "timeStamp" embed of rich texts: a clock icon followed by the embed's text, inline on its line.
class TimeStampEmbedBuilder
{
public:
    static constexpr QLatin1String key{"timeStamp"};
    static constexpr uint clockGlyph = 0xF20F; // the icon font's time-line

    // The text of the embed (for export and copying): its data when that is a text, else "".
    static QString toPlainText(const QJsonValue &data);
    // The size of the view in `font`.
    static QSizeF size(const QFont &font, const QString &text);
    // Draws the view into `rect`; `iconFamily` is the icon font (no icon without one).
    static void draw(QPainter *painter, const QRectF &rect, const QFont &font, const QColor &color,
                     const QString &text, const QString &iconFamily);
};

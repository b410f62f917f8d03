#include "app/modules/commonwidget/text_limit.h"

#include <QTextBoundaryFinder>

TextLimit::TextLimit(QObject *parent)
    : QObject(parent)
{
}

int TextLimit::length(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0)
        ++n;
    return n;
}

QString TextLimit::clip(const QString &text, int maxLength)
{
    if (maxLength <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    qsizetype end = 0;
    while (n < maxLength) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++n;
    }
    return end >= text.size() ? text : text.left(end);
}

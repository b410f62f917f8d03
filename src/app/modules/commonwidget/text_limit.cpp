#include "app/modules/commonwidget/text_limit.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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

namespace {

// The nearest character boundary of `text` at or before `pos`.
qsizetype boundaryAtOrBefore(const QString &text, qsizetype pos)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    if (finder.isAtBoundary())
        return pos;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

// The nearest character boundary of `text` at or after `pos`.
qsizetype boundaryAtOrAfter(const QString &text, qsizetype pos)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    if (finder.isAtBoundary())
        return pos;
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? text.size() : next;
}

} // namespace

TextLimit::Edit TextLimit::acceptEdit(const QString &before, const QString &after, int maxLength)
{
    if (length(after) <= maxLength)
        return {after, int(after.size())};
    // The edit replaced before[prefix, before.size() - suffix) with after[prefix, after.size() - suffix).
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Whole characters only, in both texts.
    prefix = std::min(boundaryAtOrBefore(before, prefix), boundaryAtOrBefore(after, prefix));
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    qsizetype suffixStartAfter = boundaryAtOrAfter(after, after.size() - suffix);
    qsizetype suffixStartBefore = boundaryAtOrAfter(before, before.size() - suffix);
    suffix = std::min(after.size() - suffixStartAfter, before.size() - suffixStartBefore);
    suffixStartAfter = after.size() - suffix;

    const QString head = before.left(prefix);
    const QString tail = before.right(suffix);
    const QString inserted = after.mid(prefix, suffixStartAfter - prefix);
    const int room = std::max(0, maxLength - length(head + tail));
    const QString kept = clip(inserted, room);
    const QString text = head + kept + tail;
    if (length(text) <= maxLength || kept.isEmpty())
        return {text, int(head.size() + kept.size())};
    // Characters that join across the cut may count otherwise: then only the removal takes effect.
    return {head + tail, int(head.size())};
}

QVariantMap TextLimit::limitEdit(const QString &before, const QString &after, int maxLength)
{
    const Edit e = acceptEdit(before, after, maxLength);
    return {{QStringLiteral("text"), e.text}, {QStringLiteral("cursor"), e.cursor}};
}

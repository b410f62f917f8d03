#include "app/modules/commonwidget/row_id_diff.h"

#include <QHash>
#include <QSet>

RowIdDiff RowIdDiff::between(const QList<qint64> &before, const QList<qint64> &after)
{
    RowIdDiff diff;
    QHash<qint64, int> next;
    next.reserve(after.size());
    for (int i = 0; i < after.size(); ++i)
        next.insert(after.at(i), i);
    QSet<qint64> old(before.cbegin(), before.cend());
    if (next.size() != after.size() || old.size() != before.size())
        return diff;

    // The rows that stay must keep their order.
    int last = -1;
    for (qint64 id : before) {
        const auto at = next.constFind(id);
        if (at == next.cend())
            continue;
        if (*at < last)
            return diff;
        last = *at;
    }
    for (int i = int(before.size()) - 1; i >= 0;) {
        if (next.contains(before.at(i))) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !next.contains(before.at(first - 1)))
            --first;
        diff.steps.append({false, first, i});
        i = first - 1;
    }
    for (int i = 0; i < after.size();) {
        if (old.contains(after.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < after.size() && !old.contains(after.at(end + 1)))
            ++end;
        diff.steps.append({true, i, end});
        i = end + 1;
    }
    diff.incremental = true;
    return diff;
}

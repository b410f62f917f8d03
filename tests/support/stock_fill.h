#pragma once

// The large stock lists of the benchmarks and journeys, written on a connection (inside a batch, so that
// thousands of rows are one transaction).

#include "common/database/database_connection.h"
#include "common/database/tables.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace StockFill {

// `count` stock tags named by `pattern` with the numbers first, first + 1, ...; their ids in that order.
inline QList<qint64> addTags(DatabaseConnection &c, int count, const QString &pattern, int first = 0)
{
    QList<qint64> ids;
    ids.reserve(count);
    for (int t = 0; t < count; ++t)
        ids << c.insert(StockItemTagsCompanion::insert(pattern.arg(first + t)));
    return ids;
}

// `count` stocks "股票0", "股票1", ... with codes sh600000, sh600001, ..., prices between 10 and 22.5,
// buy point 9.5, sell point 15, edit times one second apart (the last newest). Stock i is linked to the
// three tags tags[(i + k * tagStride) % tags.size()] for k = 0, 1, 2; no links without tags.
inline void addStocks(DatabaseConnection &c, int count, const QList<qint64> &tags, int tagStride)
{
    for (int i = 0; i < count; ++i) {
        StockItemsCompanion s = StockItemsCompanion::insert(QStringLiteral("1"), QStringLiteral("股票%1").arg(i),
                                                            QStringLiteral("sh%1").arg(600000 + i));
        s.currentPrice = QString::number(10 + i % 97 * 0.13, 'f', 2);
        s.pPriceBuy = QStringLiteral("9.5");
        s.pPriceSale = QStringLiteral("15");
        s.updateAt = QDateTime::fromSecsSinceEpoch(1700000000 + i);
        const qint64 id = c.insert(s);
        if (tags.isEmpty())
            continue;
        for (int k = 0; k < 3; ++k)
            c.insert(StockTagsCompanion::insert(id, tags[(i + k * tagStride) % tags.size()]));
    }
}

} // namespace StockFill

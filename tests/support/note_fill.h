#pragma once

// The large note lists of the benchmarks, written on a connection (inside a batch, so that thousands of rows
// are one transaction).

#include "common/database/database_connection.h"
#include "common/database/tables.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace NoteFill {

// `count` note tags named by `pattern` with the numbers 0, 1, ...; their ids in that order.
inline QList<qint64> addTags(DatabaseConnection &c, int count, const QString &pattern)
{
    QList<qint64> ids;
    ids.reserve(count);
    for (int t = 0; t < count; ++t)
        ids << c.insert(NoteItemTagsCompanion::insert(pattern.arg(t)));
    return ids;
}

// `count` notes "笔记0", "笔记1", ... with a body of a few lines, edit times one second apart (the last newest),
// every 50th pinned. Note i is linked to the three tags tags[(i + k * 5) % tags.size()] for k = 0, 1, 2, and
// every third note has two asset lines.
inline void addNotes(DatabaseConnection &c, int count, const QList<qint64> &tags)
{
    for (int i = 0; i < count; ++i) {
        NoteItemsCompanion n = NoteItemsCompanion::insert(QStringLiteral("笔记%1").arg(i));
        n.content = QStringLiteral(R"([{"insert":"第%1条笔记：关注股票0的走势"},{"insert":"，逢低买入","attributes":{"bold":true}},)"
                                   R"({"insert":"\n第二行写下理由和计划。\n"}])")
                        .arg(i);
        n.opTop = i % 50 == 0;
        n.updateAt = QDateTime::fromSecsSinceEpoch(1700000000 + i);
        const qint64 id = c.insert(n);
        for (int k = 0; k < 3 && !tags.isEmpty(); ++k)
            c.insert(NoteTagsCompanion::insert(id, tags[(i + k * 5) % tags.size()]));
        if (i % 3 != 0)
            continue;
        for (int a = 0; a < 2; ++a) {
            NoteAssetsCompanion asset = NoteAssetsCompanion::insert(id, QStringLiteral("资产%1").arg(a));
            asset.buyAmount = QString::number(100 + i % 40);
            asset.sellAmount = QString::number(90 + i % 60);
            c.insert(asset);
        }
    }
}

} // namespace NoteFill

#pragma once

// Pieces shared by the query files of AppDatabase; not for use elsewhere.

#include "common/database/database_connection.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace query {

// IN lists are split so that no statement comes near SQLite's limit of parameters.
constexpr int kChunk = 500;

inline QList<SqlValues> chunked(const QList<qint64> &ids)
{
    QList<SqlValues> chunks;
    for (qsizetype i = 0; i < ids.size(); i += kChunk) {
        SqlValues chunk;
        const qsizetype end = std::min(ids.size(), i + kChunk);
        chunk.reserve(end - i);
        for (qsizetype j = i; j < end; ++j)
            chunk.append(SqlValue(ids[j]));
        chunks.append(chunk);
    }
    return chunks;
}

template<typename Row>
QList<qint64> idsOf(const QList<Row> &rows)
{
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const Row &r : rows)
        ids.append(r.id);
    return ids;
}

// A future that has its result already.
template<typename T>
QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The current local time in whole seconds.
inline QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

// Today's local calendar day: its first second and the first second of the next day.
std::pair<qint64, qint64> today();

// Inserts the message unless the stock has one of the same kind and type created in the day, in one
// statement. Returns whether it was written; a message refused by the checks throws InvalidDataError.
bool insertMessageIfNone(DatabaseConnection &c, const MessageItemsCompanion &message, std::pair<qint64, qint64> day);

// The tags of owners (stocks or notes) through their link table, each owner's tags in tag order, then id,
// as SELECT tag columns FROM tags INNER JOIN links ON links.tag_id = tags.id would give them. The links
// (thousands) are read as pairs of ids and the tags they name (a handful) once each, so that no tag row is
// read once per link; for more owners than an IN list takes, the whole link table is read in one pass
// instead of one IN list a chunk. Owners with the same tags share one list: thousands of stocks usually
// carry a handful of tag combinations. An owner asked for twice gets its tags once.
template<typename TagRow, typename LinkRow>
QHash<qint64, QList<TagRow>> tagsByOwner(DatabaseConnection &c, int ownerColumn, const QList<qint64> &ownerIds)
{
    QHash<qint64, QList<TagRow>> groups;
    if (ownerIds.isEmpty())
        return groups;
    const TableInfo &links = LinkRow::table();
    const bool wholeTable = ownerIds.size() > kChunk;
    const SqlCondition condition = wholeTable ? SqlCondition{}
                                   : ownerIds.size() == 1
                                       ? SqlCondition::equals(links, ownerColumn, SqlValue(ownerIds.first()))
                                       : SqlCondition::in(links, ownerColumn, chunked(ownerIds).constFirst());
    const QSet<qint64> wanted = wholeTable ? QSet<qint64>(ownerIds.cbegin(), ownerIds.cend()) : QSet<qint64>();
    std::vector<std::pair<qint64, qint64>> pairs; // (owner, tag)
    QSet<qint64> tagIds;
    {
        QString sql = QStringLiteral("SELECT %1, \"tag_id\" FROM %2")
                          .arg(quoted(links.column(ownerColumn).name), quoted(links.name));
        if (!condition.sql.isEmpty())
            sql += QStringLiteral(" WHERE ") + condition.sql;
        SqliteStatement &s = c.bound(sql, condition.args);
        StatementReset reset(s);
        while (s.step()) {
            // Ids compare as the join compares them: a value that is not an integer matches no tag or owner.
            if (s.columnType(0) != SqlType::Integer || s.columnType(1) != SqlType::Integer)
                continue;
            const qint64 owner = s.columnInteger(0);
            if (wholeTable && !wanted.contains(owner))
                continue;
            pairs.emplace_back(owner, s.columnInteger(1));
            tagIds.insert(pairs.back().second);
        }
    }
    if (pairs.empty())
        return groups;

    // Only the tags linked are read, as the join would: a tag row that nothing links to is never looked at.
    const TableInfo &tagTable = TagRow::table();
    QList<TagRow> tags;
    for (const SqlValues &chunk : chunked(QList<qint64>(tagIds.cbegin(), tagIds.cend())))
        tags += c.selectWhere<TagRow>(SqlCondition::in(tagTable, tagTable.indexOf(u"id"), chunk));
    std::sort(tags.begin(), tags.end(), [](const TagRow &a, const TagRow &b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.id < b.id;
    });
    QHash<qint64, int> rankOf;
    rankOf.reserve(tags.size());
    for (int i = 0; i < tags.size(); ++i)
        rankOf.insert(tags.at(i).id, i);

    // Each link as (owner, rank of its tag), grouped by owner: links are usually stored owner by owner, so
    // the runs are there already; otherwise one sort brings them together. No list is made per owner.
    std::vector<std::pair<qint64, int>> ranked;
    ranked.reserve(pairs.size());
    for (const auto &[owner, tag] : pairs) {
        const auto rank = rankOf.constFind(tag);
        if (rank != rankOf.cend())
            ranked.emplace_back(owner, *rank);
    }
    const auto byOwner = [](const std::pair<qint64, int> &a, const std::pair<qint64, int> &b) {
        return a.first < b.first;
    };
    if (!std::is_sorted(ranked.cbegin(), ranked.cend(), byOwner))
        std::sort(ranked.begin(), ranked.end());
    groups.reserve(qsizetype(std::min(ranked.size(), size_t(ownerIds.size()))));
    QHash<QList<int>, QList<TagRow>> lists;
    QList<int> key;
    for (size_t i = 0; i < ranked.size();) {
        const qint64 owner = ranked[i].first;
        key.resize(0);
        for (; i < ranked.size() && ranked[i].first == owner; ++i)
            key.append(ranked[i].second);
        std::sort(key.begin(), key.end());
        auto same = lists.constFind(key);
        if (same == lists.cend()) {
            QList<TagRow> list;
            list.reserve(key.size());
            for (int rank : std::as_const(key))
                list.append(tags.at(rank));
            same = lists.insert(key, list);
        }
        groups.insert(owner, *same);
    }
    return groups;
}

} // namespace query

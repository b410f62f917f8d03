#pragma once

// Pieces shared by the query files of AppDatabase; not for use elsewhere.

#include "common/database/database_connection.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QHash>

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

// The tags of owners (stocks or notes) through their link table, each owner's tags in tag order, then id:
// SELECT tag columns, link columns FROM tags INNER JOIN links ON links.tag_id = tags.id WHERE condition.
template<typename TagRow, typename LinkRow>
QList<std::pair<LinkRow, TagRow>> joinTags(DatabaseConnection &c, int ownerColumn, const SqlValues &owners)
{
    const TableInfo &tags = TagRow::table();
    const TableInfo &links = LinkRow::table();
    const SqlCondition condition = owners.size() == 1
                                       ? SqlCondition::equals(links, ownerColumn, owners.first())
                                       : SqlCondition::in(links, ownerColumn, owners);
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 INNER JOIN %4 ON %4.\"tag_id\" = %3.\"id\" WHERE %5 "
                                       "ORDER BY %3.\"sort_order\", %3.\"id\"")
                            .arg(tags.selectList(tags.sqlName(), tags.sqlName()),
                                 links.selectList(links.sqlName(), links.sqlName()), quoted(tags.name),
                                 quoted(links.name), condition.sql);
    SqliteStatement &s = c.bound(sql, condition.args);
    StatementReset reset(s);
    QList<std::pair<LinkRow, TagRow>> out;
    std::vector<int> tagIndex;
    std::vector<int> linkIndex;
    while (s.step()) {
        if (tagIndex.empty()) {
            tagIndex = resolveColumns(tags, s, tags.sqlName());
            linkIndex = resolveColumns(links, s, links.sqlName());
        }
        out.append({LinkRow::read(s, linkIndex.data()), TagRow::read(s, tagIndex.data())});
    }
    return out;
}

// Each owner's tags, for owners given by id, in chunks. Owners with the same tags share one list and every
// tag is kept once: thousands of stocks usually carry a handful of tag combinations.
template<typename TagRow, typename LinkRow, qint64 LinkRow::*Owner>
QHash<qint64, QList<TagRow>> tagsByOwner(DatabaseConnection &c, int ownerColumn, const QList<qint64> &ownerIds)
{
    QHash<qint64, QList<TagRow>> groups;
    groups.reserve(ownerIds.size());
    QHash<qint64, TagRow> tagsById;
    for (const SqlValues &chunk : chunked(ownerIds)) {
        for (auto &[link, tag] : joinTags<TagRow, LinkRow>(c, ownerColumn, chunk)) {
            auto known = tagsById.constFind(tag.id);
            if (known == tagsById.cend())
                known = tagsById.insert(tag.id, std::move(tag));
            groups[link.*Owner].append(*known);
        }
    }
    QHash<QList<qint64>, QList<TagRow>> lists;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QList<qint64> ids;
        ids.reserve(it->size());
        for (const TagRow &tag : std::as_const(*it))
            ids.append(tag.id);
        const auto same = lists.constFind(ids);
        if (same != lists.cend()) {
            *it = *same;
        } else {
            it->squeeze();
            lists.insert(ids, *it);
        }
    }
    return groups;
}

} // namespace query

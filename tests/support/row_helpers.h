#pragma once

// Projections of query results for comparing them in tests.

#include <QList>
#include <QStringList>

template<class Row>
QList<qint64> idsOf(const QList<Row> &rows)
{
    QList<qint64> ids;
    for (const Row &r : rows)
        ids << r.id;
    return ids;
}

template<class Row>
QStringList namesOf(const QList<Row> &rows)
{
    QStringList names;
    for (const Row &r : rows)
        names << r.name;
    return names;
}

#pragma once

// Projections of query results for comparing them in tests.

#include <QList>
#include <QStringList>

#include <type_traits>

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
    for (const Row &r : rows) {
        if constexpr (std::is_member_function_pointer_v<decltype(&Row::name)>)
            names << r.name();
        else
            names << r.name;
    }
    return names;
}

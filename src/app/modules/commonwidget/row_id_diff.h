#pragma once

#include <QList>
#include <QtGlobal>

// How a list model whose rows are identified by id goes from the rows it shows to a new list of rows, so
// that the rows that stay keep their cells (and their swipe panes and scroll place): the rows that go are
// removed in ranges from the back, then the new ones are inserted where they belong. When the rows that stay
// change their order, or the ids are not unique, there is no such plan and the model resets.
struct RowIdDiff
{
    struct Step
    {
        bool insert = false;
        int first = 0; // in the list as it is when the step runs (an insert: in the new list)
        int last = 0;
    };

    // False: reset. True with no steps: the same rows in the same order.
    bool incremental = false;
    QList<Step> steps;

    static RowIdDiff between(const QList<qint64> &before, const QList<qint64> &after);
};

#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>

#include <algorithm>

// The walk down a window's items under a point, topmost first as the window stacks them (higher z, then
// later children; an item that clips hides what of its children lies outside it; hidden and transparent
// items and everything in them left out). `test` is asked about each item the point lies in, children
// before their parent: Take ends the walk with that item, Block ends it with none (an item that takes the
// events there itself), Pass goes on below.
namespace ItemWalk {

enum class Hit { Pass, Take, Block };

namespace detail {

// False when the walk goes on after this part of the tree.
template<class Test>
bool walk(QQuickItem *item, const QPointF &scenePos, Test &test, QQuickItem **found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return false;
    const bool inside = item->contains(item->mapFromScene(scenePos));
    if (item->clip() && !inside)
        return false;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (walk(*it, scenePos, test, found))
            return true;
    }
    if (!inside)
        return false;
    switch (test(item)) {
    case Hit::Take:
        *found = item;
        return true;
    case Hit::Block:
        *found = nullptr;
        return true;
    case Hit::Pass:
        break;
    }
    return false;
}

} // namespace detail

// The topmost item under `scenePos` in `root`'s tree that `test` takes, or null.
template<class Test>
QQuickItem *topmostAt(QQuickItem *root, const QPointF &scenePos, Test test)
{
    QQuickItem *found = nullptr;
    if (root)
        detail::walk(root, scenePos, test, &found);
    return found;
}

} // namespace ItemWalk

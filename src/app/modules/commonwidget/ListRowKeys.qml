import QtQuick

// Up and Down between the rows of a ListView: the focus (and its ring) moves from the row that holds it to
// the row above or below, scrolled into view; at the first and the last row it stays. A row's Tab stop is
// the row itself when it takes the focus, else the first Tab stop inside it. The list hands its Up and Down
// to focusRowBy, which is false when the focus is in none of its rows.
QtObject {
    id: keys
    required property ListView view

    function focusRowBy(step: int): bool {
        const view = keys.view
        let item = view.Window.activeFocusItem
        while (item && item.parent !== view.contentItem)
            item = item.parent
        if (!item)
            return false
        const from = view.indexAt(item.x + item.width / 2, item.y + item.height / 2)
        if (from < 0)
            return false
        const to = from + step
        if (to < 0 || to >= view.count)
            return true
        view.positionViewAtIndex(to, ListView.Contain)
        const next = view.itemAtIndex(to)
        if (!next)
            return true
        const stop = next.activeFocusOnTab ? next : next.nextItemInFocusChain(true)
        if (stop && (stop === next || keys.lies(stop, next)))
            stop.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }

    // Whether `item` lies inside `row`.
    function lies(item: Item, row: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === row)
                return true
        }
        return false
    }
}

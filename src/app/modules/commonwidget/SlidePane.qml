import QtQuick

// The open pane of a SlidableRow: one SlideAction per entry of the row's `actions`, of equal width across
// the pane. Made by the row when it starts to open, gone once it is closed.
Row {
    id: pane
    objectName: "slidePane"
    // The SlidableRow (anything with actions, paneWidth and close()).
    property var row: null

    Repeater {
        model: pane.row ? pane.row.actions : []
        delegate: SlideAction {}
        onItemAdded: (index, item) => {
            const a = pane.row.actions[index]
            const action = item as SlideAction
            action.width = Qt.binding(() => pane.row && pane.row.actions.length > 0
                                      ? pane.row.paneWidth / pane.row.actions.length : 0)
            action.height = Qt.binding(() => pane.height)
            action.backgroundColor = a.color
            action.iconGlyph = a.icon
            action.accessibleName = a.name !== undefined ? a.name : ""
            action.pressedAction = a.action
            action.pane = pane.row
        }
    }
}

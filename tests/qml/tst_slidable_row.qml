import QtQuick
import QtTest
import Pelomar

// Swipe panes of list rows: one open pane at a time, and a pane action that runs before its pane closes.
TestCase {
    id: tc
    name: "SlidableRow"
    when: windowShown
    visible: true
    width: 400
    height: 300

    property var log: []

    SlidableGroup { id: group }

    Column {
        width: tc.width
        SlidableRow {
            id: rowA
            width: parent.width
            height: 60
            group: group
            actions: [
                { color: "red", icon: "x", name: "first", action: function() { tc.log.push("first:" + rowA.paneOpen) } },
                { color: "blue", icon: "y", name: "second", action: function() { tc.log.push("second") } }
            ]
            Rectangle { width: rowA.width; height: 60; color: "white" }
        }
        SlidableRow {
            id: rowB
            width: parent.width
            height: 60
            group: group
            paneFraction: 0.35
            actions: [ { color: "green", icon: "z", name: "restore", action: function() { tc.log.push("restore") } } ]
            Rectangle { width: rowB.width; height: 60; color: "white" }
        }
    }

    function actionButton(row, name) {
        const pane = findChild(row, "slidePane")
        for (let i = 0; i < pane.children.length; ++i) {
            if (pane.children[i].accessibleName === name)
                return pane.children[i]
        }
        return null
    }

    function init() {
        rowA.closeNow()
        rowB.closeNow()
        log = []
    }

    function test_oneOpenPaneAtATime() {
        rowA.open()
        tryCompare(rowA, "offset", rowA.paneWidth)
        compare(group.openRow, rowA)

        // Dragging the second row towards its start opens it and closes the first at once.
        mouseDrag(rowB, rowB.width - 10, 30, -rowB.width * 0.5, 0)
        tryCompare(rowB, "offset", rowB.paneWidth)
        compare(rowA.offset, 0)
        compare(group.openRow, rowB)

        group.closeAll()
        compare(rowB.offset, 0)
        compare(group.openRow, null)
    }

    function test_actionRunsThenPaneCloses() {
        rowA.open()
        tryCompare(rowA, "offset", rowA.paneWidth)
        const first = actionButton(rowA, "first")
        verify(first)
        compare(first.width, rowA.paneWidth / 2) // equal shares
        mouseClick(first)
        compare(tc.log, ["first:true"])
        tryCompare(rowA, "offset", 0)
        compare(group.openRow, null)
    }

    function test_shortDragSnapsBack() {
        mouseDrag(rowA, rowA.width - 10, 30, -rowA.paneWidth * 0.3, 0)
        tryCompare(rowA, "offset", 0)
        verify(!rowA.paneOpen)
    }
}

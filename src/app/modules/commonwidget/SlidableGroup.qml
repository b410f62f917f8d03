import QtQuick
import Pelomar

// Keeps at most one swipe pane of a list open: a row that starts to open closes the one open before.
QtObject {
    property var openRow: null

    function rowOpening(row) {
        if (openRow === row)
            return
        const before = openRow
        openRow = row
        if (before)
            before.closeNow()
    }
    function rowClosed(row) {
        if (openRow === row)
            openRow = null
    }
    function closeAll() {
        if (openRow)
            openRow.closeNow()
    }
}

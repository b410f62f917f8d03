pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// The menu of a list row (right click, Menu key): one entry per swipe action of the row, then the row's
// extra entries; each runs its action. Made when asked for and gone once closed; drawn as every menu of
// the app.
AppMenu {
    id: menu
    objectName: "rowMenu"
    property var entries: []

    Repeater {
        model: menu.entries
        MenuItem {
            id: entry
            required property var modelData
            text: entry.modelData.name !== undefined ? entry.modelData.name : ""
            Accessible.name: text
            function run() {
                menu.close()
                if (typeof entry.modelData.action === "function")
                    entry.modelData.action.call(null)
            }
            onTriggered: entry.run()
            Accessible.onPressAction: entry.run()
        }
    }
    onClosed: destroy()
}

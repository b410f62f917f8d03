import QtQuick
import QtQuick.Templates as T

// Makes its popup when it is first wanted, not with the page that declares it: a popup's whole content is
// otherwise made (and the styles and images it uses loaded) while the page is. Declare the popup inside:
//   LazyPopup { id: menu; Menu { ... } }   ...   menu.open()
// or name its file, whose types are then loaded only when it is first wanted (a type named inside a Component
// is loaded with the file that declares it):
//   LazyPopup { id: sheet; source: Qt.resolvedUrl("SheetView.qml"); properties: ({ page: page }) }
// The popup's parent item is this item's place; `item` stays null until the popup is first made.
Item {
    id: lazy

    default property Component popup
    property url source
    // The initial properties of the popup made from `source` (its required properties among them).
    property var properties: ({})
    property T.Popup item: null
    readonly property bool opened: item !== null && item.opened
    // Made as soon as this turns true (for a popup whose visibility follows a binding of its own).
    property bool wanted: false
    // Made once the window has swapped its first frame, without being asked (for a popup such as a drawer
    // that opens by a gesture as well as by a call); after what else waits for that frame (the window's
    // reveal among it), not before.
    property bool makeAfterFirstFrame: false

    function make() {
        if (item)
            return item
        const component = popup ? popup : (source.toString() !== "" ? Qt.createComponent(source) : null)
        if (component && component.status === Component.Error)
            console.warn("the popup", source, "could not be loaded:", component.errorString())
        else if (component)
            item = component.createObject(lazy, popup ? {} : properties) as T.Popup
        return item
    }
    function open() {
        make()
        if (item)
            item.open()
    }
    function close() {
        if (item)
            item.close()
    }

    onWantedChanged: if (wanted) make()
    Component.onCompleted: if (wanted) make()

    Connections {
        target: lazy.makeAfterFirstFrame && !lazy.item ? lazy.Window.window : null
        function onFrameSwapped() { makeSoon.start() }
    }
    Timer {
        id: makeSoon
        interval: 0
        onTriggered: lazy.make()
    }
}

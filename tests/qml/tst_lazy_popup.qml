import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

// A lazy popup is made on its first open (not before), opens on that same call, keeps one popup for later
// opens, follows `wanted`, and is made after the first frame when asked to; one named by its file is loaded
// from it on its first open, and a file that cannot be loaded makes nothing.
TestCase {
    id: tc
    name: "LazyPopup"
    when: windowShown
    visible: true
    width: 400
    height: 400

    property int made: 0

    Item {
        id: host
        width: 100
        height: 40
        LazyPopup {
            id: menu
            Menu {
                objectName: "lazyMenu"
                y: host.height
                Component.onCompleted: tc.made++
                MenuItem { text: "one" }
            }
        }
        LazyPopup {
            id: wantedPopup
            wanted: false
            Popup {
                objectName: "wantedPopup"
                visible: wantedPopup.wanted
                Label { text: "shown" }
            }
        }
        LazyPopup {
            id: byFile
            source: Qt.resolvedUrl("LazySourcePopup.qml")
            properties: ({ caption: "by file" })
        }
        LazyPopup {
            id: withoutProperties
            source: Qt.resolvedUrl("LazySourcePopup.qml")
        }
        LazyPopup {
            id: missingFile
            source: Qt.resolvedUrl("NoSuchPopup.qml")
        }
        LazyPopup {
            id: later
            makeAfterFirstFrame: true
            Drawer { objectName: "laterDrawer"; width: 100; height: tc.height }
        }
    }

    function test_madeOnFirstOpen() {
        compare(menu.item, null)
        compare(tc.made, 0)
        menu.open()
        verify(menu.item !== null)
        compare(tc.made, 1)
        tryVerify(() => menu.item.opened)
        verify(menu.opened)
        // Placed below its host, inside the window.
        const p = menu.item.contentItem.mapToItem(null, 0, 0)
        verify(p.y >= host.height)
        menu.close()
        tryVerify(() => !menu.item.visible)
        menu.open()
        tryVerify(() => menu.item.opened)
        compare(tc.made, 1)
        menu.close()
    }

    function test_wanted() {
        compare(wantedPopup.item, null)
        wantedPopup.wanted = true
        verify(wantedPopup.item !== null)
        tryVerify(() => wantedPopup.item.opened)
        wantedPopup.wanted = false
        tryVerify(() => !wantedPopup.item.visible)
    }

    function test_madeAfterFirstFrame() {
        tryVerify(() => later.item !== null)
        compare(later.item.objectName, "laterDrawer")
        verify(!later.opened)
    }

    function test_byFile_data() {
        return [
            { tag: "file", popup: byFile, made: true, warning: "" },
            { tag: "missing file", popup: missingFile, made: false, warning: "could not be loaded" },
            { tag: "required property not given", popup: withoutProperties, made: false,
              warning: "Required property caption was not initialized" },
        ]
    }

    function test_byFile(data) {
        compare(data.popup.item, null)
        if (data.warning)
            ignoreWarning(new RegExp(data.warning))
        data.popup.open()
        if (!data.made) {
            compare(data.popup.item, null)
            verify(!data.popup.opened)
            return
        }
        compare(data.popup.item.objectName, "sourcePopup")
        compare(data.popup.item.caption, "by file")
        tryVerify(() => data.popup.opened)
        const first = data.popup.item
        data.popup.close()
        tryVerify(() => !first.visible)
        data.popup.open()
        compare(data.popup.item, first)
        data.popup.close()
    }
}

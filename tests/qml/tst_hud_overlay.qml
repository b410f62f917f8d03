import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

TestCase {
    id: tc
    name: "HudOverlay"
    when: windowShown
    visible: true
    width: 400
    height: 700

    property int pageClicks: 0
    property var pressedLog: []

    MouseArea {
        id: page
        anchors.fill: parent
        onClicked: tc.pageClicks++
    }
    HudOverlay {
        id: overlay
        anchors.fill: parent
    }
    Component {
        id: pageComponent
        Item {}
    }
    Component {
        id: customContent
        Rectangle {
            property int dialogId: 0
            property string label: ""
            objectName: "customContent"
            width: 300
            height: 120
            Label { objectName: "customLabel"; anchors.centerIn: parent; text: parent.label }
        }
    }

    function cleanup() {
        while (YdHud.dialogCount > 0)
            YdHud.dismiss()
        YdHud.dismissLoading()
        pageClicks = 0
    }

    // The texts of the visible labels of the overlay, by object name.
    function labelTexts(item, out) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.visible && ["hudTitle", "hudMessage", "hudToastText", "customLabel"].indexOf(c.objectName) >= 0)
                out.push(c.text)
            labelTexts(c, out)
        }
        return out
    }

    function findButton(item, text) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.objectName === "hudButton" && c.text === text)
                return c
            const found = findButton(c, text)
            if (found)
                return found
        }
        return null
    }

    // The content of the top dialog's popup.
    function topDialog() {
        const n = overlay.dialogs.count
        return n > 0 ? overlay.dialogs.itemAt(n - 1).popup.contentItem : null
    }

    function test_confirmDialogShowsOnlyWhatIsGiven() {
        let confirmed = 0
        YdHud.showConfirmDialog("", function() { confirmed++ }, "Only title")
        let dialog = topDialog()
        verify(dialog)
        tryVerify(function() { return labelTexts(dialog, []).indexOf("Only title") >= 0 })
        compare(labelTexts(dialog, []).length, 1)
        const confirm = findButton(dialog, "确认")
        verify(confirm)
        mouseClick(confirm)
        compare(confirmed, 1)
        compare(YdHud.dialogCount, 0)

        YdHud.showConfirmDialog("Only message", function() { confirmed++ })
        dialog = topDialog()
        tryVerify(function() { return labelTexts(dialog, []).indexOf("Only message") >= 0 })
        compare(labelTexts(dialog, []).length, 1)
        mouseClick(findButton(dialog, "取消"))
        compare(confirmed, 1)
    }

    function test_maskTapClosesWithoutConfirming() {
        let confirmed = false
        YdHud.showConfirmDialog("m", function() { confirmed = true })
        wait(250)
        mouseClick(overlay, 5, 5)
        tryCompare(YdHud, "dialogCount", 0)
        verify(!confirmed)
        compare(pageClicks, 0) // the mask took the tap
    }

    function test_dialogOfAClosedPageCloses() {
        const p = pageComponent.createObject(tc)
        YdHud.showDialog(customContent, p, { label: "custom" }, YdHud.Bottom)
        tryVerify(function() { return labelTexts(topDialog(), []).indexOf("custom") >= 0 })
        p.destroy()
        tryCompare(YdHud, "dialogCount", 0)
    }

    function test_toastLetsTapsThroughLoadingDoesNot() {
        YdHud.showLoading()
        wait(250)
        mouseClick(overlay, 5, 5)
        compare(pageClicks, 0)
        YdHud.showToast("saved")
        verify(!YdHud.loadingVisible)
        tryVerify(function() { return overlay.toastItem.visible && overlay.toastItem.opacity === 1 && overlay.toastLabel.text === "saved" })
        tryVerify(function() { return !overlay.loadingPopup.visible })
        mouseClick(overlay, 5, 5)
        compare(pageClicks, 1)
        // Also a tap on the toast itself reaches the page.
        const box = overlay.toastLabel.mapToItem(overlay, 0, 0)
        mouseClick(overlay, box.x + 2, box.y + 2)
        compare(pageClicks, 2)
    }

    function test_escapeClosesTheTopDialog() {
        YdHud.showConfirmDialog("below", function() {})
        YdHud.showConfirmDialog("above", function() {})
        wait(250)
        keyClick(Qt.Key_Escape)
        compare(YdHud.dialogCount, 1)
        compare(labelTexts(topDialog(), []), ["below"])
    }

    // Return presses the main (last) button of a dialog with one or two buttons; a three-button dialog has
    // no main button and stays.
    function test_returnPressesTheMainButton() {
        let pressed = []
        YdHud.showConfirmDialog("sure?", function() { pressed.push("confirm") })
        wait(250)
        keyClick(Qt.Key_Return)
        compare(pressed, ["confirm"])
        compare(YdHud.dialogCount, 0)
        YdHud.showKnowDialog(function() { pressed.push("know") })
        wait(250)
        keyClick(Qt.Key_Enter)
        compare(pressed, ["confirm", "know"])
        compare(YdHud.dialogCount, 0)
        YdHud.showThreeBtnDialog("first", function() { pressed.push("first") }, function() { pressed.push("second") },
                                 function() { pressed.push("third") }, "second", "third")
        wait(250)
        keyClick(Qt.Key_Return)
        compare(pressed, ["confirm", "know"])
        compare(YdHud.dialogCount, 1)
    }

    // Return on a button that holds the focus (after Tab) presses that button, not the main one.
    function test_returnPressesTheFocusedButton_data() {
        return [
            { tag: "cancel by Return", three: false, focused: "no", key: Qt.Key_Return, pressed: [], left: 0 },
            { tag: "cancel by Enter", three: false, focused: "no", key: Qt.Key_Enter, pressed: [], left: 0 },
            { tag: "the main one", three: false, focused: "yes", key: Qt.Key_Return, pressed: ["yes"], left: 0 },
            { tag: "three buttons", three: true, focused: "second", key: Qt.Key_Return, pressed: ["second"], left: 0 },
        ]
    }
    function test_returnPressesTheFocusedButton(data) {
        let pressed = []
        if (data.three)
            YdHud.showThreeBtnDialog("first", function() { pressed.push("first") }, function() { pressed.push("second") },
                                     function() { pressed.push("third") }, "second", "third")
        else
            YdHud.showConfirmDialog("sure?", function() { pressed.push("yes") }, "", "no", "yes")
        wait(250)
        const button = findButton(topDialog(), data.focused)
        verify(button !== null)
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key)
        compare(pressed, data.pressed)
        compare(YdHud.dialogCount, data.left)
    }

    Component {
        id: withMain
        Rectangle {
            property int dialogId: 0
            width: 300
            height: 120
            function pressMain() { tc.pressedLog = tc.pressedLog.concat(["main"]) }
        }
    }
    Component {
        id: withoutMain
        Rectangle {
            property int dialogId: 0
            width: 300
            height: 120
        }
    }
    // Content whose field runs its action on accepted() and declares no pressMain.
    Component {
        id: fieldAccepts
        Rectangle {
            property int dialogId: 0
            width: 300
            height: 120
            TextField {
                objectName: "contentField"
                focus: true
                Component.onCompleted: forceActiveFocus()
                onAccepted: tc.pressedLog = tc.pressedLog.concat(["field"])
            }
        }
    }

    function test_returnInContentOfItsOwn_data() {
        return [
            { tag: "declares pressMain", content: withMain, expected: ["main"] },
            { tag: "declares none", content: withoutMain, expected: [] },
            { tag: "field's accepted, once", content: fieldAccepts, expected: ["field"] },
        ]
    }
    function test_returnInContentOfItsOwn(data) {
        tc.pressedLog = []
        YdHud.showDialog(data.content)
        wait(250)
        keyClick(Qt.Key_Return)
        compare(tc.pressedLog, data.expected)
        // The content decides whether to close; the dialog is still there.
        compare(YdHud.dialogCount, 1)
    }

    function test_loadingIgnoresEscape() {
        YdHud.showLoading()
        wait(250)
        keyClick(Qt.Key_Escape)
        verify(YdHud.loadingVisible)
        YdHud.dismissLoading()
    }

    // An indicator whose page may be left while it loads: the back keys close it and leave the page; a
    // later indicator does not inherit that.
    function test_loadingBackKeysLeaveItsPage_data() {
        return [
            { tag: "Escape", key: Qt.Key_Escape, modifiers: Qt.NoModifier },
            { tag: "back key", key: Qt.Key_Back, modifiers: Qt.NoModifier },
            { tag: "Alt+Left", key: Qt.Key_Left, modifiers: Qt.AltModifier },
        ]
    }
    function test_loadingBackKeysLeaveItsPage(data) {
        let left = 0
        const id = YdHud.showLoading()
        YdHud.setLoadingBackCallback(id, function() { left++ })
        wait(250)
        keyClick(data.key, data.modifiers)
        compare(left, 1)
        verify(!YdHud.loadingVisible)
        YdHud.showLoading()
        wait(250)
        keyClick(data.key, data.modifiers)
        compare(left, 1)
        verify(YdHud.loadingVisible)
        YdHud.dismissLoading()
    }

    // A dialog shown while a drawer is open stands above it and takes the taps.
    Drawer {
        id: drawer
        width: 200
        height: tc.height
    }
    function test_dialogAboveAnOpenDrawer() {
        drawer.open()
        tryVerify(function() { return drawer.opened })
        let confirmed = false
        YdHud.showConfirmDialog("over the drawer", function() { confirmed = true })
        wait(250)
        const confirm = findButton(topDialog(), "确认")
        verify(confirm)
        mouseClick(confirm)
        verify(confirmed)
        drawer.close()
        tryVerify(function() { return !drawer.visible })
    }
}

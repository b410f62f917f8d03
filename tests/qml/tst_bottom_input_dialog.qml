import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

// The bottom input dialog in the overlay: initial text and focus, the 60-character limit with its counter,
// and a save that hands over the text without closing the dialog.
TestCase {
    id: tc
    name: "BottomInputDialog"
    when: windowShown
    visible: true
    width: 400
    height: 700

    property var saved: []

    HudOverlay {
        id: overlay
        anchors.fill: parent
    }

    function cleanup() {
        while (YdHud.dialogCount > 0)
            YdHud.dismiss()
        saved = []
    }

    // The content of the top dialog's popup.
    function dialog() {
        const n = overlay.dialogs.count
        return n > 0 ? overlay.dialogs.itemAt(n - 1).popup.contentItem : null
    }

    function open(text) {
        CommonWidget.showBottomInputDialog("hint", function(t) { tc.saved.push(t) }, text)
        let field = null
        tryVerify(() => { field = dialog() ? findChild(dialog(), "bottomInputField") : null; return field !== null })
        return field
    }

    function test_initialTextAndFocus() {
        const field = open("first saying")
        tryCompare(field, "text", "first saying")
        tryVerify(() => field.activeFocus)
        // Along the bottom edge, across the window.
        const panel = findChild(dialog(), "bottomInputSave").parent.parent
        tryVerify(() => { const p = panel.mapToItem(tc, 0, 0); return Math.abs(p.y + panel.height - tc.height) < 1 })
        compare(panel.width, tc.width)
    }

    function test_withoutTextShowsTheHint() {
        const field = open("")
        tryVerify(() => field.activeFocus)
        compare(field.text, "")
        compare(field.placeholderText, "hint")
    }

    function test_sixtyCharactersAtMost() {
        const field = open("")
        tryVerify(() => field.activeFocus)
        field.text = "a".repeat(59)
        field.cursorPosition = 59
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_C) // the 61st character is refused
        compare(field.text, "a".repeat(59) + "b")
        compare(findChild(dialog(), "bottomInputCounter").text, "60/60")

        // Typed at the start of a full field: the new character is refused, the last one stays.
        field.cursorPosition = 0
        keyClick(Qt.Key_X)
        compare(field.text, "a".repeat(59) + "b")
        compare(field.cursorPosition, 0)

        // A paste in the middle is cut at the limit; the text around it is kept.
        field.text = "a".repeat(50)
        field.cursorPosition = 20
        field.insert(20, "0123456789XYZ")
        compare(field.text, "a".repeat(20) + "0123456789" + "a".repeat(30))
        compare(field.cursorPosition, 30)

        // Counted as the user sees characters: an emoji counts once and is never cut in half.
        field.text = "a".repeat(59) + "\u{1F600}\u{1F600}"
        compare(field.text, "a".repeat(59) + "\u{1F600}")
        compare(findChild(dialog(), "bottomInputCounter").text, "60/60")
    }

    function test_saveHandsOverTheTextAndStaysOpen() {
        const field = open("")
        tryVerify(() => field.activeFocus)
        mouseClick(findChild(dialog(), "bottomInputSave"))
        compare(tc.saved, [""])
        compare(YdHud.dialogCount, 1)
        field.text = "keep calm"
        mouseClick(findChild(dialog(), "bottomInputSave"))
        compare(tc.saved, ["", "keep calm"])
        YdHud.dismiss()
        compare(YdHud.dialogCount, 0)
    }

    // Return saves what the field holds, as the button, and adds no line; Shift+Return adds one and saves
    // nothing.
    function test_returnSaves() {
        const field = open("calm")
        tryVerify(() => field.activeFocus && field.text === "calm")
        keyClick(Qt.Key_Return)
        compare(tc.saved, ["calm"])
        compare(field.text, "calm")
        keyClick(Qt.Key_Enter)
        compare(tc.saved, ["calm", "calm"])
        keyClick(Qt.Key_Return, Qt.ShiftModifier)
        compare(tc.saved, ["calm", "calm"])
        compare(field.text.replace("\u2028", "\n"), "calm\n")
        compare(YdHud.dialogCount, 1)
    }
}

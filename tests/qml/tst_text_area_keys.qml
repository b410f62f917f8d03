import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

// The multi-line plain-text fields (the stock editor's reasons and remarks, the bottom input dialog): Tab and
// Shift+Tab move the focus to the next and the previous control and never type a tab.
TestCase {
    id: tc
    name: "TextAreaKeys"
    when: windowShown
    visible: true
    width: 400
    height: 700

    HudOverlay {
        id: overlay
        anchors.fill: parent
    }

    Column {
        Button { id: before; text: "before"; focusPolicy: Qt.StrongFocus }
        StockeditArea { id: reason; width: 300; label: "reason"; text: "ab" }
        Button { id: after; text: "after"; focusPolicy: Qt.StrongFocus }
    }

    function cleanup() {
        while (YdHud.dialogCount > 0)
            YdHud.dismiss()
    }

    function test_editorField() {
        reason.area.forceActiveFocus()
        reason.area.cursorPosition = 2
        keyClick(Qt.Key_Tab)
        verify(after.activeFocus, "Tab went to the next control")
        reason.area.forceActiveFocus()
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(before.activeFocus, "Shift+Tab went to the previous control")
        compare(reason.area.text, "ab")
    }

    function test_bottomInputDialog() {
        CommonWidget.showBottomInputDialog("hint", function(t) {}, "saying")
        let field = null
        tryVerify(() => {
            const n = overlay.dialogs.count
            const content = n > 0 ? overlay.dialogs.itemAt(n - 1).popup.contentItem : null
            field = content ? findChild(content, "bottomInputField") : null
            return field !== null && field.activeFocus
        })
        keyClick(Qt.Key_Tab)
        verify(!field.activeFocus, "the focus stayed in the field")
        compare(field.text, "saying")
    }
}

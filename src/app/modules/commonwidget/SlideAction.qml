import QtQuick
import Pelomar
import QtQuick.Controls

// One button of a row's swipe pane: the icon in white on the given colour. Pressing it runs the action and
// then closes the pane (also when the action opened a dialog).
AbstractButton {
    id: action
    property color backgroundColor: "#9E9E9E"
    property string iconGlyph
    property real flex: 1
    property var pressedAction: null
    property string accessibleName
    // The row whose pane holds this button (anything with close()).
    property var pane: null

    function run() {
        if (typeof pressedAction === "function")
            pressedAction.call(null)
        if (pane)
            pane.close()
    }

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: action.run()
    onClicked: action.run()

    background: Rectangle {
        color: action.backgroundColor
    }
    contentItem: Label {
        text: action.iconGlyph
        font.family: RemixIcon.family
        font.pixelSize: 28 * ScreenAdapt.factor
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

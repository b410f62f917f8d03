import QtQuick
import QtQuick.Controls
import Pelomar

// A small icon button of the icon font; `name` says what it does in the current language.
ToolButton {
    id: button
    property string glyph
    property string name
    property color iconColor: "#9E9E9E"
    property real glyphSize: 18 * ScreenAdapt.factor
    // The key that does the same, shown in the tool tip.
    property string shortcutText

    signal activated()

    text: glyph
    font.family: RemixIcon.family
    font.pixelSize: glyphSize
    implicitWidth: glyphSize + 14 * ScreenAdapt.factor
    implicitHeight: glyphSize + 14 * ScreenAdapt.factor
    padding: 0
    contentItem: Label {
        text: button.glyph
        font: button.font
        color: button.enabled ? button.iconColor : "#BDBDBD"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Accessible.name: name
    Accessible.role: Accessible.Button
    onClicked: button.activated()
    Accessible.onPressAction: button.activated()
}

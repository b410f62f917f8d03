import QtQuick
import QtQuick.Controls
import Pelomar

// One action of the editor's bottom bar: an icon over its label. Without a handler (`active` false) it is
// drawn at 30 % opacity and does nothing.
AbstractButton {
    id: action
    property string glyph
    property color tint: AppTheme.colors.onSurfaceVariant
    property bool active: true
    readonly property real f: ScreenAdapt.factor

    signal triggered()

    function run() {
        if (action.active)
            action.triggered()
    }

    enabled: active
    opacity: active ? 1 : 0.3
    implicitWidth: Math.max(implicitContentWidth + 16 * action.f, 64 * action.f)
    implicitHeight: 56 * action.f
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: action.run()
    onClicked: action.run()

    contentItem: Column {
        spacing: 2 * action.f
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: action.glyph
            font.family: RemixIcon.family
            font.pixelSize: 22 * action.f
            color: action.tint
            Accessible.ignored: true
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: action.text
            textFormat: Text.PlainText
            font.pixelSize: 10 * action.f
            color: action.tint
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        color: action.hovered && action.active ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent"
        radius: 8 * action.f
    }
}

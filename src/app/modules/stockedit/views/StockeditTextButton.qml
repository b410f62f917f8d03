import QtQuick
import QtQuick.Controls
import Pelomar

// A flat text button with a leading icon of the icon font.
AbstractButton {
    id: button
    property string glyph
    property string accessibleName: text
    property color tint: AppTheme.colors.primary
    readonly property real f: ScreenAdapt.factor

    signal triggered()

    hoverEnabled: true
    padding: 6 * button.f
    leftPadding: 8 * button.f
    rightPadding: 10 * button.f
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.triggered()
    onClicked: button.triggered()

    contentItem: Row {
        spacing: 4 * button.f
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.glyph
            font.family: RemixIcon.family
            font.pixelSize: 18 * button.f
            color: button.tint
            Accessible.ignored: true
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 14 * button.f
            color: button.tint
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        radius: height / 2
        color: button.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent"
    }
}

import QtQuick
import Pelomar

// The shadow under a raised app bar: a strip below the bar's bottom edge that fades downwards.
Rectangle {
    id: strip
    property real strength: 0.2

    anchors.top: parent.bottom
    anchors.left: parent.left
    anchors.right: parent.right
    height: 5 * ScreenAdapt.factor
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, strip.strength) }
        GradientStop { position: 1; color: "transparent" }
    }
}

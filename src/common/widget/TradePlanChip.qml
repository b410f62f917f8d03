import QtQuick
import QtQuick.Controls
import Pelomar

// A plan price: "<label>: " in the muted text colour, then the price in bold in its colour.
Rectangle {
    id: chip
    property string label
    property string price
    property color priceColor
    readonly property real f: ScreenAdapt.factor

    implicitWidth: content.implicitWidth + 12 * f
    implicitHeight: content.implicitHeight + 4 * f
    width: implicitWidth
    height: implicitHeight
    radius: 4 * chip.f
    color: AppTheme.colors.surfaceContainerHighest
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + price

    Row {
        id: content
        anchors.centerIn: parent
        Label {
            text: chip.label + ": "
            textFormat: Text.PlainText
            font.pixelSize: 12 * chip.f
            color: AppTheme.mutedTextColor
        }
        Label {
            objectName: "chipPrice"
            text: chip.price
            textFormat: Text.PlainText
            font.pixelSize: 12 * chip.f
            font.bold: true
            color: chip.priceColor
        }
    }
}

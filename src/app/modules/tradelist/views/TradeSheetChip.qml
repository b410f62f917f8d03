import QtQuick
import QtQuick.Controls
import Pelomar

// A choice of the stock sheet: red on a light red ground when chosen, muted on a light grey ground
// otherwise.
Button {
    id: chip
    property bool chosen: false
    readonly property real f: ScreenAdapt.factor
    signal choose()

    flat: true
    checkable: true
    checked: chosen
    topInset: 0
    bottomInset: 0
    font.pixelSize: 13 * f
    contentItem: Label {
        text: chip.text
        textFormat: Text.PlainText
        font: chip.font
        color: chip.chosen ? "#E53935" : AppTheme.mutedTextColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 32 * chip.f
        radius: 16 * chip.f
        color: chip.chosen ? Qt.rgba(0.898, 0.224, 0.208, 0.14) : Qt.rgba(0.5, 0.5, 0.5, 0.14)
    }
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: chosen
    function pick() {
        chip.choose()
        checked = Qt.binding(() => chip.chosen)
    }
    onClicked: pick()
    Accessible.onPressAction: pick()
    Accessible.onToggleAction: pick()
}

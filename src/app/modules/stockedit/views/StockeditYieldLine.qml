import QtQuick
import QtQuick.Controls
import Pelomar

// One line of the holding yield: a grey label, then the value in the yield's colour.
Row {
    id: line
    property string label
    property string value
    property color valueColor: "#9E9E9E"

    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Label {
        text: line.label + ": "
        textFormat: Text.PlainText
        font.pixelSize: 13 * ScreenAdapt.factor
        color: "#9E9E9E"
        Accessible.ignored: true
    }
    Label {
        text: line.value
        textFormat: Text.PlainText
        font.pixelSize: 13 * ScreenAdapt.factor
        font.weight: Font.Medium
        color: line.valueColor
        Accessible.ignored: true
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// A condition text in which the letter "B" is bold red and "S" bold blue, every other character plain.
Row {
    id: letters
    property string text
    property color color: AppTheme.mutedTextColor
    property real pixelSize: 12 * ScreenAdapt.factor

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Repeater {
        model: letters.text.length
        Label {
            required property int index
            readonly property string ch: letters.text.charAt(index)
            text: ch
            textFormat: Text.PlainText
            font.pixelSize: letters.pixelSize
            font.bold: ch === "B" || ch === "S"
            color: ch === "B" ? "#EF5350" : (ch === "S" ? "#42A5F5" : letters.color)
            Accessible.ignored: true
        }
    }
}

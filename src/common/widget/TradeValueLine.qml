import QtQuick
import QtQuick.Controls
import Pelomar

// "<title>: <value>" and, with shares, "<shares label>: <shares>", the labels in grey.
Row {
    id: line
    property string title
    property string value
    property string shares
    readonly property real f: ScreenAdapt.factor

    spacing: 10 * f
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + value + (shares !== "" ? " " + qsTrId("gushu") + ": " + shares : "")

    Row {
        Label {
            text: line.title + ": "
            textFormat: Text.PlainText
            font.pixelSize: 13 * line.f
            color: "#9E9E9E"
        }
        Label {
            objectName: "lineValue"
            text: line.value
            textFormat: Text.PlainText
            font.pixelSize: 13 * line.f
            color: AppTheme.textColor
        }
    }
    Row {
        visible: line.shares !== ""
        Label {
            text: qsTrId("gushu") + ": "
            textFormat: Text.PlainText
            font.pixelSize: 13 * line.f
            color: "#9E9E9E"
        }
        Label {
            objectName: "lineShares"
            text: line.shares
            textFormat: Text.PlainText
            font.pixelSize: 13 * line.f
            color: AppTheme.textColor
        }
    }
}

import QtQuick
import Pelomar
import QtQuick.Controls

// The placeholder of an empty list: an icon above a text, centred in the space it gets.
Item {
    id: empty
    property string text
    property string icon: "\uee4f" // inbox
    property real iconSize: 80 * ScreenAdapt.factor
    property color color: "#9E9E9E"

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Column {
        anchors.centerIn: parent
        spacing: 8 * ScreenAdapt.factor

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.icon
            font.family: RemixIcon.family
            font.pixelSize: empty.iconSize
            color: empty.color
            Accessible.ignored: true
        }
        Label {
            objectName: "emptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.text
            textFormat: Text.PlainText
            font.pixelSize: 18 * ScreenAdapt.factor
            color: "#616161"
            Accessible.ignored: true // the view itself carries the text
        }
    }
}

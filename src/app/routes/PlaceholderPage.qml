import QtQuick
import QtQuick.Controls

// Stands for a screen that is not built yet.
Page {
    id: page
    property string route
    property var argument

    Label {
        anchors.centerIn: parent
        text: page.route
        textFormat: Text.PlainText
        font.pixelSize: 18
        Accessible.name: text
    }
}

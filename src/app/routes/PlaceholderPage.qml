import QtQuick
import QtQuick.Controls
import Pelomar

// Stands for a screen that is not built yet.
RoutePage {
    id: page

    Label {
        anchors.centerIn: parent
        text: page.route
        textFormat: Text.PlainText
        font.pixelSize: 18 * ScreenAdapt.factor
        Accessible.name: text
    }
}

import QtQuick
import QtQuick.Controls
import Pelomar

// The note detail page: a placeholder that nothing in the app opens.
RoutePage {
    id: page
    objectName: "notedetailPage"

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: "NotedetailView"
    }

    Label {
        objectName: "notedetailText"
        anchors.centerIn: parent
        text: "NotedetailView is working"
        textFormat: Text.PlainText
        font.pixelSize: 20 * ScreenAdapt.factor
        color: AppTheme.textColor
        Accessible.name: text
    }
}

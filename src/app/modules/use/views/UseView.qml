import QtQuick
import QtQuick.Controls
import Pelomar

// The user guide: one text that scrolls with the page.
RoutePage {
    id: page
    objectName: "usePage"

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: qsTrId("shiyong")
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        Label {
            objectName: "useText"
            x: 16 * ScreenAdapt.factor
            width: scroller.availableWidth - 32 * ScreenAdapt.factor
            topPadding: 12 * ScreenAdapt.factor
            bottomPadding: 24 * ScreenAdapt.factor
            text: qsTrId("shiyongshuomingall")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15 * ScreenAdapt.factor
            lineHeight: 1.3
            color: AppTheme.textColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

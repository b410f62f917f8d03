import QtQuick
import QtQuick.Controls
import Pelomar

// The stock detail page: a placeholder that nothing opens yet.
RoutePage {
    id: page
    objectName: "stockdetailPage"

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: "StockdetailView"
    }

    Label {
        objectName: "stockdetailText"
        anchors.centerIn: parent
        text: "StockdetailView is working"
        textFormat: Text.PlainText
        font.pixelSize: 20 * ScreenAdapt.factor
        color: AppTheme.textColor
        Accessible.name: text
    }
}

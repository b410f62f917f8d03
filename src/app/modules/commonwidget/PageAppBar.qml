import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// The app bar of a page: the back button, the title centred, optional buttons at the far end.
ToolBar {
    id: bar
    objectName: "pageAppBar"

    property string title
    property real titlePixelSize: AppTheme.appBarTitleSize * ScreenAdapt.factor
    // The page whose back rule the button follows (RoutePage.handleBack), else the route closes.
    property RoutePage page: null
    default property alias actions: actionRow.data

    function goBack() {
        if (bar.page && bar.page.handleBack())
            return
        AppNavigator.back()
    }

    implicitHeight: 56 * ScreenAdapt.factor
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.appBarTitleColor
    Material.elevation: 0

    ToolButton {
        id: backButton
        objectName: "appBarBack"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        visible: AppNavigator.depth > 1
        text: "\uea64"
        font.family: RemixIcon.family
        font.pixelSize: 24 * ScreenAdapt.factor
        Accessible.name: qsTrId("back")
        Accessible.role: Accessible.Button
        Accessible.onPressAction: bar.goBack()
        onClicked: bar.goBack()
    }

    AppBarTitle {
        objectName: "appBarTitle"
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 2 * Math.max(backButton.width, actionRow.width) - 16 * ScreenAdapt.factor)
        text: bar.title
        font.pixelSize: bar.titlePixelSize
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}

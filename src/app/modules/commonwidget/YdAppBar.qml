import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The app bar of a pushed page: a back button, the centred title and the page's own buttons at the end.
ToolBar {
    id: bar
    property string title
    property bool showBack: true
    // The page's own buttons, laid out at the end of the bar.
    default property alias actions: trailing.data

    signal backClicked()

    // The arrow is the page's back key: the page's back rule (RoutePage.handleBack), else the route closes.
    function goBack() {
        backClicked()
        const page = bar.parent as RoutePage
        if (page && page.handleBack())
            return
        AppNavigator.back()
    }

    height: 56 * ScreenAdapt.factor
    background: Rectangle { color: AppTheme.colors.surface }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            objectName: "appBarBack"
            visible: bar.showBack
            Layout.preferredWidth: 48 * ScreenAdapt.factor
            text: "\uea60"
            font.family: RemixIcon.family
            font.pixelSize: 22 * ScreenAdapt.factor
            Accessible.name: qsTrId("back")
            onClicked: bar.goBack()
            Accessible.onPressAction: bar.goBack()
        }
        Item { Layout.preferredWidth: bar.showBack ? 0 : 48 }
        AppBarTitle {
            text: bar.title
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        Row {
            id: trailing
            Layout.minimumWidth: 48 * ScreenAdapt.factor
            Layout.fillHeight: true
            layoutDirection: Qt.RightToLeft
        }
    }
}

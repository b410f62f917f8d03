import QtQuick
import QtQuick.Controls
import Pelomar

// The in-app web page: the app bar with the page's title, back and reload, and the web view below it.
RoutePage {
    id: page
    objectName: "webViewPage"

    readonly property WebViewPage web: controller as WebViewPage

    background: Rectangle { color: AppTheme.colors.surface }

    header: PageAppBar {
        page: page
        title: page.web ? page.web.title : ""
        titlePixelSize: 16 * ScreenAdapt.factor

        ToolButton {
            objectName: "webReload"
            visible: body.canReload
            text: "\uf064"
            font.family: RemixIcon.family
            font.pixelSize: 22 * ScreenAdapt.factor
            Accessible.name: qsTrId("refresh")
            Accessible.role: Accessible.Button
            Accessible.onPressAction: body.reload()
            onClicked: body.reload()
        }
    }

    WebViewWidget {
        id: body
        anchors.fill: parent
        page: page.web
    }

    StackView.onRemoved: if (page.web) page.web.pageClosed()
    Component.onDestruction: if (page.web) page.web.pageClosed()
}

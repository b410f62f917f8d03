import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The body of the web page. The web view (and with it the web engine's libraries) is made only here, when
// a page opens; where it cannot start, the page offers the desktop browser instead.
Item {
    id: widget

    property WebViewPage page: null
    readonly property bool canReload: engine.status === Loader.Ready && page !== null && page.engineAvailable
    // The web view once made; untyped, so that this file needs nothing of the web engine.
    readonly property var view: engine.item

    function reload() {
        if (widget.canReload)
            widget.view.reload()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.colors.surface
    }

    Loader {
        id: engine
        objectName: "webEngineLoader"
        anchors.fill: parent
        active: widget.page !== null && widget.page.engineAvailable
        onStatusChanged: {
            if (status === Loader.Error && widget.page)
                widget.page.engineFailed("the web view module could not be loaded")
        }
        Component.onCompleted: {
            // Without its helper process the engine would end the program: the page falls back instead.
            if (widget.page && widget.page.checkEngine())
                engine.setSource(Qt.resolvedUrl("WebEngineBody.qml"), { page: widget.page })
        }
    }

    ColumnLayout {
        objectName: "webFallback"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48 * ScreenAdapt.factor, 420 * ScreenAdapt.factor)
        visible: widget.page !== null && !widget.page.engineAvailable
        spacing: 16 * ScreenAdapt.factor

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTrId("webViewUnavailable")
            textFormat: Text.PlainText
            color: AppTheme.textColor
            Accessible.name: text
        }
        Button {
            objectName: "webOpenInBrowser"
            Layout.alignment: Qt.AlignHCenter
            visible: widget.page !== null && widget.page.kind === WebViewPage.URL
            text: qsTrId("openInBrowser")
            Accessible.name: text
            Accessible.role: Accessible.Button
            Accessible.onPressAction: widget.page.clickOpenInBrowser()
            onClicked: widget.page.clickOpenInBrowser()
        }
    }
}

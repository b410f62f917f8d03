import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The support picture: its title, the square picture (a long press offers to save it), and two lines.
Rectangle {
    id: content
    objectName: "coffeeDialog"
    property HomedrawerVC drawer: null
    property int dialogId: 0
    readonly property real f: ScreenAdapt.factor
    readonly property Item host: Overlay.overlay
    readonly property real side: Math.min(0.6 * (host ? host.width : 360), 0.45 * (host ? host.height : 640), 280)

    // Return: "baochun", as the button.
    function pressMain() {
        content.drawer.saveZstImage()
    }

    width: Math.min(340 * content.f, host ? host.width - 48 * content.f : 340 * content.f)
    height: layout.implicitHeight + 40 * content.f
    radius: 12 * content.f
    color: AppTheme.colors.surfaceContainerHigh

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 20 * content.f
        spacing: 12 * content.f
        Label {
            Layout.fillWidth: true
            text: qsTrId("qinghekafei")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.bold: true
            font.pixelSize: 18 * content.f
            color: AppTheme.textColor
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Image {
            objectName: "coffeePicture"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: content.side
            Layout.preferredHeight: content.side
            source: "qrc:/assets/images/zst.jpg"
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTrId("changanbaocunerweima")
            TapHandler {
                onLongPressed: content.drawer.saveZstImage()
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: content.drawer.saveZstImage()
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTrId("changanbaocunerweima")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.textColor
            Accessible.name: text
        }
        Label {
            Layout.fillWidth: true
            text: qsTrId("weixinsaoyisaoqgz")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.mutedTextColor
            Accessible.name: text
        }
        Button {
            objectName: "coffeeSave"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: qsTrId("baochun")
            Accessible.name: text
            onClicked: content.drawer.saveZstImage()
            Accessible.onPressAction: content.drawer.saveZstImage()
        }
    }
    ToolButton {
        objectName: "coffeeClose"
        anchors.top: parent.top
        anchors.right: parent.right
        text: "\ueb99"
        font.family: RemixIcon.family
        Accessible.name: qsTrId("guanbi")
        onClicked: YdHud.closeDialog(content.dialogId)
        Accessible.onPressAction: YdHud.closeDialog(content.dialogId)
    }
}

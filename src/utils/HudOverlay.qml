import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// The overlay host above every page: the dialogs of YdHud (bottom first), the loading indicator and the
// toast. Dialogs and the indicator dim the page with black at 46 %; the toast lets taps through.
Item {
    id: overlay

    readonly property color maskColor: Qt.rgba(0, 0, 0, 0.46)
    readonly property int fadeMs: 200
    readonly property real factor: ScreenAdapt.factor

    Repeater {
        id: dialogs
        model: YdHud

        delegate: HudDialogEntry {
            anchors.fill: parent
        }
    }

    // The loading indicator: blocks the page, a tap on its mask does nothing.
    Item {
        id: loading
        objectName: "hudLoading"
        anchors.fill: parent
        z: dialogs.count + 1
        visible: opacity > 0
        opacity: YdHud.loadingVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: overlay.fadeMs } }

        Rectangle {
            anchors.fill: parent
            color: overlay.maskColor
            MouseArea {
                anchors.fill: parent
                enabled: YdHud.loadingVisible
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: (wheel) => wheel.accepted = true
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: Math.max(120 * overlay.factor, loadingColumn.implicitWidth + 40)
            height: loadingColumn.implicitHeight + 40
            radius: 12
            color: AppTheme.colors.inverseSurface
            Column {
                id: loadingColumn
                anchors.centerIn: parent
                spacing: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: loading.visible
                    Material.accent: AppTheme.colors.inversePrimary
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTrId("jiazai")
                    textFormat: Text.PlainText
                    color: AppTheme.colors.onInverseSurface
                    font.pixelSize: 14 * overlay.factor
                    Accessible.name: text
                }
            }
        }
    }

    // The toast: no input of its own, taps reach the page below.
    Rectangle {
        id: toast
        objectName: "hudToast"
        z: dialogs.count + 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(toastLabel.implicitWidth + 32 * overlay.factor, parent.width - 48)
        height: toastLabel.implicitHeight + 20 * overlay.factor
        radius: 8
        color: AppTheme.colors.inverseSurface
        visible: opacity > 0
        opacity: YdHud.toastVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: overlay.fadeMs } }

        Label {
            id: toastLabel
            objectName: "hudToastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, overlay.width - 48 - 32 * overlay.factor)
            text: YdHud.toastText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.colors.onInverseSurface
            font.pixelSize: 15 * overlay.factor
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}

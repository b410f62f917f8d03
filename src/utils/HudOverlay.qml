import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// The overlay host above every page: the dialogs of YdHud (bottom first), the loading indicator and the
// toast, all popups of the window so that they stand above drawers and sheets. Dialogs and the indicator
// dim the page with black at 46 %; the toast lets taps through.
Item {
    id: overlay

    readonly property int fadeMs: 200
    readonly property real factor: ScreenAdapt.factor
    readonly property alias dialogs: dialogs
    readonly property alias loadingPopup: loading
    readonly property alias toastItem: toast
    readonly property alias toastLabel: toastText

    Repeater {
        id: dialogs
        model: YdHud

        delegate: HudDialogEntry {
            anchors.fill: parent
        }
    }

    // The loading indicator: blocks the page, a tap on its mask does nothing.
    Popup {
        id: loading
        objectName: "hudLoading"
        parent: Overlay.overlay
        z: 100
        // Modal only while loading: fading out it no longer holds the page's shortcuts and presses.
        modal: YdHud.loadingVisible
        dim: YdHud.loadingVisible
        closePolicy: Popup.NoAutoClose
        focus: true // keys, Esc included, do not reach the page meanwhile
        // The back keys of an indicator whose page may be left while it loads (a web page) leave that page;
        // the indicator itself never closes by a key.
        function handleEscape() {
            YdHud.loadingBack()
            return true
        }
        visible: YdHud.loadingVisible
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        padding: 20 * overlay.factor
        Overlay.modal: DimMask {}
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: overlay.fadeMs } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: overlay.fadeMs } }
        background: Rectangle {
            implicitWidth: 120 * overlay.factor
            radius: 12 * overlay.factor
            color: AppTheme.colors.inverseSurface
        }
        contentItem: Column {
            spacing: 12 * overlay.factor
            focus: true
            Keys.onPressed: event => {
                const alt = (event.modifiers & Qt.AltModifier) !== 0
                if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || (alt && event.key === Qt.Key_Left))
                    event.accepted = loading.handleEscape()
            }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: loading.visible
                Material.accent: AppTheme.colors.inversePrimary
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: YdHud.loadingText !== "" ? YdHud.loadingText : qsTrId("jiazai")
                textFormat: Text.PlainText
                color: AppTheme.colors.onInverseSurface
                font.pixelSize: 14 * overlay.factor
                Accessible.name: text
            }
        }
    }

    // The toast: takes no input, taps reach the page below, on the toast too. Not a Popup: a popup takes
    // every press inside its own frame, whatever its modality or enabled state. An item of the overlay, so
    // that it stands above the popups.
    Rectangle {
        id: toast
        objectName: "hudToast"
        parent: Overlay.overlay
        z: 200
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: toastText.width + 32 * overlay.factor
        height: toastText.height + 20 * overlay.factor
        radius: 8 * overlay.factor
        color: AppTheme.colors.inverseSurface
        opacity: YdHud.toastVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: overlay.fadeMs } }
        // Screen readers read the toast as one object named with its text.
        Accessible.role: Accessible.Dialog
        Accessible.name: YdHud.toastText

        Label {
            id: toastText
            objectName: "hudToastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, overlay.width - 48 * overlay.factor - 32 * overlay.factor)
            text: YdHud.toastText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.colors.onInverseSurface
            font.pixelSize: 15 * overlay.factor
            Accessible.ignored: true
        }
    }
}

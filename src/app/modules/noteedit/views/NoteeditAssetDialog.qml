import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The asset dialog of the note editor: the name, the buy and the sell amount, the live profit and rate, and
// "quxiao" / "baochun". Anchored to the bottom edge over a dimmed backdrop; a tap on the backdrop closes it
// without saving. What it shows and stores is the controller's.
Popup {
    id: dialog
    objectName: "noteeditAssetDialog"

    property NoteeditController edit: null
    readonly property real s: ScreenAdapt.factor

    component Caption: Label {
        textFormat: Text.PlainText
        font.pixelSize: 12 * ScreenAdapt.factor
        color: "#9E9E9E"
        Accessible.ignored: true
    }

    function toneColor(tone) {
        return tone > 0 ? "#E53935" : (tone < 0 ? "#43A047" : AppTheme.textColor)
    }

    parent: Overlay.overlay
    visible: edit !== null && edit.assetDialogOpen
    modal: true
    dim: true
    Overlay.modal: DimMask {}
    enter: null
    exit: null
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (edit) edit.closeAssetDialog()
    onOpened: nameField.forceActiveFocus()
    width: parent ? parent.width : 0
    y: parent ? parent.height - height : 0
    padding: 20 * s
    background: Rectangle {
        color: AppTheme.colors.surface
        radius: 12 * dialog.s
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    implicitHeight: column.implicitHeight + topPadding + bottomPadding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12 * dialog.s

        Caption { text: qsTrId("zichanming") }
        TextField {
            id: nameField
            objectName: "noteeditAssetName"
            Layout.fillWidth: true
            placeholderText: qsTrId("zichanming")
            Accessible.name: qsTrId("zichanming")
            text: dialog.edit ? dialog.edit.assetName : ""
            onTextEdited: dialog.edit.assetName = text
            onAccepted: dialog.edit.saveAsset()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12 * dialog.s
            Caption {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTrId("mairujiage")
            }
            Caption {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTrId("maichujiage")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12 * dialog.s
            TextField {
                objectName: "noteeditAssetBuy"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: qsTrId("mairujiage")
                Accessible.name: qsTrId("mairujiage")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: dialog.edit ? dialog.edit.assetBuy : ""
                onTextEdited: dialog.edit.assetBuy = text
                onAccepted: dialog.edit.saveAsset()
            }
            TextField {
                objectName: "noteeditAssetSell"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: qsTrId("maichujiage")
                Accessible.name: qsTrId("maichujiage")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: dialog.edit ? dialog.edit.assetSell : ""
                onTextEdited: dialog.edit.assetSell = text
                onAccepted: dialog.edit.saveAsset()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16 * dialog.s
            Label {
                objectName: "noteeditAssetProfit"
                Layout.fillWidth: true
                text: qsTrId("shouyie") + ": " + (dialog.edit ? dialog.edit.assetProfitText : "-")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: dialog.toneColor(dialog.edit ? dialog.edit.assetTone : 0)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "noteeditAssetRate"
                Layout.fillWidth: true
                text: qsTrId("shouyilv") + ": " + (dialog.edit ? dialog.edit.assetRateText : "-")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: dialog.toneColor(dialog.edit ? dialog.edit.assetTone : 0)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                Layout.fillWidth: true
                text: qsTrId("quxiao")
                font.capitalization: Font.MixedCase
                flat: true
                Accessible.name: text
                onClicked: dialog.edit.closeAssetDialog()
                Accessible.onPressAction: dialog.edit.closeAssetDialog()
            }
            Button {
                objectName: "noteeditAssetSave"
                Layout.fillWidth: true
                text: qsTrId("baochun")
                font.capitalization: Font.MixedCase
                highlighted: true
                enabled: dialog.edit !== null && !dialog.edit.assetBusy
                Accessible.name: text
                onClicked: dialog.edit.saveAsset()
                Accessible.onPressAction: dialog.edit.saveAsset()
            }
        }
    }
}

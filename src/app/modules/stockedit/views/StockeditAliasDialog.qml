import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The alias dialog: one field of at most 10 characters with its counter; "queding" hands the text to the
// controller, which closes the dialog only when it accepts it.
Popup {
    id: dialog
    objectName: "stockeditAliasDialog"
    property StockeditController edit: null

    function show(text) {
        field.text = text
        open()
    }
    function confirm() {
        if (dialog.edit && dialog.edit.confirmAlias(field.text))
            dialog.close()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    Overlay.modal: DimMask {}
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 * ScreenAdapt.factor : 360 * ScreenAdapt.factor, 400 * ScreenAdapt.factor)
    padding: 20 * ScreenAdapt.factor
    background: Rectangle {
        radius: 12 * ScreenAdapt.factor
        color: AppTheme.colors.surface
    }
    onOpened: focusLater.restart()

    ColumnLayout {
        anchors.fill: parent
        spacing: 16 * ScreenAdapt.factor
        Label {
            Layout.fillWidth: true
            text: qsTrId("bianjibieming")
            textFormat: Text.PlainText
            font.pixelSize: 20 * ScreenAdapt.factor
            color: AppTheme.textColor
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2 * ScreenAdapt.factor
            Label {
                text: qsTrId("bieming")
                textFormat: Text.PlainText
                font.pixelSize: 12 * ScreenAdapt.factor
                color: AppTheme.hintColor
                Accessible.ignored: true
            }
            TextField {
                id: field
                objectName: "stockeditAliasField"
                Layout.fillWidth: true
                maximumLength: 10
                selectByMouse: true
                placeholderText: qsTrId("biemingbuchaoguo10zi")
                Accessible.name: qsTrId("bieming")
                Accessible.description: placeholderText
                onAccepted: dialog.confirm()
            }
            Label {
                objectName: "stockeditAliasCounter"
                Layout.alignment: Qt.AlignRight
                text: field.length + "/10"
                font.pixelSize: 11 * ScreenAdapt.factor
                color: AppTheme.hintColor
                Accessible.name: text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "stockeditAliasCancel"
                flat: true
                text: qsTrId("quxiao")
                Accessible.name: text
                onClicked: dialog.close()
                Accessible.onPressAction: dialog.close()
            }
            Button {
                objectName: "stockeditAliasConfirm"
                highlighted: true
                text: qsTrId("queding")
                Accessible.name: text
                onClicked: dialog.confirm()
                Accessible.onPressAction: dialog.confirm()
            }
        }
    }

    Timer {
        id: focusLater
        interval: 50
        onTriggered: field.forceActiveFocus()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The save-file dialog of SaveFileDialog, shown by YdHud: its title, the path to write (the proposed name
// in the downloads folder, editable), "quxiao" and "baochun".
Rectangle {
    id: content
    objectName: "saveFileDialog"
    property string title
    property string path
    property int dialogId: 0

    function save() {
        const chosen = field.text.trim()
        YdHud.closeDialog(content.dialogId)
        SaveFileDialog.pickedPath(chosen)
    }
    function cancel() {
        YdHud.closeDialog(content.dialogId)
        SaveFileDialog.pickedPath("")
    }

    width: 480 * ScreenAdapt.factor
    height: layout.implicitHeight + 40 * ScreenAdapt.factor
    radius: 12 * ScreenAdapt.factor
    color: AppTheme.colors.surfaceContainerHigh

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 20 * ScreenAdapt.factor
        spacing: 16 * ScreenAdapt.factor
        Label {
            Layout.fillWidth: true
            text: content.title
            textFormat: Text.PlainText
            font.pixelSize: 18 * ScreenAdapt.factor
            font.bold: true
            color: AppTheme.textColor
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TextField {
            id: field
            objectName: "saveFilePath"
            Layout.fillWidth: true
            text: content.path
            selectByMouse: true
            Accessible.name: content.title
            onAccepted: content.save()
            Component.onCompleted: forceActiveFocus()
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "saveFileCancel"
                flat: true
                text: qsTrId("quxiao")
                Accessible.name: text
                onClicked: content.cancel()
                Accessible.onPressAction: content.cancel()
            }
            Button {
                objectName: "saveFileConfirm"
                highlighted: true
                text: qsTrId("baochun")
                Accessible.name: text
                enabled: field.text.trim().length > 0
                onClicked: content.save()
                Accessible.onPressAction: content.save()
            }
        }
    }
}

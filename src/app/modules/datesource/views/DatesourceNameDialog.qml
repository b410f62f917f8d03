import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The name dialog of the data sources (first creation, renaming): a title, one field of at most
// request.maxLength characters, "quxiao" and "queding". "queding" hands the text to the request, which
// keeps the dialog open when it refuses the text.
Rectangle {
    id: content
    objectName: "datesourceNameDialog"
    property NameInputRequest request: null
    property int dialogId: 0
    readonly property real f: ScreenAdapt.factor

    function confirm() {
        if (!content.request || content.request.confirm(field.text)) {
            field.focus = false
            YdHud.closeDialog(content.dialogId)
        }
    }

    width: 340 * f
    height: layout.implicitHeight + 40 * f
    radius: 12 * content.f
    color: AppTheme.colors.surfaceContainerHigh

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 20 * content.f
        spacing: 16 * content.f
        Label {
            Layout.fillWidth: true
            text: content.request ? content.request.title : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(18 * content.f)
            font.bold: true
            color: AppTheme.textColor
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TextField {
            id: field
            objectName: "datesourceNameField"
            Layout.fillWidth: true
            text: content.request ? content.request.initialText : ""
            maximumLength: content.request ? content.request.maxLength : 10
            selectByMouse: true
            placeholderText: content.request && content.request.hint.length > 0 ? content.request.hint
                                                                              : qsTrId("shurumingzisouziszm")
            Accessible.name: content.request ? content.request.title : placeholderText
            Accessible.description: placeholderText
            onAccepted: content.confirm()
            Component.onCompleted: focusLater.start()
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "datesourceNameCancel"
                flat: true
                text: qsTrId("quxiao")
                Accessible.name: text
                onClicked: YdHud.closeDialog(content.dialogId)
                Accessible.onPressAction: YdHud.closeDialog(content.dialogId)
            }
            Button {
                objectName: "datesourceNameConfirm"
                highlighted: true
                text: qsTrId("queding")
                Accessible.name: text
                onClicked: content.confirm()
                Accessible.onPressAction: content.confirm()
            }
        }
    }
    Timer {
        id: focusLater
        interval: 50
        onTriggered: field.forceActiveFocus()
    }
}

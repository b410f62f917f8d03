import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The bottom text-input panel: a several-line field of at most 60 characters with its counter, and the save
// button, which hands the field's text (possibly empty) to saveAction. Checking the text and closing the
// dialog are the caller's.
Rectangle {
    id: dialog
    property string hintText
    property var saveAction: null
    property string initialText
    readonly property int maxLength: 60
    readonly property alias text: field.text
    readonly property int count: TextLimit.length(field.text)

    implicitHeight: 156 * ScreenAdapt.factor
    implicitWidth: 375 * ScreenAdapt.factor
    color: AppTheme.colors.surface

    function save() {
        if (typeof saveAction === "function")
            saveAction.call(null, field.text)
    }

    function returnPressed(event) {
        if (event.modifiers & Qt.ShiftModifier) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat)
            save()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12 * ScreenAdapt.factor
        spacing: 8 * ScreenAdapt.factor

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 2 * ScreenAdapt.factor

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true

                TextArea {
                    id: field
                    objectName: "bottomInputField"
                    placeholderText: dialog.hintText
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    Accessible.name: dialog.hintText
                    // Tab and Shift+Tab move the focus on, as in every other field; a tab is never typed.
                    Keys.onTabPressed: field.nextItemInFocusChain(true)?.forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: field.nextItemInFocusChain(false)?.forceActiveFocus(Qt.BacktabFocusReason)
                    leftPadding: 10 * ScreenAdapt.factor
                    rightPadding: 10 * ScreenAdapt.factor
                    // Return saves, as the button; Shift+Return starts a new line. A held key saves once.
                    Keys.onReturnPressed: event => dialog.returnPressed(event)
                    Keys.onEnterPressed: event => dialog.returnPressed(event)
                    background: Rectangle {
                        color: "transparent"
                        border.width: field.activeFocus ? 2 : 1
                        border.color: field.activeFocus ? field.palette.highlight : "#9E9E9E"
                        radius: 4 * ScreenAdapt.factor
                    }
                    // What was held before the last edit: a character typed or pasted past the limit is
                    // refused, and the text already there stays as it is.
                    property string accepted
                    onTextChanged: {
                        if (TextLimit.length(text) <= dialog.maxLength) {
                            accepted = text
                            return
                        }
                        const edit = TextLimit.limitEdit(accepted, text, dialog.maxLength)
                        accepted = edit.text
                        text = edit.text
                        cursorPosition = edit.cursor
                    }
                }
            }
            Label {
                objectName: "bottomInputCounter"
                Layout.alignment: Qt.AlignRight
                text: dialog.count + "/" + dialog.maxLength
                font.pixelSize: 12 * ScreenAdapt.factor
                color: "#9E9E9E"
            }
        }
        Button {
            objectName: "bottomInputSave"
            Layout.alignment: Qt.AlignBottom
            text: qsTrId("baochun")
            onClicked: dialog.save()
            Accessible.onPressAction: dialog.save()
        }
    }

    // After the first frame: the initial text goes into the field and the focus with it.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            field.text = dialog.initialText
            field.cursorPosition = field.text.length
            field.forceActiveFocus()
        }
    }
}

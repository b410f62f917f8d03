import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// A web page's alert, confirm or prompt as the app's own dialog: the asking site, the page's message (plain
// text), for a prompt a field with the page's default text, "queding" and (confirm, prompt) "quxiao".
// "queding" (Return) accepts, with the field's text for a prompt; "quxiao", a tap on the mask, Escape and
// the dialog's going otherwise reject (the question answers once; it rejects when the page goes first).
Rectangle {
    id: content
    objectName: "webScriptDialog"
    // The web view's question: answer(accept, text), and its request (message, defaultText,
    // securityOrigin).
    property var question: null
    readonly property var request: question ? question.request : null
    // 0 alert, 1 confirm, 2 prompt (the engine's dialog types).
    property int kind: 0
    property int dialogId: 0
    readonly property real f: ScreenAdapt.factor
    readonly property Item host: Overlay.overlay

    function answer(accept) {
        if (question)
            question.answer(accept, field.text)
        YdHud.closeDialog(dialogId)
    }
    // Return: "queding".
    function pressMain() {
        answer(true)
    }
    Component.onDestruction: if (question) question.answer(false, "")

    width: Math.min(360 * f, host ? host.width - 48 * f : 360 * f)
    height: layout.implicitHeight + 40 * f
    radius: 12 * f
    color: AppTheme.colors.surfaceContainerHigh

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 20 * content.f
        spacing: 12 * content.f
        Label {
            objectName: "webScriptSite"
            Layout.fillWidth: true
            visible: text !== ""
            text: content.request && content.request.securityOrigin ? String(content.request.securityOrigin) : ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 13 * content.f
            color: AppTheme.mutedTextColor
            Accessible.name: text
        }
        Label {
            objectName: "webScriptMessage"
            Layout.fillWidth: true
            visible: text !== ""
            text: content.request ? content.request.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 12
            elide: Text.ElideRight
            font.pixelSize: 15 * content.f
            color: AppTheme.textColor
            Accessible.name: text
        }
        TextField {
            id: field
            objectName: "webScriptField"
            Layout.fillWidth: true
            visible: content.kind === 2
            text: content.request && content.kind === 2 ? content.request.defaultText : ""
            selectByMouse: true
            Accessible.name: content.request ? content.request.message : ""
            // The field takes the focus once the dialog is up; the web view may take it back meanwhile (it
            // focuses itself as its page's dialog request returns), so a few tries in the first half second.
            Timer {
                interval: 50
                repeat: true
                running: content.kind === 2
                property int tries: 0
                onTriggered: {
                    if (!field.activeFocus) {
                        field.forceActiveFocus()
                        if (tries === 0)
                            field.selectAll()
                    }
                    if (++tries >= 10)
                        stop()
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "webScriptCancel"
                visible: content.kind !== 0
                flat: true
                text: qsTrId("quxiao")
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: content.answer(false)
                Accessible.onPressAction: content.answer(false)
                // Focused (after Tab), Return presses this button, not the main one.
                Keys.onReturnPressed: content.answer(false)
                Keys.onEnterPressed: content.answer(false)
            }
            Button {
                objectName: "webScriptOk"
                flat: true
                text: qsTrId("queding")
                font.capitalization: Font.MixedCase
                Material.foreground: AppTheme.colors.primary
                Accessible.name: text
                onClicked: content.answer(true)
                Accessible.onPressAction: content.answer(true)
            }
        }
    }
}

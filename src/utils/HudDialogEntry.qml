import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// One dialog of the overlay host, shown as a modal popup of the window so that it stands above pages,
// drawers and sheets opened before it: the dim mask (a tap or Esc closes the dialog) and the dialog
// itself, either the standard one (title, message, up to three text buttons) or the content that
// showDialog was given. The entry goes when YdHud closes its dialog.
Item {
    id: entry
    required property int index
    required property int dialogId
    required property int kind
    required property string title
    required property string message
    required property var buttons
    required property var content
    required property var properties
    required property int alignment

    readonly property bool custom: kind === YdHud.Custom
    readonly property bool contentIsUrl: typeof content === "string"
    readonly property bool atBottom: alignment === YdHud.Bottom
    readonly property int fadeMs: 200
    readonly property real factor: ScreenAdapt.factor
    readonly property Item customItem: customLoader.item as Item
    readonly property alias popup: popup

    function buttonText(i) {
        return i < buttons.length ? buttons[i] : ""
    }
    // Return: the main button of a standard dialog with one or two buttons (the last one; a three-button
    // dialog has none); content of its own has one when it declares `function pressMain()` (content whose
    // fields run it on their own accepted() declares none, or Return would run it twice).
    function pressMain() {
        if (custom) {
            const item = customItem as Item
            if (!item || typeof item["pressMain"] !== "function")
                return false
            item["pressMain"]()
            return true
        }
        const shown = buttons.filter(b => b !== "").length
        if (shown < 1 || shown > 2)
            return false
        YdHud.pressButton(dialogId, shown - 1)
        return true
    }

    function returnPressed(event) {
        event.accepted = event.isAutoRepeat || pressMain()
    }

    Popup {
        id: popup
        objectName: "hudDialog"
        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 0
        width: entry.atBottom ? parent.width
                              : Math.min(parent.width - 48, entry.custom ? (entry.customItem ? entry.customItem.width : 0)
                                                                         : 400 * entry.factor)
        x: (parent.width - width) / 2
        y: entry.atBottom ? parent.height - height : (parent.height - height) / 2
        background: null
        Overlay.modal: DimMask {}

        enter: Transition {
            NumberAnimation { property: entry.atBottom ? "opacity" : "scale"; from: entry.atBottom ? 1 : 0.8; to: 1; duration: entry.fadeMs; easing.type: Easing.OutCubic }
        }

        // Esc or a tap on the mask: the same as YdHud.tapMask.
        onClosed: YdHud.tapMask(entry.dialogId)
        // Escape and the back key by the window's pop-up rule (KeyRouter): YdHud decides, as for a tap on the
        // mask (a dialog that must be answered stays).
        function handleEscape() {
            YdHud.tapMask(entry.dialogId)
            return true
        }

        FocusScope {
            width: parent.width
            focus: true
            // Escape closes the dialog as a tap on the mask (in the app the window's pop-up rule, KeyRouter,
            // takes the key first and closes the topmost dialog the same way).
            Keys.onEscapePressed: YdHud.tapMask(entry.dialogId)
            // Return presses the main button (see pressMain); a held key presses once. A focused button of
            // the content takes Return itself first (as HudDialogButton does).
            Keys.onReturnPressed: event => entry.returnPressed(event)
            Keys.onEnterPressed: event => entry.returnPressed(event)
            implicitHeight: entry.custom ? (entry.customItem ? entry.customItem.height : 0) : standard.implicitHeight
            transform: Translate { id: slide }

            Loader {
                id: customLoader
                active: entry.custom
                sourceComponent: entry.custom && !entry.contentIsUrl ? entry.content : null
                // Content given as the address of a view gets its properties before its bindings run.
                Component.onCompleted: {
                    if (entry.custom && entry.contentIsUrl)
                        setSource(entry.content, entry.properties)
                }
                onLoaded: {
                    if (entry.properties) {
                        for (const key in entry.properties)
                            item[key] = entry.properties[key]
                    }
                    if (item.dialogId !== undefined)
                        item.dialogId = entry.dialogId
                    if (entry.atBottom)
                        item.width = Qt.binding(function() { return popup.width })
                }
            }

            Pane {
                id: standard
                visible: !entry.custom
                width: parent.width
                padding: 20 * entry.factor
                background: Rectangle {
                    radius: 12 * entry.factor
                    color: AppTheme.colors.surfaceContainerHigh
                }

                Column {
                    width: standard.availableWidth
                    spacing: 12 * entry.factor

                    Label {
                        objectName: "hudTitle"
                        width: parent.width
                        visible: entry.title !== ""
                        text: entry.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 20 * entry.factor
                        font.weight: Font.Medium
                        color: AppTheme.colors.onSurface
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        objectName: "hudMessage"
                        width: parent.width
                        visible: entry.message !== ""
                        text: entry.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 15 * entry.factor
                        color: AppTheme.colors.onSurfaceVariant
                        Accessible.name: text
                    }
                    Item {
                        width: parent.width
                        height: buttonRow.height
                        Row {
                            id: buttonRow
                            anchors.right: parent.right
                            spacing: 4 * entry.factor
                            HudDialogButton { dialogId: entry.dialogId; buttonIndex: 0; text: entry.buttonText(0) }
                            HudDialogButton { dialogId: entry.dialogId; buttonIndex: 1; text: entry.buttonText(1) }
                            HudDialogButton { dialogId: entry.dialogId; buttonIndex: 2; text: entry.buttonText(2) }
                        }
                    }
                }
            }

            NumberAnimation { id: slideIn; target: slide; property: "y"; from: 200; to: 0; duration: entry.fadeMs; easing.type: Easing.OutCubic }
        }
    }

    Component.onCompleted: {
        popup.open()
        if (atBottom)
            slideIn.start()
    }
}

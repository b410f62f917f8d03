import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// One dialog of the overlay host: the dim mask (a tap closes the dialog) and the dialog itself, either the
// standard one (title, message, up to three text buttons) or the content that showDialog was given.
FocusScope {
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
    readonly property bool atBottom: alignment === YdHud.Bottom
    readonly property color maskColor: Qt.rgba(0, 0, 0, 0.46)
    readonly property int fadeMs: 200
    readonly property real factor: ScreenAdapt.factor
    readonly property Item customItem: customLoader.item as Item
    property Item previousFocus: null

    z: index
    focus: true
    objectName: "hudDialog"

    Keys.onEscapePressed: YdHud.tapMask(dialogId)

    function buttonText(i) {
        return i < buttons.length ? buttons[i] : ""
    }

    Rectangle {
        anchors.fill: parent
        color: entry.maskColor
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: YdHud.tapMask(entry.dialogId)
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    // Where the dialog sits: centred, or along the bottom edge.
    Item {
        id: frame
        width: entry.atBottom ? entry.width
                              : Math.min(entry.width - 48, entry.custom ? (entry.customItem ? entry.customItem.width : 0)
                                                                        : 400 * entry.factor)
        height: entry.custom ? (entry.customItem ? entry.customItem.height : 0) : standard.height
        anchors.horizontalCenter: parent.horizontalCenter
        y: entry.atBottom ? entry.height - height : (entry.height - height) / 2
        transform: Translate { id: slide }

        Loader {
            id: customLoader
            active: entry.custom
            sourceComponent: entry.custom ? entry.content : null
            onLoaded: {
                if (entry.properties) {
                    for (const key in entry.properties)
                        item[key] = entry.properties[key]
                }
                if (item.dialogId !== undefined)
                    item.dialogId = entry.dialogId
                if (entry.atBottom)
                    item.width = Qt.binding(function() { return frame.width })
            }
        }

        Pane {
            id: standard
            visible: !entry.custom
            width: parent.width
            padding: 20 * entry.factor
            background: Rectangle {
                radius: 12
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
                        spacing: 4
                        HudDialogButton { dialogId: entry.dialogId; buttonIndex: 0; text: entry.buttonText(0) }
                        HudDialogButton { dialogId: entry.dialogId; buttonIndex: 1; text: entry.buttonText(1) }
                        HudDialogButton { dialogId: entry.dialogId; buttonIndex: 2; text: entry.buttonText(2) }
                    }
                }
            }
        }
    }

    // Scales in; slides in when it sits at the bottom edge.
    NumberAnimation { id: scaleIn; target: frame; property: "scale"; from: 0.8; to: 1; duration: entry.fadeMs; easing.type: Easing.OutCubic }
    NumberAnimation { id: slideIn; target: slide; property: "y"; from: frame.height; to: 0; duration: entry.fadeMs; easing.type: Easing.OutCubic }

    Component.onCompleted: {
        if (atBottom)
            slideIn.start()
        else
            scaleIn.start()
        previousFocus = Window.activeFocusItem
        forceActiveFocus()
    }
    Component.onDestruction: {
        if (previousFocus && YdHud.dialogCount === 0)
            previousFocus.forceActiveFocus()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// A tag sheet (the stock's, and the note's through NoteTagseditView): a bottom sheet, 70 % of its page
// high, with one chip per tag (red when chosen; a long press offers edit and delete), a create button, and
// "queren", which stores the chosen tags. The page that holds it calls show() with a controller from the
// sheet controller's show; closing in any way closes the controller.
Popup {
    id: sheet
    objectName: "tagseditSheet"

    property TagSheetController controller: null
    readonly property real s: ScreenAdapt.factor
    readonly property color red: "#E53935"
    // The name of a tag not chosen.
    property color unpickedColor: faded(AppTheme.textColor, 0.5)
    // A chip is never narrower, so that a tag with a very short name stays easy to hit.
    readonly property real chipMinWidth: 48 * s

    function show(c) {
        if (!c)
            return
        controller = c
        open()
    }
    function faded(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    Overlay.modal: DimMask {}
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.7 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    // While the sheet stores, it stays: the answer must reach the screens that show the tags.
    readonly property bool busy: controller !== null && controller.busy
    closePolicy: busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: AppTheme.colors.surface
        radius: 12 * sheet.s
    }
    onClosed: {
        if (controller)
            controller.close()
        controller = null
    }

    Connections {
        target: sheet.controller
        function onClosed() { sheet.close() }
        function onNameFocusRequested() { focusLater.restart() }
    }

    ColumnLayout {
        id: sheetColumn
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48 * sheet.s
            ToolButton {
                objectName: "tagseditClose"
                text: "\ueb99"
                font.family: RemixIcon.family
                font.pixelSize: 20 * sheet.s
                Accessible.name: qsTrId("guanbi")
                enabled: !sheet.busy
                onClicked: sheet.close()
                Accessible.onPressAction: if (!sheet.busy) sheet.close()
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("biaoqian")
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 17 * sheet.s
                font.weight: Font.Medium
            }
            ToolButton {
                objectName: "tagseditNew"
                text: qsTrId("xinjian")
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: sheet.controller.updateTag()
                Accessible.onPressAction: sheet.controller.updateTag()
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth

            Flow {
                width: parent.width
                padding: 16 * sheet.s
                spacing: 12 * sheet.s
                Repeater {
                    model: sheet.controller ? sheet.controller.chips : []
                    delegate: AbstractButton {
                        id: chip
                        required property var modelData
                        readonly property bool chosen: modelData.selected
                        text: modelData.name
                        checkable: true
                        checked: chosen
                        padding: 8 * sheet.s
                        font.pixelSize: 15 * sheet.s
                        // One height whatever script the name is in: a line of the label's own font (the
                        // fallback font that draws a CJK name in an English window has a taller line).
                        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                                 Math.ceil(lineMetrics.height) + topPadding + bottomPadding)
                        implicitWidth: Math.max(sheet.chipMinWidth, implicitContentWidth + leftPadding + rightPadding)
                        FontMetrics {
                            id: lineMetrics
                            font: chip.font
                        }
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: chip.modelData.name
                        Accessible.checkable: true
                        Accessible.checked: chip.chosen
                        onClicked: sheet.controller.onTapSelTag(chip.modelData.id)
                        Accessible.onPressAction: sheet.controller.onTapSelTag(chip.modelData.id)
                        Accessible.onToggleAction: sheet.controller.onTapSelTag(chip.modelData.id)
                        onPressAndHold: chipMenu.popup(chip, 0, chip.height)
                        // The desktop forms of the long press: a right click and the Menu key.
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: chipMenu.popup(chip, 0, chip.height)
                        }
                        Keys.onMenuPressed: chipMenu.popup(chip, 0, chip.height)
                        contentItem: Label {
                            text: chip.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            color: chip.chosen ? sheet.red : sheet.unpickedColor
                        }
                        background: Rectangle {
                            radius: 4 * sheet.s
                            color: "transparent"
                            border.width: 1
                            border.color: chip.chosen ? sheet.red : AppTheme.colors.outlineVariant
                        }
                        AppMenu {
                            id: chipMenu
                            // The choice runs once the menu has closed: the menu gives the focus back to
                            // the chip as it goes, which would take it from the dialog's field.
                            property string chosen
                            onClosed: {
                                const op = chosen
                                chosen = ""
                                if (op !== "" && sheet.controller)
                                    sheet.controller.onTapOp(op, chip.modelData.id)
                            }
                            Repeater {
                                model: sheet.controller ? sheet.controller.menuOptions : []
                                delegate: MenuItem {
                                    id: option
                                    required property string modelData
                                    text: modelData
                                    height: 32 * sheet.s
                                    font.pixelSize: 12 * sheet.s
                                    Accessible.name: option.modelData
                                    function choose() {
                                        chipMenu.chosen = option.modelData
                                        chipMenu.close()
                                    }
                                    onTriggered: option.choose()
                                    Accessible.onPressAction: option.choose()
                                }
                            }
                        }
                    }
                }
            }
        }

        Button {
            objectName: "tagseditSave"
            Layout.fillWidth: true
            Layout.preferredHeight: 48 * sheet.s
            Layout.margins: 12 * sheet.s
            text: qsTrId("queren")
            font.pixelSize: 16 * sheet.s
            font.capitalization: Font.MixedCase
            highlighted: true
            Material.accent: AppTheme.colors.primary
            enabled: sheet.controller !== null && !sheet.controller.busy
            Accessible.name: text
            onClicked: sheet.controller.save()
            Accessible.onPressAction: sheet.controller.save()
        }
    }

    // The create and rename dialog.
    Popup {
        id: nameDialog
        objectName: "tagseditNameDialog"
        parent: Overlay.overlay
        modal: true
        dim: true
        Overlay.modal: DimMask {}
        visible: sheet.visible && sheet.controller !== null && sheet.controller.dialogOpen
        closePolicy: Popup.CloseOnEscape
        onClosed: if (sheet.controller) sheet.controller.closeDialog()
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 3 : 0
        width: Math.min(parent ? parent.width - 48 * sheet.s : 320 * sheet.s, 360 * sheet.s)
        padding: 20 * sheet.s
        background: Rectangle {
            radius: 12 * sheet.s
            color: AppTheme.colors.surface
        }
        implicitHeight: nameColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: nameColumn
            anchors.fill: parent
            spacing: 16 * sheet.s
            Label {
                Layout.fillWidth: true
                text: sheet.controller ? sheet.controller.dialogTitle : ""
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 17 * sheet.s
                font.weight: Font.Medium
            }
            TextField {
                id: nameField
                objectName: "tagseditNameField"
                Layout.fillWidth: true
                placeholderText: qsTrId("biaoqian")
                Accessible.name: qsTrId("biaoqian")
                text: sheet.controller ? sheet.controller.nameText : ""
                onTextEdited: sheet.controller.nameText = text
                onAccepted: sheet.controller.updateTagToDb()
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    Layout.fillWidth: true
                    text: qsTrId("quxiao")
                    font.capitalization: Font.MixedCase
                    flat: true
                    Accessible.name: text
                    onClicked: sheet.controller.closeDialog()
                    Accessible.onPressAction: sheet.controller.closeDialog()
                }
                Button {
                    objectName: "tagseditNameSave"
                    Layout.fillWidth: true
                    text: qsTrId("baochun")
                    font.capitalization: Font.MixedCase
                    highlighted: true
                    enabled: sheet.controller !== null && !sheet.controller.busy
                    Accessible.name: text
                    onClicked: sheet.controller.updateTagToDb()
                    Accessible.onPressAction: sheet.controller.updateTagToDb()
                }
            }
        }
    }

    Timer {
        id: focusLater
        interval: 100
        onTriggered: nameField.forceActiveFocus()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The formatting toolbar of a RichTextEditor, in this order: undo, redo, bold, italic, clear formatting,
// insert picture, text colour (a palette drawn in the colour at the caret, opening the colour row). After
// any button the editor has the keyboard focus again.
Rectangle {
    id: bar

    required property RichTextEditor editor
    readonly property RichTextEditorController editing: editor.editing

    // The colour row over the bottom edge of the window; a pick is applied to the selection.
    function showColorPicker() {
        if (!colorPopup)
            colorPopup = colorComponent.createObject(bar) as Popup
        colorPopup.open()
    }
    // The desktop file dialog for a picture.
    function pickPicture() {
        bar.editing.pickPicture()
    }

    property Popup colorPopup: null

    implicitHeight: 44 * ScreenAdapt.factor
    color: AppTheme.colors.surface

    component BarButton: ToolButton {
        id: button
        property string glyph
        property string name
        property color iconColor: AppTheme.textColor
        property bool active: false
        // Takes the keyboard focus back once the button has acted.
        property Item refocus: null
        signal act()

        function run() {
            button.act()
            if (button.refocus)
                button.refocus.forceActiveFocus()
        }

        Layout.fillWidth: true
        Layout.fillHeight: true
        focusPolicy: Qt.TabFocus
        text: glyph
        font.family: RemixIcon.family
        font.pixelSize: 20 * ScreenAdapt.factor
        padding: 0
        contentItem: Label {
            text: button.glyph
            font: button.font
            color: !button.enabled ? AppTheme.hintColor : button.active ? AppTheme.colors.primary : button.iconColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Accessible.name: name
        Accessible.role: Accessible.Button
        onClicked: button.run()
        Accessible.onPressAction: button.run()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        BarButton {
            refocus: bar.editor
            glyph: RemixIcon.glyph(0xEA58)
            name: qsTrId("chexiao")
            enabled: bar.editing.canUndo
            onAct: bar.editing.undo()
        }
        BarButton {
            refocus: bar.editor
            glyph: RemixIcon.glyph(0xEA5A)
            name: qsTrId("chongzuo")
            enabled: bar.editing.canRedo
            onAct: bar.editing.redo()
        }
        BarButton {
            refocus: bar.editor
            glyph: RemixIcon.glyph(0xEAD1)
            name: qsTrId("jiacu")
            active: bar.editing.bold
            onAct: bar.editing.toggleBold()
        }
        BarButton {
            refocus: bar.editor
            glyph: RemixIcon.glyph(0xEE6B)
            name: qsTrId("xieti")
            active: bar.editing.italic
            onAct: bar.editing.toggleItalic()
        }
        BarButton {
            refocus: bar.editor
            glyph: RemixIcon.glyph(0xED96)
            name: qsTrId("qingchugeshi")
            onAct: bar.editing.clearFormatting()
        }
        BarButton {
            // The focus goes back once the dialog or the row closes.
            glyph: RemixIcon.glyph(0xEE47)
            name: qsTrId("charutupian")
            onAct: bar.pickPicture()
        }
        BarButton {
            // The focus goes back once the dialog or the row closes.
            glyph: RemixIcon.glyph(0xEFC5)
            name: qsTrId("wenziyanse")
            iconColor: bar.editing.textColor
            onAct: bar.showColorPicker()
        }
    }

    Connections {
        target: bar.editing
        function onPictureDialogClosed() { bar.editor.forceActiveFocus() }
    }

    Component {
        id: colorComponent
        Popup {
            id: popup
            parent: Overlay.overlay
            width: parent ? parent.width : 0
            x: 0
            // Along the bottom edge (a desktop has no on-screen keyboard to lift it above).
            y: parent ? parent.height - height : 0
            padding: 0
            modal: true
            dim: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            enter: null
            exit: null
            // Over a fully transparent backdrop: a tap on it closes the row with no change.
            Overlay.modal: Item {}
            onClosed: {
                bar.editor.forceActiveFocus()
                popup.destroy()
                bar.colorPopup = null
            }
            background: Rectangle {
                color: AppTheme.colors.surface
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.dividerColor
                }
            }
            contentItem: ColorSelectorRow {
                colors: bar.editing.colorChoices()
                initialColor: bar.editing.textColor
                onColorSelected: picked => {
                    popup.close()
                    bar.editing.applyColor(picked)
                }
            }
        }
    }
}

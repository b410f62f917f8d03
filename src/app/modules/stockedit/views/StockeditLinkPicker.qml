pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The outside page picker: every page in the working order with a check box, its icon and label (a tap
// toggles it), an eye button that opens the page at once, and a drag handle, the only place a move starts.
// "queding" stores order and choice; any other close drops them.
Popup {
    id: picker
    objectName: "stockeditLinkPicker"
    property StockeditController edit: null
    readonly property var model: edit ? edit.extLinkPicker : null
    readonly property real rowHeight: 44 * ScreenAdapt.factor
    property bool confirmed: false
    // Hidden while a page opened from it is shown; the working order and set stay.
    property bool suspended: false

    function resume() {
        if (picker.suspended) {
            picker.suspended = false
            picker.open()
        }
    }
    // The eye button: a page that opens covers the picker; one that cannot (no code, not an A-share) only
    // shows its toast, and the picker stays.
    function openPage(linkId) {
        if (!picker.edit)
            return
        if (picker.edit.quoteHasCode && picker.edit.extLinkButtons.length > 0) {
            picker.suspended = true
            picker.close()
        }
        picker.edit.openExtLink(linkId)
    }

    function confirm() {
        if (picker.edit)
            picker.edit.confirmExtLinkPicker()
        picker.confirmed = true
        picker.close()
    }
    // Where a row dragged by `offset` lands: the number of rows before the gap it is dropped into, counted
    // in the list as it was (the model reduces a move down by one).
    function dropGap(index, offset, count) {
        const centre = index * rowHeight + rowHeight / 2 + offset
        let above = 0
        for (let j = 0; j < count; ++j) {
            if (j !== index && j * rowHeight + rowHeight / 2 < centre)
                ++above
        }
        return above >= index ? above + 1 : above
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    Overlay.modal: DimMask {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 * ScreenAdapt.factor : 400 * ScreenAdapt.factor, 440 * ScreenAdapt.factor)
    height: Math.min(parent ? parent.height - 48 * ScreenAdapt.factor : 600 * ScreenAdapt.factor, column.implicitHeight + topPadding + bottomPadding)
    padding: 16 * ScreenAdapt.factor
    background: Rectangle {
        radius: 12 * ScreenAdapt.factor
        color: AppTheme.colors.surface
    }
    onOpened: confirmed = false
    onClosed: {
        if (!confirmed && !suspended && edit)
            edit.cancelExtLinkPicker()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 12 * ScreenAdapt.factor

        Label {
            Layout.fillWidth: true
            text: qsTrId("xuanzeguanlianlianjie")
            textFormat: Text.PlainText
            font.pixelSize: 20 * ScreenAdapt.factor
            color: AppTheme.textColor
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ListView {
            id: list
            objectName: "stockeditLinkPickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: count * picker.rowHeight
            clip: true
            interactive: !dragging && contentHeight > height
            property bool dragging: false
            boundsBehavior: Flickable.StopAtBounds
            model: picker.model
            delegate: Item {
                id: row
                required property int index
                required property string linkId
                required property string label
                required property int icon
                required property bool checked
                required property bool known
                width: ListView.view.width
                height: picker.rowHeight
                z: handleArea.drag.active ? 2 : 1

                Rectangle {
                    id: face
                    width: row.width
                    height: row.height
                    color: handleArea.drag.active ? AppTheme.colors.surfaceContainerHigh : AppTheme.colors.surface
                    visible: row.known

                    RowLayout {
                        anchors.fill: parent
                        spacing: 4 * ScreenAdapt.factor
                        CheckBox {
                            id: box
                            objectName: "linkCheck-" + row.linkId
                            checked: row.checked
                            Accessible.name: row.label
                            function flip() {
                                picker.model.toggle(row.index)
                                checked = Qt.binding(() => row.checked)
                            }
                            onClicked: flip()
                            Accessible.onPressAction: flip()
                            Accessible.onToggleAction: flip()
                        }
                        Label {
                            text: String.fromCodePoint(row.icon)
                            font.family: RemixIcon.family
                            font.pixelSize: 18 * ScreenAdapt.factor
                            color: AppTheme.colors.primary
                            Accessible.ignored: true
                        }
                        ElideLabel {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            verticalAlignment: Text.AlignVCenter
                            text: row.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 15 * ScreenAdapt.factor
                            color: AppTheme.textColor
                            Accessible.ignored: true
                            TapHandler { onTapped: box.flip() }
                        }
                        TradeIconButton {
                            objectName: "linkOpen-" + row.linkId
                            glyph: "\uecb5"
                            glyphSize: 18 * ScreenAdapt.factor
                            iconColor: AppTheme.textColor
                            name: row.label
                            onActivated: picker.openPage(row.linkId)
                        }
                        Label {
                            objectName: "linkDrag-" + row.linkId
                            Layout.preferredWidth: 36 * ScreenAdapt.factor
                            Layout.fillHeight: true
                            text: "\uf38f"
                            font.family: RemixIcon.family
                            font.pixelSize: 20 * ScreenAdapt.factor
                            color: AppTheme.mutedTextColor
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            Accessible.role: Accessible.Grip
                            Accessible.name: qsTrId("tuodongpaixu") + " " + row.label
                            MouseArea {
                                id: handleArea
                                anchors.fill: parent
                                cursorShape: Qt.SizeVerCursor
                                drag.target: face
                                drag.axis: Drag.YAxis
                                onPressed: list.dragging = true
                                onReleased: {
                                    list.dragging = false
                                    const offset = face.y
                                    face.y = 0
                                    picker.model.reorder(row.index, picker.dropGap(row.index, offset, list.count))
                                }
                                onCanceled: {
                                    list.dragging = false
                                    face.y = 0
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "stockeditLinkPickerCancel"
                flat: true
                text: qsTrId("quxiao")
                Accessible.name: text
                onClicked: picker.close()
                Accessible.onPressAction: picker.close()
            }
            Button {
                objectName: "stockeditLinkPickerConfirm"
                highlighted: true
                text: qsTrId("queding")
                Accessible.name: text
                onClicked: picker.confirm()
                Accessible.onPressAction: picker.confirm()
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The tag manager: a bottom sheet, at most half its page high, listing every stock tag with a delete button,
// an editable name (submitted with Enter) and a drag handle to move it; "xinjian" opens the create dialog.
// Every change goes through the stock list's controller, so its tag bar and filter follow.
Popup {
    id: manager
    objectName: "tagManager"

    property HomestockController controller: null
    readonly property real s: ScreenAdapt.factor
    readonly property real rowHeight: 48 * s
    readonly property color red: "#E53935"

    function show(c) {
        controller = c
        open()
    }
    function confirmDelete(tagId, name) {
        YdHud.showConfirmDialog(name, function() {
            if (manager.controller)
                manager.controller.deleteTag(tagId)
        }, qsTrId("querengdelete"), "取消", "确认", manager)
    }

    // A row swiped away asks first; "quxiao" (or the dialog closed another way) brings it back.
    property Item swipedRow: null
    property int swipedDialogCount: 0
    property bool swipeConfirmed: false
    function confirmSwipe(tagId, name, swiped) {
        swipeConfirmed = false
        YdHud.showConfirmDialog(name, function() {
            manager.swipeConfirmed = true
            if (manager.controller)
                manager.controller.deleteTag(tagId)
        }, qsTrId("querengdelete"), qsTrId("quxiao"), qsTrId("queren"), manager)
        swipedRow = swiped
        swipedDialogCount = YdHud.dialogCount
    }
    Connections {
        target: YdHud
        function onDialogCountChanged() {
            if (!manager.swipedRow || YdHud.dialogCount >= manager.swipedDialogCount)
                return
            const swiped = manager.swipedRow as DismissibleRow
            manager.swipedRow = null
            if (swiped && !manager.swipeConfirmed)
                swiped.restore()
        }
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    Overlay.modal: DimMask {}
    width: parent ? parent.width : 0
    height: parent ? Math.min(parent.height / 2, implicitHeight) : 0
    implicitHeight: 48 * s + Math.max(list.contentHeight, 96 * s) + 16 * manager.s
    y: parent ? parent.height - height : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: AppTheme.colors.surface
        radius: 12 * manager.s
    }

    ColumnLayout {
        id: managerColumn
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48 * manager.s
            ToolButton {
                objectName: "tagManagerBack"
                text: "\uea60"
                font.family: RemixIcon.family
                font.pixelSize: 20 * manager.s
                Accessible.name: qsTrId("back")
                onClicked: manager.close()
                Accessible.onPressAction: manager.close()
            }
            Label {
                Layout.fillWidth: true
                // "Manage" and "Tag" need a blank between them; the Chinese words join.
                text: Lang.join([qsTrId("guanli"), qsTrId("biaoqian")])
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 17 * manager.s
                font.weight: Font.Medium
            }
            ToolButton {
                objectName: "tagManagerNew"
                text: qsTrId("xinjian")
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: createDialog.open()
                Accessible.onPressAction: createDialog.open()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                anchors.centerIn: parent
                visible: list.count === 0
                text: qsTrId("noData")
                color: AppTheme.mutedTextColor
            }

            ListView {
                id: list
                objectName: "tagManagerList"
                anchors.fill: parent
                clip: true
                interactive: !dragging
                property bool dragging: false
                model: manager.controller ? manager.controller.allTags : []
                delegate: Item {
                    id: row
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: manager.rowHeight
                    z: handleArea.drag.active ? 2 : 1

                    DismissibleRow {
                        id: swipe
                        objectName: "tagSwipe"
                        width: row.width
                        height: row.height
                        onDismissRequested: manager.confirmSwipe(row.modelData.id, row.modelData.name, swipe)

                        Rectangle {
                            id: face
                            width: row.width
                            height: row.height
                            color: handleArea.drag.active ? AppTheme.colors.surfaceContainerLow : AppTheme.colors.surface

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 4 * manager.s
                                anchors.rightMargin: 4 * manager.s
                                ToolButton {
                                    objectName: "tagDelete"
                                    text: "\uee56"
                                    font.family: RemixIcon.family
                                    font.pixelSize: 20 * manager.s
                                    Material.foreground: manager.red
                                    Accessible.name: qsTrId("delete") + " " + row.modelData.name
                                    onClicked: manager.confirmDelete(row.modelData.id, row.modelData.name)
                                    Accessible.onPressAction: manager.confirmDelete(row.modelData.id, row.modelData.name)
                                }
                                TextField {
                                    id: nameField
                                    objectName: "tagName"
                                    Layout.fillWidth: true
                                    text: row.modelData.name
                                    placeholderText: qsTrId("biaoqian")
                                    Accessible.name: row.modelData.name
                                    // Unfocused, a drag over the name swipes the row instead of selecting.
                                    selectByMouse: activeFocus
                                    background: Item {}
                                    onAccepted: {
                                        const name = text.trim()
                                        if (name.length > 0 && manager.controller)
                                            manager.controller.renameTag(row.modelData.id, name)
                                    }
                                }
                                Label {
                                    id: handle
                                    objectName: "tagDragHandle"
                                    text: "\uf38f"
                                    font.family: RemixIcon.family
                                    font.pixelSize: 20 * manager.s
                                    color: AppTheme.mutedTextColor
                                    Layout.preferredWidth: 40 * manager.s
                                    Layout.fillHeight: true
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    Accessible.role: Accessible.Grip
                                    Accessible.name: qsTrId("tuodongpaixu") + " " + row.modelData.name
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
                                            if (manager.controller)
                                                manager.controller.reorderTag(row.index, manager.controller.tagDropIndex(
                                                                                  row.index, offset, row.height, list.count))
                                        }
                                        onCanceled: {
                                            list.dragging = false
                                            face.y = 0
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: AppTheme.colors.outlineVariant
                            }
                        }
                    }
                }
            }
        }
    }

    // The create dialog: "baochun" hands a trimmed, non-empty name to the controller and closes either way.
    Popup {
        id: createDialog
        objectName: "tagCreateDialog"
        parent: Overlay.overlay
        modal: true
        dim: true
        Overlay.modal: DimMask {}
        closePolicy: Popup.CloseOnEscape
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 3 : 0
        width: Math.min(parent ? parent.width - 48 * manager.s : 320 * manager.s, 360 * manager.s)
        padding: 20 * manager.s
        background: Rectangle {
            radius: 12 * manager.s
            color: AppTheme.colors.surface
        }
        onOpened: {
            createField.text = ""
            createFocus.restart()
        }
        function save() {
            const name = createField.text.trim()
            if (name.length > 0 && manager.controller)
                manager.controller.createNewTag(name)
            close()
        }
        implicitHeight: createColumn.implicitHeight + topPadding + bottomPadding
        ColumnLayout {
            id: createColumn
            anchors.fill: parent
            spacing: 16 * manager.s
            Label {
                Layout.fillWidth: true
                text: qsTrId("xingjianbiaoqian")
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 17 * manager.s
                font.weight: Font.Medium
            }
            TextField {
                id: createField
                objectName: "tagCreateField"
                Layout.fillWidth: true
                placeholderText: qsTrId("biaoqian")
                Accessible.name: qsTrId("biaoqian")
                onAccepted: createDialog.save()
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    Layout.fillWidth: true
                    flat: true
                    text: qsTrId("quxiao")
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    onClicked: createDialog.close()
                    Accessible.onPressAction: createDialog.close()
                }
                Button {
                    objectName: "tagCreateSave"
                    Layout.fillWidth: true
                    highlighted: true
                    text: qsTrId("baochun")
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    onClicked: createDialog.save()
                    Accessible.onPressAction: createDialog.save()
                }
            }
        }
        Timer {
            id: createFocus
            interval: 100
            onTriggered: createField.forceActiveFocus()
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The sayings: tap selects, the swipe pane edits or deletes, the handle (or Ctrl+Up/Down) moves a row, the
// round button adds one.
RoutePage {
    id: page
    objectName: "famousPage"

    readonly property FamousController famous: controller as FamousController

    function openAdd() {
        CommonWidget.showBottomInputDialog(qsTrId("mingyanjinju"), function(text) { page.famous.saveAdd(text) },
                                           "", page.famous)
    }
    function openEdit(index, text) {
        if (!page.famous.clickEdit(index))
            return
        CommonWidget.showBottomInputDialog(qsTrId("mingyanjinju"),
                                           function(t) { page.famous.saveEdit(index, t) }, text, page.famous)
    }

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: qsTrId("mingyanjinju")
        ToolButton {
            objectName: "famousInfo"
            text: "\uee59"
            font.family: RemixIcon.family
            font.pixelSize: 22 * ScreenAdapt.factor
            // The notice's own title, the same in both languages.
            Accessible.name: "此数据仅存设备"
            Accessible.onPressAction: YdHud.showKnowDialog(function() {}, page.famous)
            onClicked: YdHud.showKnowDialog(function() {}, page.famous)
        }
    }

    SlidableGroup { id: swipeGroup }

    ListView {
        id: list
        objectName: "famousList"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        model: page.famous ? page.famous.list : []
        delegate: SlidableRow {
            id: row
            required property var modelData
            required property int index
            readonly property bool chosen: page.famous !== null && page.famous.selectedKey === row.modelData.key
            width: list.width
            // The row being dragged by its handle follows the pointer above the others.
            // Set by the handle while it drags the row, which then follows the pointer above the others.
            property bool dragging: false
            property real dragY: 0
            z: row.dragging ? 2 : 0
            transform: Translate { y: row.dragging ? row.dragY : 0 }
            group: swipeGroup
            paneFraction: 0.3
            actions: [{
                color: "#1E88E5",
                icon: "\uec86",
                name: qsTrId("edit"),
                action: function() { page.openEdit(row.index, row.modelData.value) }
            }, {
                color: "#E53935",
                icon: "\uec2a",
                name: qsTrId("delete"),
                kind: "delete",
                action: function() { page.famous.clickDelete(row.index) }
            }]

            ItemDelegate {
                id: cell
                objectName: "famousRow"
                width: row.width
                padding: 14 * ScreenAdapt.factor
                Accessible.name: row.modelData.text
                Accessible.description: row.chosen ? "\u2713" : ""
                onClicked: if (!row.paneOpen) page.famous.select(row.modelData.key)
                Accessible.onPressAction: page.famous.select(row.modelData.key)
                Keys.onUpPressed: (event) => {
                    if (event.modifiers & Qt.ControlModifier) page.famous.reorder(row.index, row.index - 1)
                    else event.accepted = false
                }
                Keys.onDownPressed: (event) => {
                    if (event.modifiers & Qt.ControlModifier) page.famous.reorder(row.index, row.index + 2)
                    else event.accepted = false
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: row.open()
                }
                background: Rectangle { color: AppTheme.colors.surfaceContainerLow }
                contentItem: RowLayout {
                    spacing: 12 * ScreenAdapt.factor
                    Label {
                        text: row.chosen ? "\uf04f" : "\ueb7d"
                        font.family: RemixIcon.family
                        font.pixelSize: 20 * ScreenAdapt.factor
                        color: row.chosen ? "#E53935" : "#9E9E9E"
                        Accessible.ignored: true
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.onSurface
                        Accessible.ignored: true
                    }
                    Label {
                        text: "\uf38f"
                        font.family: RemixIcon.family
                        font.pixelSize: 20 * ScreenAdapt.factor
                        color: AppTheme.hintColor
                        Accessible.ignored: true
                        // Dropping the handle over another row moves this row to its place. The list
                        // may not take the press over to scroll, nor the row to swipe.
                        MouseArea {
                            property real pressY: 0
                            anchors.fill: parent
                            anchors.margins: -8 * ScreenAdapt.factor
                            preventStealing: true
                            cursorShape: Qt.SizeVerCursor
                            onPressed: (mouse) => {
                                pressY = mapToItem(list, mouse.x, mouse.y).y
                                row.dragY = 0
                                row.dragging = true
                            }
                            onPositionChanged: (mouse) => {
                                if (row.dragging)
                                    row.dragY = mapToItem(list, mouse.x, mouse.y).y - pressY
                            }
                            onReleased: (mouse) => {
                                const p = mapToItem(list, mouse.x, mouse.y)
                                row.dragging = false
                                row.dragY = 0
                                const y = Math.max(0, Math.min(list.contentHeight - 1, p.y + list.contentY))
                                const to = page.famous.dropIndex(row.index, list.indexAt(p.x + list.contentX, y), list.count)
                                if (to >= 0)
                                    page.famous.reorder(row.index, to)
                            }
                            onCanceled: {
                                row.dragging = false
                                row.dragY = 0
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "famousAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24 * ScreenAdapt.factor
        width: 56 * ScreenAdapt.factor
        height: 56 * ScreenAdapt.factor
        text: "\uea13"
        font.family: RemixIcon.family
        font.pixelSize: 36 * ScreenAdapt.factor
        highlighted: true
        Accessible.name: qsTrId("tianjiamingyan")
        Accessible.onPressAction: page.openAdd()
        onClicked: page.openAdd()
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The data-source page: the selected name, the export with its name field, the import with its two modes,
// and the list of data sources with their swipe actions (edit, delete; also on a right click).
RoutePage {
    id: page
    objectName: "datesourcePage"

    readonly property DatesourceController sources: controller as DatesourceController
    readonly property real f: ScreenAdapt.factor

    // Up and Down on a focused entry: the entry at `index` takes the focus (its ring) and is scrolled into view.
    signal entryFocusAsked(int index, int reason)

    header: YdAppBar { title: qsTrId("shujuyuan") }
    background: Rectangle { color: AppTheme.colors.surface }

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8 * page.f
        textFormat: Text.PlainText
        font.pixelSize: Math.round(16 * page.f)
        font.bold: true
        color: AppTheme.textColor
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Connections {
        target: page.sources
        function onHideKeyboardRequested() { page.forceActiveFocus() }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24 * page.f
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16 * page.f
            y: 12 * page.f
            width: flick.width - 32 * page.f
            spacing: 8 * page.f

            ElideLabel {
                objectName: "datesourceHead"
                Layout.fillWidth: true
                text: qsTrId("shujuyuan") + "：" + (page.sources ? page.sources.selectedName : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Math.round(18 * page.f)
                color: AppTheme.textColor
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Heading { text: qsTrId("daochu") }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8 * page.f
                TextField {
                    id: nameField
                    objectName: "datesourceExportName"
                    Layout.fillWidth: true
                    maximumLength: 10
                    selectByMouse: true
                    placeholderText: qsTrId("shurumingzisouziszm")
                    text: page.sources ? page.sources.nameField : ""
                    onTextEdited: if (page.sources) page.sources.nameField = text
                    onAccepted: if (page.sources) page.sources.clickExport()
                    Accessible.name: qsTrId("daochu") + " " + qsTrId("shurumingzisouziszm")
                }
                Button {
                    objectName: "datesourceExport"
                    text: qsTrId("daochu")
                    highlighted: true
                    enabled: page.sources !== null && !page.sources.busy
                    Accessible.name: text
                    onClicked: page.sources.clickExport()
                    Accessible.onPressAction: page.sources.clickExport()
                }
            }

            Heading { text: qsTrId("daoru") }
            Flow {
                Layout.fillWidth: true
                spacing: 8 * page.f
                Repeater {
                    model: [{ mode: "doInputSel", key: "daorubingxuanzhe" }, { mode: "doInput", key: "jindaoru" }]
                    delegate: RadioButton {
                        required property var modelData
                        objectName: "datesourceMode-" + modelData.mode
                        checkable: false
                        checked: page.sources !== null && page.sources.importMode === modelData.mode
                        text: qsTrId(modelData.key)
                        Accessible.name: text
                        onClicked: page.sources.clickImportMode(modelData.mode)
                        Accessible.onPressAction: page.sources.clickImportMode(modelData.mode)
                    }
                }
                Button {
                    objectName: "datesourceImport"
                    text: qsTrId("daoru")
                    highlighted: true
                    enabled: page.sources !== null && !page.sources.busy
                    Accessible.name: text
                    onClicked: page.sources.inputBackup()
                    Accessible.onPressAction: page.sources.inputBackup()
                }
            }

            Heading { text: qsTrId("shujuyuan") }
            SlidableGroup { id: rows }
            Repeater {
                id: entryRows
                model: page.sources ? page.sources.entries : null
                delegate: SlidableRow {
                    id: row
                    required property int index
                    required property string name
                    required property bool selected

                    function edit() { page.sources.showEditDialog(row.index) }
                    function remove() { page.sources.clickCellDelete(row.index) }

                    Layout.fillWidth: true
                    group: rows
                    paneFraction: 0.4
                    actions: [
                        { color: "#43A047", icon: "\uec86", name: qsTrId("gengaimingzi"), action: () => row.edit() },
                        { color: "#E53935", icon: "\uec2a", name: qsTrId("delete"), action: () => row.remove(), kind: "delete" }
                    ]

                    Connections {
                        target: page
                        function onEntryFocusAsked(index: int, reason: int) {
                            if (index !== row.index)
                                return
                            const y = row.mapToItem(flick.contentItem, 0, 0).y
                            if (y < flick.contentY)
                                flick.contentY = y
                            else if (y + row.height > flick.contentY + flick.height)
                                flick.contentY = y + row.height - flick.height
                            entryButton.forceActiveFocus(reason)
                        }
                    }
                    // To the entry above or below; the first and the last keep the focus.
                    function focusBy(step: int) {
                        const to = row.index + step
                        if (to >= 0 && to < entryRows.count)
                            page.entryFocusAsked(to, step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    }

                    RadioButton {
                        id: entryButton
                        objectName: "datesourceRow"
                        width: row.width
                        checkable: false
                        checked: row.selected
                        text: row.name
                        font.bold: true
                        Accessible.name: row.name
                        onClicked: page.sources.clickSelectedDateSource(row.name)
                        Accessible.onPressAction: page.sources.clickSelectedDateSource(row.name)
                        Keys.onDeletePressed: row.remove()
                        Keys.onUpPressed: row.focusBy(-1)
                        Keys.onDownPressed: row.focusBy(1)
                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_F2) {
                                row.edit()
                                event.accepted = true
                            }
                        }
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.sources !== null && page.sources.busy
        visible: running
    }


    Timer {
        interval: 0
        running: true
        onTriggered: if (page.sources) page.sources.onReady()
    }
}

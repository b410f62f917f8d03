pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The notes list, second tab of the tab shell: the title bar, a floating header with the list mode, the tag
// filter buttons and the search field, the tag pop-up below the filter button, then one HomeNoteCell per
// shown note, or the empty view. Everything comes from HomenoteController.
RoutePage {
    id: page
    objectName: "homenotePage"
    title: qsTrId("biji")

    readonly property HomenoteController notes: controller as HomenoteController
    readonly property real s: ScreenAdapt.factor
    readonly property color textColor: AppTheme.textColor
    readonly property bool searching: notes !== null && notes.searchText.length > 0

    background: Rectangle { color: AppTheme.colors.surface }

    // Qt runs the shortcut of a hidden item too: only while this tab is shown and on top.
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.visible
        onActivated: search.forceActiveFocus(Qt.ShortcutFocusReason)
    }

    SlidableGroup { id: panes }

    Connections {
        target: page.notes
        function onCloseSwipePanesRequested() { panes.closeAll() }
        function onScrollToTopRequested() { page.scrollToTop() }
        function onSearchFocusCleared() {
            // The page is a focus scope: it would hand the focus back to the field it last gave it to.
            if (search.activeFocus) {
                search.focus = false
                page.forceActiveFocus()
            }
        }
        function onSearchFieldCleared() { search.clear() }
        function onTagSheetRequested(note) { page.openTagSheet(note) }
    }

    // The note tag sheet, loaded by address when first wanted.
    property var tagSheet: null
    function openTagSheet(note) {
        if (!tagSheet) {
            const component = Qt.createComponent("qrc:/qt/qml/Pelomar/app/modules/notetagsedit/views/NoteTagseditView.qml")
            if (component.status !== Component.Ready)
                return
            tagSheet = component.createObject(page)
        }
        if (tagSheet)
            tagSheet.show(page.notes.openTagSheet(note))
    }

    function scrollToTop() {
        topAnimation.from = list.contentY
        topAnimation.to = list.originY - list.topMargin
        topAnimation.restart()
    }
    NumberAnimation {
        id: topAnimation
        target: list
        property: "contentY"
        duration: 500
        easing.type: Easing.InOutQuad
    }

    header: ToolBar {
        objectName: "homenoteAppBar"
        Material.background: AppTheme.colors.surface
        Material.foreground: page.textColor
        Material.elevation: 0
        height: 56 * page.s
        z: 1
        BarShadow {}
        AppBarTitle {
            anchors.centerIn: parent
            text: qsTrId("biji")
        }
        TapHandler {
            onTapped: if (page.notes) page.notes.cancelUIoP()
        }
    }

    // Before the list: the Tab order follows the layout (the header, then the rows); drawn above it (z).
    Rectangle {
        id: headerBar
        objectName: "noteListHeader"
        width: page.width
        implicitHeight: headerRow.implicitHeight + 12 * page.s
        color: AppTheme.colors.surface
        z: 2

        // A tap that no control of the header takes closes the open swipe pane and leaves the search field.
        TapHandler {
            onTapped: if (page.notes) page.notes.cancelUIoP()
        }

        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12 * page.s
            anchors.rightMargin: 12 * page.s
            spacing: 6 * page.s

            ToolButton {
                id: modeButton
                objectName: "noteModeSelector"
                Layout.preferredHeight: 44 * page.s
                Layout.maximumWidth: 96 * page.s
                enabled: page.notes !== null && !page.notes.isOperate
                opacity: page.notes && page.notes.isOperate ? 0.8 : 1
                text: page.notes ? page.notes.modeLabels[page.notes.mode] : ""
                Accessible.role: Accessible.ComboBox
                Accessible.name: text
                onClicked: modeMenu.open()
                Accessible.onPressAction: modeMenu.open()
                contentItem: Row {
                    spacing: 2 * page.s
                    ElideLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, modeButton.availableWidth - 18 * page.s)
                        text: modeButton.text
                        font.pixelSize: 14 * page.s
                        color: page.textColor
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\uea4e"
                        font.family: RemixIcon.family
                        font.pixelSize: 16 * page.s
                        color: page.textColor
                    }
                }
                LazyPopup {
                    id: modeMenu
                    AppMenu {
                        y: modeButton.height
                        Repeater {
                            model: page.notes ? page.notes.modeLabels : []
                            MenuItem {
                                id: modeItem
                                required property int index
                                required property string modelData
                                text: modelData
                                height: 44 * page.s
                                font.pixelSize: 14 * page.s
                                onTriggered: page.notes.changeSelectedOrderIndex(modeItem.index)
                                Accessible.onPressAction: {
                                    page.notes.changeSelectedOrderIndex(modeItem.index)
                                    modeMenu.close()
                                }
                            }
                        }
                    }
                }
            }

            // Built while tags are selected.
            Repeater {
                model: page.notes !== null && page.notes.hasTagFilter ? 1 : 0
                ToolButton {
                    objectName: "noteFilterClear"
                    Layout.preferredHeight: 44 * page.s
                    text: "\ued29"
                    font.family: RemixIcon.family
                    font.pixelSize: 20 * page.s
                    Material.foreground: "#1E88E5"
                    Accessible.name: qsTrId("qingchushaixuan")
                    onClicked: page.notes.clickFilterClose()
                    Accessible.onPressAction: page.notes.clickFilterClose()
                }
            }
            ToolButton {
                id: filterButton
                objectName: "noteTagFilter"
                Layout.preferredHeight: 44 * page.s
                text: "\ued27"
                font.family: RemixIcon.family
                font.pixelSize: 20 * page.s
                Accessible.name: qsTrId("biaoqian")
                onClicked: page.notes.clickFilterPop()
                Accessible.onPressAction: page.notes.clickFilterPop()
            }

            TextField {
                id: search
                objectName: "noteSearch"
                Layout.fillWidth: true
                Layout.preferredHeight: 44 * page.s
                leftPadding: 34 * page.s
                rightPadding: page.searching ? 36 * page.s : 12 * page.s
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 14 * page.s
                placeholderText: qsTrId("search") + " ..."
                Accessible.name: qsTrId("search")
                onTextEdited: page.notes.filterItems(text)
                background: Rectangle {
                    radius: 6 * page.s
                    color: "transparent"
                    border.width: search.activeFocus ? 2 : 1
                    border.color: search.activeFocus ? "#E53935" : AppTheme.colors.outline
                }
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 10 * page.s
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\uf0d1"
                    font.family: RemixIcon.family
                    font.pixelSize: 18 * page.s
                    color: AppTheme.hintColor
                    Accessible.ignored: true
                }
                ToolButton {
                    objectName: "noteSearchClear"
                    visible: page.searching
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34 * page.s
                    height: 34 * page.s
                    text: "\ueb99"
                    font.family: RemixIcon.family
                    font.pixelSize: 16 * page.s
                    Accessible.name: qsTrId("qingkong")
                    onClicked: page.notes.clickSearchClose()
                    Accessible.onPressAction: page.notes.clickSearchClose()
                }
            }
        }

        LazyPopup {
            id: tagPopup
            wanted: page.notes !== null && page.notes.tagPopupOpen
            Popup {
                objectName: "noteTagPopup"
                parent: headerBar
                y: headerBar.height
                x: 0
                width: headerBar.width
                padding: 16 * page.s
                visible: page.notes !== null && page.notes.tagPopupOpen
                onClosed: if (page.notes) page.notes.closeTagPopup()
                ColumnLayout {
                    width: parent.width
                    spacing: 10 * page.s
                    Label {
                        text: qsTrId("biaoqian")
                        textFormat: Text.PlainText
                        font.pixelSize: 16 * page.s
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Flow {
                        id: chips
                        Layout.fillWidth: true
                        spacing: 8 * page.s
                        Repeater {
                            model: page.notes ? page.notes.allTags : []
                            AbstractButton {
                                id: chip
                                required property var modelData
                                objectName: "noteTagPopupChip"
                                text: chip.modelData.name
                                implicitHeight: 30 * page.s
                                implicitWidth: implicitContentWidth + 20 * page.s
                                // A name longer than the pop-up is cut, never drawn past its edge.
                                width: Math.min(implicitWidth, chips.width)
                                // A check box to screen readers, checked while the tag filters.
                                checkable: true
                                checked: chip.modelData.selected
                                Accessible.name: chip.modelData.name
                                function choose() {
                                    page.notes.onTapSelTag(chip.modelData.id)
                                    chip.checked = Qt.binding(() => chip.modelData.selected)
                                }
                                onClicked: choose()
                                Accessible.onPressAction: choose()
                                Accessible.onToggleAction: choose()
                                background: Rectangle {
                                    radius: height / 2
                                    color: "transparent"
                                    border.width: 1
                                    border.color: chip.modelData.selected ? "#E53935" : AppTheme.colors.outlineVariant
                                }
                                contentItem: ElideLabel {
                                    text: chip.text
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.pixelSize: 13 * page.s
                                    color: chip.modelData.selected ? "#E53935" : "#9E9E9E"
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "noteList"
        anchors.fill: parent
        model: page.notes ? page.notes.showItems : null
        // The header floats above the list: it scrolls away with it and comes back as soon as the list is
        // scrolled towards its top.
        topMargin: headerBar.height
        bottomMargin: 60 * page.s + 16 * page.s + 28 * page.s
        boundsBehavior: Flickable.StopAtBounds
        // Up and Down on a focused row move the focus (and its ring) to the row above or below, scrolled
        // into view clear of the header; Return opens the row (its own key).
        Keys.onUpPressed: event => event.accepted = list.focusRowBy(-1)
        Keys.onDownPressed: event => event.accepted = list.focusRowBy(1)
        function focusRowBy(step) {
            let item = list.Window.activeFocusItem
            while (item && item.parent !== list.contentItem)
                item = item.parent
            const row = item as HomeNoteCell
            if (!row)
                return false
            const to = row.index + step
            if (to < 0 || to >= list.count)
                return true
            list.positionViewAtIndex(to, ListView.Contain)
            const next = list.itemAtIndex(to) as HomeNoteCell
            if (!next)
                return true
            // Clear of the header above and of the bar and button over the list's foot (its bottom margin).
            if (next.y < list.contentY + headerBar.height)
                list.contentY = Math.max(-list.topMargin, next.y - headerBar.height)
            else if (next.y + next.height > list.contentY + list.height - list.bottomMargin)
                list.contentY = next.y + next.height - list.height + list.bottomMargin
            next.focusCard(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            return true
        }
        reuseItems: true
        ScrollBar.vertical: ScrollBar { topPadding: headerBar.height + headerBar.y }
        onMovementStarted: panes.closeAll()
        // A tap on the list's empty space closes the open swipe pane and leaves the search field (a tap on a
        // row does the same before the row's own tap).
        TapHandler {
            onTapped: if (page.notes) page.notes.cancelUIoP()
        }
        property real lastY: 0
        onContentYChanged: {
            const delta = contentY - lastY
            lastY = contentY
            if (contentY <= -topMargin)
                headerBar.y = 0
            else
                headerBar.y = Math.max(-headerBar.height, Math.min(0, headerBar.y - delta))
        }
        Connections {
            target: list.model
            function onModelReset() {
                list.positionViewAtBeginning()
                headerBar.y = 0
            }
        }
        delegate: HomeNoteCell {
            notes: page.notes
            group: panes
        }
    }


    YdEmptyView {
        objectName: "noteEmpty"
        visible: list.count === 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: headerBar.bottom
        anchors.bottomMargin: 60 * page.s
        text: qsTrId("noData")
        TapHandler {
            onTapped: if (page.notes) page.notes.cancelUIoP()
        }
    }
}

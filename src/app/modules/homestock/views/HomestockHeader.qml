pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import Pelomar

// The floating header of the stock list: list mode, search and sort; condition chips, side segment and
// filter buttons; the tag bar with the tag manager. The tag pop-up hangs below the filter button.
Rectangle {
    id: header

    property HomestockController stock: null
    readonly property real s: ScreenAdapt.factor
    readonly property color red: "#E53935"
    readonly property color textColor: AppTheme.textColor
    property alias searchField: search
    readonly property bool searching: stock !== null && stock.searchText.length > 0

    function faded(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    function scrollTagBar(key) {
        const entries = stock ? stock.tagBarEntries : []
        let index = -1
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].key === key)
                index = i
        }
        // An entry that was never built is not scrolled to.
        if (index < 0 || !tagBar.itemAtIndex(index))
            return
        const from = tagBar.contentX
        tagBar.positionViewAtIndex(index, ListView.Center)
        const to = tagBar.contentX
        tagBar.contentX = from
        tagScroll.from = from
        tagScroll.to = to
        tagScroll.restart()
    }

    color: AppTheme.colors.surface
    implicitHeight: column.implicitHeight + 8 * s

    // A tap that no control of the header takes closes the open swipe pane and leaves the search field.
    TapHandler {
        onTapped: if (header.stock) header.stock.cancelUIoP()
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12 * header.s
        anchors.rightMargin: 12 * header.s
        anchors.topMargin: 4 * header.s
        spacing: 4 * header.s

        // List mode, search field, sort control.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * header.s

            ToolButton {
                id: modeButton
                objectName: "modeSelector"
                Layout.preferredWidth: 72 * header.s
                Layout.preferredHeight: 44 * header.s
                enabled: header.stock !== null && !header.stock.isOperate
                opacity: header.stock && header.stock.isOperate ? 0.8 : 1
                text: header.stock ? header.stock.orderOptions[header.stock.selectedOrderIndex] : ""
                Accessible.role: Accessible.ComboBox
                Accessible.name: text
                onClicked: modeMenu.open()
                Accessible.onPressAction: modeMenu.open()
                contentItem: Row {
                    spacing: 2 * header.s
                    FitLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, modeButton.availableWidth - 18 * header.s)
                        height: modeButton.availableHeight
                        verticalAlignment: Text.AlignVCenter
                        text: modeButton.text
                        maximumLineCount: 2
                        minimumPixelSize: 11 * header.s
                        font.pixelSize: 14 * header.s
                        lineHeight: 0.9
                        color: header.textColor
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\uea4e"
                        font.family: RemixIcon.family
                        font.pixelSize: 16 * header.s
                        color: header.textColor
                    }
                }
                LazyPopup {
                    id: modeMenu
                    source: Qt.resolvedUrl("HomestockOptionMenu.qml")
                    properties: ({ header: header, button: modeButton, sorting: false })
                }
            }

            TextField {
                id: search
                objectName: "stockSearch"
                Layout.fillWidth: true
                Layout.preferredHeight: 44 * header.s
                leftPadding: 34 * header.s
                rightPadding: header.searching ? 36 * header.s : 12 * header.s
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 14 * header.s
                placeholderText: qsTrId("search") + " ..."
                Accessible.name: qsTrId("search")
                onTextEdited: header.stock.filterItems(text)
                background: Rectangle {
                    radius: 6 * header.s
                    color: "transparent"
                    border.width: search.activeFocus ? 2 : 1
                    border.color: search.activeFocus ? header.red : AppTheme.colors.outline
                }
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 10 * header.s
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\uf0d1"
                    font.family: RemixIcon.family
                    font.pixelSize: 18 * header.s
                    color: AppTheme.hintColor
                    Accessible.ignored: true
                }
                // Built while there is a search text to clear.
                Repeater {
                    model: header.searching ? 1 : 0
                    ToolButton {
                        objectName: "searchClear"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34 * header.s
                        height: 34 * header.s
                        text: "\ueb99"
                        font.family: RemixIcon.family
                        font.pixelSize: 16 * header.s
                        Accessible.name: qsTrId("qingkong")
                        onClicked: header.stock.clickSearchClose()
                        Accessible.onPressAction: header.stock.clickSearchClose()
                    }
                }
            }

            Rectangle {
                Layout.preferredHeight: 44 * header.s
                Layout.preferredWidth: sortRow.implicitWidth
                radius: 6 * header.s
                color: "transparent"
                border.width: 1
                border.color: AppTheme.colors.outline
                Row {
                    id: sortRow
                    anchors.fill: parent
                    ToolButton {
                        id: sortButton
                        objectName: "sortSelector"
                        width: 64 * header.s
                        height: parent.height
                        text: header.stock ? header.stock.sortOptions[header.stock.sortField] : ""
                        Accessible.role: Accessible.ComboBox
                        Accessible.name: text
                        onClicked: sortMenu.open()
                        Accessible.onPressAction: sortMenu.open()
                        leftPadding: 4 * header.s
                        rightPadding: 4 * header.s
                        contentItem: FitLabel {
                            objectName: "sortSelectorText"
                            text: sortButton.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            maximumLineCount: 2
                            minimumPixelSize: 11 * header.s
                            font.pixelSize: 14 * header.s
                            lineHeight: 0.9
                            color: header.textColor
                        }
                        LazyPopup {
                            id: sortMenu
                            source: Qt.resolvedUrl("HomestockOptionMenu.qml")
                            properties: ({ header: header, button: sortButton, sorting: true })
                        }

                    }
                    Rectangle {
                        width: 1
                        height: parent.height - 16 * header.s
                        anchors.verticalCenter: parent.verticalCenter
                        color: AppTheme.dividerColor
                    }
                    ToolButton {
                        objectName: "sortDirection"
                        width: 40 * header.s
                        height: parent.height
                        text: header.stock && header.stock.ascending ? "\uea76" : "\uea4c"
                        font.family: RemixIcon.family
                        font.pixelSize: 18 * header.s
                        Accessible.name: header.stock && header.stock.ascending ? qsTrId("shengxu") : qsTrId("jiangxu")
                        onClicked: header.stock.toggleSortDirection()
                        Accessible.onPressAction: header.stock.toggleSortDirection()
                    }
                }
            }
        }

        // Condition chips, the side segment and the filter buttons.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12 * header.s
            Repeater {
                model: header.stock ? header.stock.conditionOptions : []
                AbstractButton {
                    id: chip
                    required property string modelData
                    objectName: "conditionChip"
                    readonly property bool lit: header.stock !== null && header.stock.conditionText === chip.modelData
                    text: chip.modelData
                    implicitHeight: 32 * header.s
                    implicitWidth: implicitContentWidth
                    // A checkable button is a check box to screen readers, with its checked state (a role set
                    // here would be replaced by the control's own).
                    checkable: true
                    checked: lit
                    Accessible.name: chip.modelData
                    // The controller decides: a click's own toggle is replaced by the lit state.
                    function choose() {
                        header.stock.onTapSelCondition(chip.modelData)
                        chip.checked = Qt.binding(() => chip.lit)
                    }
                    onClicked: choose()
                    Accessible.onPressAction: choose()
                    Accessible.onToggleAction: choose()
                    contentItem: Label {
                        text: chip.text
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 13 * header.s
                        font.bold: true
                        color: chip.lit ? header.red : header.faded(header.textColor, 0.5)
                    }
                }
            }
            Row {
                objectName: "sideSegment"
                visible: header.stock !== null && header.stock.conditionIndex >= 0
                // Built while a condition is chosen.
                Repeater {
                    model: header.stock && header.stock.conditionIndex >= 0 ? header.stock.sideOptions : []
                    T.RadioButton {
                        id: segment
                        required property var modelData
                        readonly property bool lit: header.stock !== null
                                                    && header.stock.conditionSide === segment.modelData.key
                        text: segment.modelData.text
                        implicitHeight: 28 * header.s
                        implicitWidth: implicitContentWidth + 16 * header.s
                        // A radio button to screen readers, checked while lit.
                        autoExclusive: false
                        checked: lit
                        Accessible.name: segment.modelData.text
                        function choose() {
                            header.stock.onTapSelConditionSegment(segment.modelData.key)
                            segment.checked = Qt.binding(() => segment.lit)
                        }
                        onClicked: choose()
                        Accessible.onPressAction: choose()
                        Accessible.onToggleAction: choose()
                        background: Rectangle {
                            color: "transparent"
                            border.width: 1
                            border.color: AppTheme.colors.outlineVariant
                        }
                        contentItem: Label {
                            text: segment.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 12 * header.s
                            color: segment.lit ? header.red : "#9E9E9E"
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            // Built while a filter is set.
            Repeater {
                model: header.stock !== null && header.stock.hasFilter ? 1 : 0
                ToolButton {
                    objectName: "filterClear"
                    text: "\ued29"
                    font.family: RemixIcon.family
                    font.pixelSize: 20 * header.s
                    Material.foreground: "#1E88E5"
                    Accessible.name: qsTrId("qingchushaixuan")
                    onClicked: header.stock.clickFilterClose()
                    Accessible.onPressAction: header.stock.clickFilterClose()
                }
            }
            ToolButton {
                id: filterButton
                objectName: "tagFilter"
                text: "\ued27"
                font.family: RemixIcon.family
                font.pixelSize: 20 * header.s
                Accessible.name: qsTrId("biaoqian")
                onClicked: header.stock.clickFilterPop()
                Accessible.onPressAction: header.stock.clickFilterPop()
            }
        }

        // The tag bar.
        RowLayout {
            Layout.fillWidth: true
            visible: header.stock !== null && header.stock.allTags.length > 0
            spacing: 4 * header.s
            ListView {
                id: tagBar
                objectName: "tagBar"
                Accessible.role: Accessible.PageTabList
                Layout.fillWidth: true
                Layout.preferredHeight: 38 * header.s
                orientation: ListView.Horizontal
                clip: true
                spacing: 14 * header.s
                boundsBehavior: Flickable.StopAtBounds
                model: header.stock ? header.stock.tagBarEntries : []
                delegate: T.TabButton {
                    id: tagEntry
                    required property var modelData
                    readonly property bool lit: modelData.lit
                    height: tagBar.height
                    text: modelData.name
                    implicitWidth: implicitContentWidth
                    // A page tab to screen readers; the controller lights the entry.
                    checkable: false
                    Accessible.name: tagEntry.modelData.name
                    Accessible.selected: tagEntry.lit
                    onClicked: header.stock.onTapTagTab(tagEntry.modelData.id)
                    Accessible.onPressAction: header.stock.onTapTagTab(tagEntry.modelData.id)
                    contentItem: Label {
                        text: tagEntry.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: (tagEntry.lit ? 15 : 14) * header.s
                        font.weight: tagEntry.lit ? Font.DemiBold : Font.Normal
                        color: header.faded(header.textColor, tagEntry.lit ? 0.8 : 0.5)
                    }
                    Rectangle {
                        visible: tagEntry.lit
                        width: 8 * header.s
                        height: 2 * header.s
                        radius: 1
                        color: header.faded(header.textColor, 0.8)
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 4 * header.s
                    }
                }
                NumberAnimation {
                    id: tagScroll
                    target: tagBar
                    property: "contentX"
                    duration: 300
                    easing.type: Easing.InOutQuad
                }
            }
            ToolButton {
                objectName: "tagManager"
                text: "\ueebd"
                font.family: RemixIcon.family
                font.pixelSize: 20 * header.s
                Accessible.name: qsTrId("biaoqianguanli")
                onClicked: header.stock.clickTagManager()
                Accessible.onPressAction: header.stock.clickTagManager()
            }
        }
    }

    LazyPopup {
        id: tagPopup
        wanted: header.stock !== null && header.stock.tagPopupOpen
        Popup {
            objectName: "tagPopup"
            parent: header
            y: column.y + column.children[1].y + column.children[1].height
            x: 0
            width: header.width
            padding: 16 * header.s
            visible: header.stock !== null && header.stock.tagPopupOpen
            onClosed: if (header.stock) header.stock.closeTagPopup()
            ColumnLayout {
                width: parent.width
                spacing: 10 * header.s
                Label {
                    text: qsTrId("biaoqian")
                    textFormat: Text.PlainText
                    font.pixelSize: 16 * header.s
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8 * header.s
                    Repeater {
                        model: header.stock ? header.stock.allTags : []
                        AbstractButton {
                            id: popChip
                            required property var modelData
                            objectName: "tagPopupChip"
                            text: popChip.modelData.name
                            implicitHeight: 30 * header.s
                            implicitWidth: implicitContentWidth + 20 * header.s
                            checkable: true
                            checked: popChip.modelData.selected
                            Accessible.name: popChip.modelData.name
                            function choose() {
                                header.stock.onTapSelTag(popChip.modelData.id)
                                popChip.checked = Qt.binding(() => popChip.modelData.selected)
                            }
                            onClicked: choose()
                            Accessible.onPressAction: choose()
                            Accessible.onToggleAction: choose()
                            background: Rectangle {
                                radius: height / 2
                                color: "transparent"
                                border.width: 1
                                border.color: popChip.modelData.selected ? header.red : AppTheme.colors.outlineVariant
                            }
                            contentItem: Label {
                                text: popChip.text
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: 13 * header.s
                                color: popChip.modelData.selected ? header.red : header.faded(header.textColor, 0.5)
                            }
                        }
                    }
                }
            }
        }
    }
}

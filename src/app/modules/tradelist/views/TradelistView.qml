pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import QtQuick.Templates as T
import Pelomar

// The trade list: every open trade as a card, with search, the met filter and its side, the stock filter,
// sorting and a refresh of the current prices.
RoutePage {
    id: page
    objectName: "tradelistPage"

    readonly property TradelistController trades: controller as TradelistController
    readonly property real f: ScreenAdapt.factor
    readonly property color red: "#E53935"
    readonly property color grey: "#9E9E9E"

    // Qt runs the shortcut of a hidden item too: only while this page is on top.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: page.visible && page.trades !== null
        onActivated: page.trades.clickRefresh()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.visible && page.trades !== null
        onActivated: search.forceActiveFocus(Qt.ShortcutFocusReason)
    }

    header: ToolBar {
        Material.background: AppTheme.colors.surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            TradeIconButton {
                objectName: "tradelistBack"
                glyph: "\uea60"
                glyphSize: 22 * page.f
                iconColor: AppTheme.textColor
                name: qsTrId("back")
                onActivated: AppNavigator.back()
            }
            AppBarTitle {
                Layout.fillWidth: true
                text: qsTrId("jiaoyi")
            }
            TradeIconButton {
                objectName: "tradelistRefresh"
                glyph: "\uf064"
                glyphSize: 22 * page.f
                iconColor: AppTheme.textColor
                name: qsTrId("refresh")
                shortcutText: "F5"
                enabled: page.trades !== null
                onActivated: page.trades.clickRefresh()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 12 * page.f
        anchors.rightMargin: 12 * page.f
        spacing: 6 * page.f
        visible: page.trades !== null

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * page.f

            TextField {
                id: search
                objectName: "tradelistSearch"
                Layout.fillWidth: true
                placeholderText: qsTrId("search") + " ..."
                text: page.trades ? page.trades.searchFieldText : ""
                leftPadding: 32 * page.f
                rightPadding: clearSearch.visible ? clearSearch.width + 4 * page.f : 8 * page.f
                selectByMouse: true
                Accessible.name: qsTrId("search")
                onTextEdited: page.trades.onSearchChanged(text)

                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 6 * page.f
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\uf0d1"
                    font.family: RemixIcon.family
                    font.pixelSize: Math.round(18 * page.f)
                    color: page.grey
                    Accessible.ignored: true
                }
                TradeIconButton {
                    id: clearSearch
                    objectName: "tradelistSearchClear"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.trades !== null && page.trades.searchText !== ""
                    glyph: "\ueb99"
                    name: qsTrId("qingkong")
                    onActivated: page.trades.onSearchChanged("")
                }
            }

            Rectangle {
                objectName: "tradelistSortBox"
                Layout.preferredWidth: 150 * page.f
                Layout.preferredHeight: sortButton.implicitHeight
                radius: 6 * page.f
                color: "transparent"
                border.width: 1
                border.color: AppTheme.hintColor

                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    Button {
                        id: sortButton
                        objectName: "tradelistSort"
                        Layout.fillWidth: true
                        flat: true
                        text: page.trades ? page.trades.sortLabel : ""
                        Accessible.name: text
                        contentItem: FitLabel {
                            text: sortButton.text
                            maximumLineCount: 2
                            minimumPixelSize: 10 * page.f
                            font.pixelSize: Math.round(13 * page.f)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: AppTheme.textColor
                        }
                        onClicked: sortMenu.open()
                        Accessible.onPressAction: sortMenu.open()

                        AppMenu {
                            id: sortMenu
                            objectName: "tradelistSortMenu"
                            y: sortButton.height
                            Repeater {
                                model: page.trades ? page.trades.sortOptions : []
                                MenuItem {
                                    required property int index
                                    required property string modelData
                                    objectName: "tradelistSortOption" + index
                                    text: modelData
                                    Accessible.name: modelData
                                    onTriggered: page.trades.onSortChanged(index)
                                    Accessible.onPressAction: {
                                        page.trades.onSortChanged(index)
                                        sortMenu.close()
                                    }
                                }
                            }
                        }
                    }
                    TradeIconButton {
                        objectName: "tradelistSortDirection"
                        glyph: page.trades && page.trades.ascending ? "\uea76" : "\uea4c"
                        iconColor: AppTheme.textColor
                        name: page.trades ? page.trades.directionName : ""
                        onActivated: page.trades.toggleSortDirection()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6 * page.f

            // A check box to screen readers, checked while the met filter is on (a role set on a button would
            // give way to the button's own); it looks like a flat button.
            T.CheckBox {
                id: meetChip
                objectName: "tradelistMeet"
                readonly property bool on: page.trades !== null && page.trades.meetOnly
                implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                        implicitContentWidth + leftPadding + rightPadding)
                implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                         implicitContentHeight + topPadding + bottomPadding)
                topInset: 6 * page.f
                bottomInset: 6 * page.f
                padding: 12 * page.f
                horizontalPadding: padding - 4 * page.f
                checked: on
                text: qsTrId("mangzumaimai")
                font.pixelSize: Math.round(13 * page.f)
                font.bold: true
                Material.foreground: on ? page.red : AppTheme.mutedTextColor
                Accessible.name: text
                function choose() {
                    page.trades.toggleMeetCondition()
                    checked = Qt.binding(() => meetChip.on)
                }
                onClicked: choose()
                Accessible.onPressAction: choose()
                Accessible.onToggleAction: choose()
                contentItem: IconLabel {
                    text: meetChip.text
                    font: meetChip.font
                    color: meetChip.Material.foreground
                }
                background: FlatButtonBackground {
                    control: meetChip
                }
            }

            Row {
                objectName: "tradelistSides"
                visible: page.trades !== null && page.trades.meetOnly
                Repeater {
                    model: [{ key: "all", value: "all" }, { key: "buy", value: "bug" }, { key: "sale", value: "sale" }]
                    FlatRadioButton {
                        required property var modelData
                        objectName: "tradelistSide-" + modelData.value
                        chosen: page.trades !== null && page.trades.meetSide === modelData.value
                        text: qsTrId(modelData.key)
                        font.pixelSize: Math.round(12 * page.f)
                        Material.foreground: chosen ? page.red : page.grey
                        onPicked: page.trades.onSegmentChanged(modelData.value)
                    }
                }
            }

            Item { Layout.fillWidth: true }

            Button {
                id: stockFilter
                objectName: "tradelistStockFilter"
                flat: true
                readonly property bool on: page.trades !== null && page.trades.hasStockFilter
                readonly property color tint: on ? page.red : AppTheme.textColor
                text: on ? page.trades.stockFilterName : ""
                Accessible.name: qsTrId("gupiao") + (on ? " " + page.trades.stockFilterName : "")
                Layout.maximumWidth: page.width * 0.4
                contentItem: Row {
                    spacing: 2 * page.f
                    Label {
                        text: "\ued27"
                        font.family: RemixIcon.family
                        font.pixelSize: Math.round(18 * page.f)
                        color: stockFilter.tint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    ElideLabel {
                        visible: stockFilter.on
                        width: Math.min(implicitWidth, page.width * 0.4 - 40 * page.f)
                        text: stockFilter.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Math.round(13 * page.f)
                        color: stockFilter.tint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: page.trades.openStockSheet()
                Accessible.onPressAction: page.trades.openStockSheet()
            }

            TradeIconButton {
                objectName: "tradelistClearFilters"
                visible: page.trades !== null && page.trades.hasFilters
                glyph: "\ued29"
                name: qsTrId("qingkong")
                iconColor: AppTheme.textColor
                onActivated: page.trades.clearFilters()
            }
        }

        ListView {
            id: list
            objectName: "tradelistList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: count > 0
            clip: true
            spacing: 8 * page.f
            bottomMargin: 12 * page.f
            model: page.trades ? page.trades.shownTrades : null
            ScrollBar.vertical: ScrollBar {}
            // Up and Down on a focused card move the focus to the card above or below.
            ListRowKeys { id: rowKeys; view: list }
            Keys.onUpPressed: event => event.accepted = rowKeys.focusRowBy(-1)
            Keys.onDownPressed: event => event.accepted = rowKeys.focusRowBy(1)
            delegate: StockTradeItem {
                required property var tradeId
                width: list.width
                tappable: true
                onTapped: page.trades.openStockDetail(tradeId)
                onEditClicked: page.trades.editTrade(tradeId)
                onDeleteClicked: page.trades.deleteTrade(tradeId)
            }
        }

        YdEmptyView {
            objectName: "tradelistEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: list.count === 0
            text: qsTrId("noData")
        }
    }

    YdEmptyView {
        anchors.fill: parent
        visible: page.trades === null
        text: qsTrId("noData")
    }

    // The stock sheet: a bottom sheet of 70 % of the page's height.
    Popup {
        id: sheet
        objectName: "tradelistStockSheet"
        parent: page
        modal: true
        dim: true
        Overlay.modal: DimMask {}
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: page.width
        height: page.height * 0.7
        x: 0
        y: page.height - height
        padding: 0
        background: Rectangle {
            color: AppTheme.colors.surfaceContainerLow
            radius: 12 * page.f
        }
        enter: Transition { NumberAnimation { property: "y"; from: page.height; to: page.height - sheet.height; duration: 200; easing.type: Easing.OutCubic } }

        ColumnLayout {
            anchors.fill: parent
            spacing: 8 * page.f

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 8 * page.f
                TradeIconButton {
                    objectName: "tradelistSheetClose"
                    glyph: "\ueb99"
                    glyphSize: 22 * page.f
                    iconColor: AppTheme.textColor
                    name: qsTrId("quxiao")
                    onActivated: sheet.close()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTrId("gupiao")
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(17 * page.f)
                    font.bold: true
                    color: AppTheme.textColor
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 12 * page.f
                Layout.rightMargin: 12 * page.f
                contentHeight: chips.implicitHeight
                clip: true

                Flow {
                    id: chips
                    width: parent.width
                    spacing: 8 * page.f

                    TradeSheetChip {
                        objectName: "tradelistSheetAll"
                        text: qsTrId("all")
                        chosen: page.trades !== null && page.trades.sheetAllChosen
                        onPicked: page.trades.chooseSheetAll()
                    }
                    Repeater {
                        model: page.trades ? page.trades.sheetStocks : []
                        TradeSheetChip {
                            required property var modelData
                            objectName: "tradelistSheetStock-" + modelData.id
                            text: modelData.name
                            chosen: page.trades !== null && !page.trades.sheetAllChosen
                                    && page.trades.sheetChoice === modelData.id
                            onPicked: page.trades.chooseSheetStock(modelData.id)
                        }
                    }
                }
            }

            Button {
                objectName: "tradelistSheetConfirm"
                Layout.fillWidth: true
                Layout.margins: 12 * page.f
                text: qsTrId("queren")
                font.capitalization: Font.MixedCase
                Material.background: page.red
                Material.foreground: "white"
                function apply() {
                    page.trades.confirmStockSheet()
                    sheet.close()
                }
                onClicked: apply()
                Accessible.onPressAction: apply()
            }
        }
    }

    Connections {
        target: page.trades
        function onStockSheetRequested() { sheet.open() }
    }
}

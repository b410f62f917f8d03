pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// One stock of the list: the card with its three lines on the left, the condition lines and the date on
// the right, a check box in multi-select mode, and the swipe pane with the actions of the list mode.
// Every text and colour comes from the model's roles.
SlidableRow {
    id: cell

    required property int index
    required property var stockId
    required property string displayName
    required property string priceText
    required property string codeLine
    required property bool pinned
    required property bool collected
    required property bool held
    required property string holdStatusText
    required property var metrics
    required property var tagNames
    required property var conditionLines
    required property string dateText
    required property bool selected
    required property bool checkVisible
    required property var swipeActions
    // The pane's share of the row in this list mode (a role named like SlidableRow's paneFraction would
    // hide it, and the row would keep its default).
    required property real paneShare

    // A text of the row, read out as it is shown (a plain Text has no accessible name of its own), its
    // font `size` a design size rounded to whole pixels at the window's factor.
    component CellText: Text {
        property real size: 12
        font.pixelSize: Math.round(size * ScreenAdapt.factor)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    property HomestockController stock: null
    readonly property real s: ScreenAdapt.factor
    readonly property color textColor: AppTheme.textColor
    readonly property color mutedColor: AppTheme.mutedTextColor

    function runAction(kind) {
        if (!stock)
            return
        switch (kind) {
        case "buy": stock.clickOpBuy(stockId); break
        case "top": stock.clickOpTop(stockId); break
        case "tags": stock.clickOpTags(stockId); break
        case "collect": stock.clickOpCollect(stockId); break
        case "delete": stock.clickOpDelete(stockId); break
        case "restore": stock.clickOpRestore(stockId); break
        }
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    paneFraction: cell.paneShare
    actions: swipeActions.map(a => ({ color: a.color, icon: a.icon, name: a.name, kind: a.kind,
                                      action: () => cell.runAction(a.kind) }))
    menuExtras: stock && !stock.isOperate
                ? [{ name: qsTrId("duoxuan"), action: () => cell.stock.longPressCell(cell.stockId) }] : []

    // A row put aside for reuse is only culled by the list: hidden as well, so it leaves the accessibility
    // tree, and closed, so it comes back closed.
    ListView.onPooled: {
        closeNow()
        visible = false
    }
    ListView.onReused: visible = true
    // The row's Tab stop takes the focus (the list's Up and Down).
    function focusCard(reason) {
        card.forceActiveFocus(reason)
    }
    onPaneOpenChanged: {
        if (!stock)
            return
        if (paneOpen)
            stock.paneOpened(stockId)
        else
            stock.paneClosed(stockId)
    }

    Item {
        id: card
        objectName: "stockCell"
        width: cell.width
        // The layout settles its size only after the row is made; until then the row is at least as tall as
        // its name and code lines can be (a line is never lower than its font's size), so the list does not
        // first build rows for many short ones.
        implicitHeight: Math.max(content.implicitHeight, (15 + 4 + 12) * cell.s) + 16 * cell.s

        Accessible.role: Accessible.Button
        Accessible.name: cell.displayName + " " + cell.codeLine
        Accessible.onPressAction: cell.stock.clickCell(cell.stockId)
        // A Tab stop: Return or Space opens the stock; the Menu key and Delete reach the row's menu and delete.
        activeFocusOnTab: true
        Keys.onReturnPressed: cell.stock.clickCell(cell.stockId)
        Keys.onEnterPressed: cell.stock.clickCell(cell.stockId)
        Keys.onSpacePressed: cell.stock.clickCell(cell.stockId)

        TapHandler {
            acceptedModifiers: Qt.NoModifier
            onTapped: cell.stock.clickCell(cell.stockId)
            onLongPressed: cell.stock.longPressCell(cell.stockId)
        }
        // A name or code line cut at its end shows whole in the row's tooltip (one handler per row).
        HoverHandler {
            id: cutHover
            enabled: nameText.truncated || codeText.truncated
        }
        ToolTip.visible: cutHover.hovered && (nameText.truncated || codeText.truncated)
        ToolTip.text: cell.displayName + "\n" + cell.codeLine
        ToolTip.delay: 600
        // Ctrl+click picks one row, Shift+click a run of rows (multi-select mode starts with the first).
        TapHandler {
            acceptedModifiers: Qt.ControlModifier
            onTapped: cell.stock.clickCellWith(cell.stockId, false)
        }
        TapHandler {
            acceptedModifiers: Qt.ShiftModifier
            onTapped: cell.stock.clickCellWith(cell.stockId, true)
        }

        CardFrame {
            anchors.fill: parent
            anchors.leftMargin: 12 * cell.s
            anchors.rightMargin: 12 * cell.s
            anchors.topMargin: 4 * cell.s
            anchors.bottomMargin: 4 * cell.s
            radius: 8 * cell.s
            color: AppTheme.colors.surfaceContainerLow
            borderWidth: 1
            borderColor: cell.selected ? "#E53935" : AppTheme.colors.outlineVariant
        }

        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 24 * cell.s
            anchors.rightMargin: 24 * cell.s
            spacing: 8 * cell.s

            // A positioner, not a layout: a ColumnLayout here missed the tag line turning visible when a
            // stock got its first tag, leaving the line drawn over the name. What most rows do not show (the
            // markers, the hold status) is made only for the rows that show it.
            Column {
                id: lines
                Layout.fillWidth: true
                spacing: 4 * cell.s

                RowLayout {
                    width: lines.width
                    spacing: 8 * cell.s
                    CellText {
                        id: nameText
                        objectName: "cellName"
                        Layout.preferredWidth: Math.min(implicitWidth, content.width * 0.5)
                        text: cell.displayName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        size: 15
                        font.weight: Font.DemiBold
                        color: cell.textColor
                    }
                    CellText {
                        id: priceLabel
                        objectName: "cellPrice"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: cell.priceText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        size: 14
                        font.bold: true
                        color: cell.textColor
                    }
                }

                RowLayout {
                    width: lines.width
                    spacing: 4 * cell.s
                    CellText {
                        id: codeText
                        objectName: "cellCode"
                        Layout.maximumWidth: content.width * 0.4
                        text: cell.codeLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        size: 12
                        color: cell.mutedColor
                    }
                    // The pinned, collected and held markers the stock has.
                    Repeater {
                        model: (cell.pinned ? [{ glyph: "\uf038", color: "#1E88E5", name: qsTrId("zhiding") }] : [])
                               .concat(cell.collected ? [{ glyph: "\uf186", color: "#FFB300", name: qsTrId("collect") }] : [])
                               .concat(cell.held ? [{ glyph: "\uea70", color: "#E53935", name: qsTrId("chiyou") }] : [])
                        CellText {
                            required property var modelData
                            text: modelData.glyph
                            font.family: RemixIcon.family
                            size: 13
                            color: modelData.color
                            Accessible.name: modelData.name
                        }
                    }
                    Repeater {
                        model: cell.holdStatusText.length > 0 ? 1 : 0
                        CellText {
                            objectName: "cellHoldStatus"
                            text: cell.holdStatusText
                            textFormat: Text.PlainText
                            size: 10
                            font.weight: Font.DemiBold
                            color: "#1E88E5"
                            leftPadding: 4 * cell.s
                            rightPadding: 4 * cell.s
                            Rectangle { anchors.fill: parent; z: -1; radius: 3; color: "#331E88E5" }
                        }
                    }
                    Row {
                        spacing: 4 * cell.s
                        Repeater {
                            model: cell.metrics
                            CellText {
                                required property var modelData
                                text: modelData.text
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                size: 12
                                font.weight: Font.DemiBold
                                color: modelData.color
                            }
                        }
                    }
                    Item { Layout.fillWidth: true }
                }

                Flow {
                    objectName: "cellTags"
                    width: lines.width
                    visible: cell.tagNames.length > 0
                    spacing: 4 * cell.s
                    Repeater {
                        model: cell.tagNames
                        CellText {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            size: 10
                            color: cell.mutedColor
                            leftPadding: 6 * cell.s
                            rightPadding: 6 * cell.s
                            topPadding: 1
                            bottomPadding: 1
                            CardFrame {
                                anchors.fill: parent
                                z: -1
                                radius: height / 2
                                color: "transparent"
                                borderWidth: 1
                                borderColor: AppTheme.colors.outlineVariant
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.minimumWidth: 60 * cell.s
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: 2 * cell.s
                Repeater {
                    model: cell.conditionLines
                    Row {
                        id: line
                        required property var modelData
                        Layout.alignment: Qt.AlignRight
                        Repeater {
                            model: line.modelData
                            CellText {
                                required property var modelData
                                text: modelData.text
                                textFormat: Text.PlainText
                                size: 11
                                font.bold: modelData.bold
                                color: modelData.bold ? modelData.color : cell.textColor
                            }
                        }
                    }
                }
                CellText {
                    objectName: "cellDate"
                    Layout.alignment: Qt.AlignRight
                    text: cell.dateText
                    textFormat: Text.PlainText
                    size: 11
                    color: AppTheme.hintColor
                }
            }

            // Built only in multi-select mode: a list of rows that never shows it does not pay for it.
            Repeater {
                model: cell.checkVisible ? 1 : 0
                CheckBox {
                    objectName: "cellCheck"
                    checked: cell.selected
                    Accessible.name: cell.displayName
                    // The state follows the selection, never the box itself.
                    nextCheckState: () => checkState
                    onClicked: cell.stock.clickCell(cell.stockId)
                    Accessible.onToggleAction: cell.stock.clickCell(cell.stockId)
                    Accessible.onPressAction: cell.stock.clickCell(cell.stockId)
                }
            }
        }
    }
}

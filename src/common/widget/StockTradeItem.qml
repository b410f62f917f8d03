import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// One trade as a card: its type, its stock, the opening and closing prices and shares, the plan prices,
// the remark and date, whether the current price has reached a plan price, and the estimated yield and
// profit. It only shows `card` (TradeCardValues) and forwards taps.
Rectangle {
    id: item
    required property tradeCardValues card
    // A tap on the card runs `tapped` only when it has a tap action.
    property bool tappable: false

    signal tapped()
    signal editClicked()
    signal deleteClicked()

    readonly property real f: ScreenAdapt.factor
    readonly property color red: "#E53935"
    readonly property color green: "#43A047"
    readonly property color grey: "#9E9E9E"
    readonly property color typeColor: card.buyFirst ? red : green
    readonly property color rateColor: card.rateSign > 0 ? red : (card.rateSign < 0 ? green : grey)

    implicitHeight: row.implicitHeight + 24 * f
    radius: 10 * item.f
    color: AppTheme.colors.surfaceContainerLow
    border.width: 1
    border.color: AppTheme.dividerColor

    Accessible.role: item.tappable ? Accessible.Button : Accessible.Grouping
    Accessible.name: (card.buyFirst ? qsTrId("buy") : qsTrId("sale"))
                     + (card.hasStock ? " " + card.stockTitle : "") + " " + card.dateText
    Accessible.onPressAction: if (item.tappable) item.tapped()

    TapHandler {
        enabled: item.tappable
        onTapped: item.tapped()
    }

    // The card's two actions as a menu: a right click, or the Menu key while the card or one of its buttons
    // has the focus; Delete asks as the delete button does.
    function openMenu(x, y, byKey) {
        const component = Qt.createComponent(Qt.resolvedUrl("RowMenu.qml"))
        const menu = component.createObject(item, { entries: [
            { name: qsTrId("edit"), action: () => item.editClicked() },
            { name: qsTrId("delete"), action: () => item.deleteClicked() }
        ] }) as Menu
        if (menu) {
            menu.popup(item, x, y)
            if (byKey)
                menu.currentIndex = 0
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => item.openMenu(eventPoint.position.x, eventPoint.position.y, false)
    }
    activeFocusOnTab: item.tappable
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            item.openMenu(item.width / 2, item.height / 2, true)
            event.accepted = true
        } else if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier) {
            item.deleteClicked()
            event.accepted = true
        } else if (item.tappable && item.activeFocus
                   && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            item.tapped()
            event.accepted = true
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12 * item.f
        spacing: 8 * item.f

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4 * item.f

            RowLayout {
                Layout.fillWidth: true
                spacing: 6 * item.f

                Label {
                    objectName: "tradeTypeChip"
                    text: item.card.buyFirst ? qsTrId("buy") : qsTrId("sale")
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 12 * item.f
                    color: item.typeColor
                    leftPadding: 6 * item.f
                    rightPadding: 6 * item.f
                    topPadding: 2 * item.f
                    bottomPadding: 2 * item.f
                    background: Rectangle {
                        radius: 4 * item.f
                        color: Qt.rgba(item.typeColor.r, item.typeColor.g, item.typeColor.b, 0.14)
                    }
                }
                ElideLabel {
                    objectName: "tradeStockTitle"
                    visible: item.card.hasStock
                    Layout.fillWidth: visible
                    Layout.maximumWidth: implicitWidth
                    text: item.card.stockTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14 * item.f
                    color: AppTheme.textColor
                }
                Label {
                    objectName: "tradeCurrentPrice"
                    visible: item.card.currentPrice !== ""
                    text: item.card.currentPrice
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14 * item.f
                    color: AppTheme.textColor
                }
                Item { Layout.fillWidth: true }
            }

            TradeValueLine {
                objectName: "tradeOpenLine"
                title: qsTrId("kaicang")
                value: item.card.openPrice
                shares: item.card.openShares
            }
            TradeValueLine {
                objectName: "tradeCloseLine"
                visible: item.card.showClose
                title: qsTrId("pingcang")
                value: item.card.closePrice
                shares: item.card.closeShares
            }

            Flow {
                objectName: "tradePlanChips"
                Layout.fillWidth: true
                visible: item.card.planBuyPrice !== "" || item.card.planSalePrice !== ""
                spacing: 6 * item.f

                TradePlanChip {
                    objectName: "tradePlanBuy"
                    visible: item.card.planBuyPrice !== ""
                    label: item.card.planBuyKey !== "" ? qsTrId(item.card.planBuyKey) : ""
                    price: item.card.planBuyPrice
                    priceColor: item.card.planBuyTakesProfit ? item.red : item.green
                }
                TradePlanChip {
                    objectName: "tradePlanSale"
                    visible: item.card.planSalePrice !== ""
                    label: item.card.planSaleKey !== "" ? qsTrId(item.card.planSaleKey) : ""
                    price: item.card.planSalePrice
                    priceColor: item.card.planSaleTakesProfit ? item.red : item.green
                }
            }

            Label {
                objectName: "tradeRemark"
                visible: item.card.remark !== ""
                Layout.fillWidth: true
                text: qsTrId("beizui") + ": " + item.card.remark
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12 * item.f
                color: item.grey
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            spacing: 4 * item.f

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 0

                Label {
                    objectName: "tradeDate"
                    text: item.card.dateText
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * item.f
                    color: item.grey
                    rightPadding: 4 * item.f
                }
                TradeIconButton {
                    objectName: "tradeEdit"
                    glyph: "\uec86"
                    name: qsTrId("edit")
                    onActivated: item.editClicked()
                }
                TradeIconButton {
                    objectName: "tradeDelete"
                    glyph: "\uec2a"
                    name: qsTrId("delete")
                    onActivated: item.deleteClicked()
                }
            }

            Row {
                objectName: "tradeMeetTag"
                Layout.alignment: Qt.AlignRight
                visible: item.card.meetLetters !== ""
                opacity: 0.85
                Label {
                    text: qsTrId("mangzu")
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * item.f
                    color: AppTheme.mutedTextColor
                }
                TradeLetters {
                    text: item.card.meetLetters
                    pixelSize: 12 * item.f
                    color: AppTheme.mutedTextColor
                }
            }

            Row {
                objectName: "tradeRateLine"
                Layout.alignment: Qt.AlignRight
                Label {
                    text: qsTrId("shouyilv") + ": "
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * item.f
                    color: item.grey
                }
                Label {
                    objectName: "tradeRate"
                    text: item.card.rateText
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * item.f
                    font.bold: true
                    color: item.rateColor
                }
            }
            Row {
                objectName: "tradeProfitLine"
                Layout.alignment: Qt.AlignRight
                visible: item.card.profitText !== ""
                Label {
                    text: qsTrId("shouyie") + ": "
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * item.f
                    color: item.grey
                }
                Label {
                    objectName: "tradeProfit"
                    text: item.card.profitText
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * item.f
                    font.bold: true
                    color: item.rateColor
                }
            }
        }
    }
}

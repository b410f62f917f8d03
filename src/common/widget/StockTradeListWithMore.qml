pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// The first `maxVisible` trades of a list as cards, then a "more" row telling how many are left, whose tap
// runs `more`. `itemBuilder` makes one card; it gets the model's roles (card, tradeId, index).
Column {
    id: list
    // A model of trades, e.g. a TradeCardModel.
    property var model
    property Component itemBuilder
    property int maxVisible: 3
    readonly property int total: repeater.count
    readonly property int hidden: Math.max(0, total - maxVisible)

    signal more()

    spacing: 8 * ScreenAdapt.factor

    Repeater {
        id: repeater
        model: list.model
        delegate: list.itemBuilder
        onItemAdded: (index, shown) => {
            shown.visible = Qt.binding(() => index < list.maxVisible)
            if (shown.width !== undefined)
                shown.width = Qt.binding(() => list.width)
        }
    }

    ItemDelegate {
        id: moreRow
        objectName: "tradeListMore"
        width: list.width
        visible: list.hidden > 0
        text: qsTrId("gengduo") + " (" + list.hidden + ")"
        contentItem: Label {
            text: moreRow.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.colors.primary
        }
        Accessible.name: text
        onClicked: list.more()
        Accessible.onPressAction: list.more()
    }
}

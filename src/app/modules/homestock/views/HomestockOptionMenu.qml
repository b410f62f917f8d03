pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// One of the stock list header's option menus below its button: the list modes, or the sort orders.
// Loaded by its file when first opened, so that the menus' types are not loaded with the header.
AppMenu {
    id: menu

    required property HomestockHeader header
    required property Item button
    required property bool sorting

    y: button.height

    function choose(index) {
        if (sorting)
            header.stock.onSortChanged(index)
        else
            header.stock.changeSelectedOrderIndex(index)
    }

    Repeater {
        model: menu.header.stock ? (menu.sorting ? menu.header.stock.sortOptions : menu.header.stock.orderOptions) : []
        MenuItem {
            id: option
            required property int index
            required property string modelData
            text: modelData
            height: 44 * menu.header.s
            font.pixelSize: 14 * menu.header.s
            onTriggered: menu.choose(option.index)
            Accessible.onPressAction: {
                menu.choose(option.index)
                menu.close()
            }
        }
    }
}

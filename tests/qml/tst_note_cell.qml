import QtQuick
import QtTest
import Pelomar

// A note row as the list makes it: whatever the user named a tag, its chip stays inside the card.
TestCase {
    id: tc
    name: "NoteCell"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: cellComponent
        HomeNoteCell {}
    }

    function makeCell(tagNames) {
        return createTemporaryObject(cellComponent, tc, {
            index: 0, noteId: 1, title: "Plan", preview: "buy the dip", dateText: "2026-12-16",
            pinned: false, collected: false, hasAsset: false, assetName: "", assetBuyText: "-", assetSellText: "-",
            assetRateText: "-", assetRateColor: "black", tagNames: tagNames, selected: false, checkVisible: false,
            swipeActions: [], paneShare: 0.68
        })
    }

    function textWith(item, wanted) {
        if (item.text === wanted && item.font !== undefined)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = textWith(item.children[i], wanted)
            if (found)
                return found
        }
        return null
    }

    function test_tagChipsStayInTheCard_data() {
        return [
            { tag: "short name", name: "growth" },
            { tag: "one long word", name: "x".repeat(200) },
            { tag: "long with spaces", name: "a tag name that goes on and on ".repeat(6) },
            { tag: "long CJK", name: "长期持有的高股息银行股".repeat(8) },
        ]
    }

    function test_tagChipsStayInTheCard(data) {
        const cell = makeCell(["A", data.name])
        verify(cell)
        // Outside a list the row takes the width it is given.
        cell.width = 400
        const card = findChild(cell, "noteCell")
        verify(card)
        let chip = null
        tryVerify(() => {
            chip = textWith(cell, data.name)
            return chip !== null && chip.width > 0
        })
        const right = chip.mapToItem(card, chip.width, 0).x
        verify(right <= card.width - 24 * ScreenAdapt.factor + 0.5,
               "chip ends at " + right + " of a card " + card.width + " wide")
    }
}

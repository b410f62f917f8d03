import QtQuick
import QtQuick.Controls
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

    function makeCell(tagNames, texts) {
        const properties = {
            index: 0, noteId: 1, title: "Plan", preview: "buy the dip", dateText: "2026-12-16",
            pinned: false, collected: false, hasAsset: false, assetName: "", assetBuyText: "-", assetSellText: "-",
            assetRateText: "-", assetRateColor: "black", tagNames: tagNames, selected: false, checkVisible: false,
            swipeActions: [], paneShare: 0.68
        }
        for (const key in texts || {})
            properties[key] = texts[key]
        return createTemporaryObject(cellComponent, tc, properties)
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

    // A text of the row that is cut shows whole in a tooltip on hover; one that fits shows none.
    function test_cutTextsShowWholeOnHover_data() {
        const longTitle = "a note title that is much longer than the row can show ".repeat(3)
        return [
            { tag: "long title", name: "noteCellTitle", texts: { title: longTitle }, full: longTitle },
            { tag: "short title", name: "noteCellTitle", texts: {}, full: "" },
            { tag: "long preview", name: "noteCellPreview", texts: { preview: "buy low, sell high. ".repeat(20) },
              full: "buy low, sell high. ".repeat(20) },
            { tag: "long asset name", name: "noteCellAssetName",
              texts: { hasAsset: true, assetName: "长期持有的高股息银行股".repeat(4) }, full: "长期持有的高股息银行股".repeat(4) },
            { tag: "long tag", name: "noteCellTag", tags: ["长期持有的高股息银行股".repeat(8)],
              full: "长期持有的高股息银行股".repeat(8) },
        ]
    }

    function test_cutTextsShowWholeOnHover(data) {
        const cell = makeCell(data.tags || ["A"], data.texts)
        verify(cell)
        cell.width = 400
        let text = null
        tryVerify(() => {
            text = findChild(cell, data.name)
            return text !== null && text.width > 0
        })
        mouseMove(text, 4, text.height / 2)
        if (data.full.length > 0) {
            verify(text.truncated)
            tryCompare(text.ToolTip, "visible", true, 3000)
            compare(text.ToolTip.text, data.full)
        } else {
            verify(!text.truncated)
            wait(800)
            verify(!text.ToolTip.visible)
        }
        mouseMove(tc, tc.width - 2, tc.height - 2)
    }
}

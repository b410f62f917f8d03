import QtQuick
import QtTest
import Pelomar

// A stock row as the list makes it: its texts take their design sizes rounded to whole pixels at the
// window's factor, and the multi-select check box exists only in multi-select mode.
TestCase {
    id: tc
    name: "StockCell"
    when: windowShown
    visible: true
    width: 1280
    height: 720

    Component {
        id: cellComponent
        HomeStockCell {}
    }

    function makeCell(extra) {
        const props = {
            width: tc.width, index: 0, stockId: 1, displayName: "股票0", priceText: "10.00",
            codeLine: "sh600000", pinned: true, collected: false, held: false, holdStatusText: "停买",
            metrics: [], tagNames: ["标签1"], dateText: "2026-12-16", selected: false, checkVisible: false,
            conditionLines: [[{ text: "价格:", bold: false, color: "black" }, { text: "满足", bold: true, color: "red" }]],
            swipeActions: [], paneShare: 0.8
        }
        for (const k in extra)
            props[k] = extra[k]
        return createTemporaryObject(cellComponent, tc, props)
    }

    function init() {
        // The default window: a factor of about 0.887, where cutting a size off and rounding it differ.
        ScreenAdapt.setWindowSize(1280, 720)
    }

    function cleanup() {
        ScreenAdapt.setWindowSize(375, 812)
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

    function test_fontSizesRound_data() {
        return [
            { tag: "name", text: "股票0", size: 15 },
            { tag: "price", text: "10.00", size: 14 },
            { tag: "code", text: "sh600000", size: 12 },
            { tag: "pinned marker", text: "\uf038", size: 13 },
            { tag: "hold status", text: "停买", size: 10 },
            { tag: "tag chip", text: "标签1", size: 10 },
            { tag: "condition", text: "满足", size: 11 },
            { tag: "date", text: "2026-12-16", size: 11 },
        ]
    }

    function test_fontSizesRound(data) {
        verify(Math.abs(ScreenAdapt.factor - 720 / 812) < 1e-6)
        const cell = makeCell({})
        verify(cell)
        const text = textWith(cell, data.text)
        verify(text, "no text " + data.text)
        compare(text.font.pixelSize, Math.round(data.size * ScreenAdapt.factor))
    }

    function test_checkBoxOnlyInMultiSelect() {
        const cell = makeCell({})
        verify(cell)
        compare(findChild(cell, "cellCheck"), null)
        const selecting = makeCell({ checkVisible: true, selected: true })
        const box = findChild(selecting, "cellCheck")
        verify(box)
        verify(box.checked)
    }
}

import QtQuick
import QtTest
import Pelomar

// The stock's trade sheet: its title in whole pixels rounded at the window's factor, as the rest of the page
// sizes its texts, not cut down to the pixel below; the page behind it masked in black, in either theme.
TestCase {
    id: tc
    name: "TradeSheet"
    when: windowShown
    visible: true
    width: 400
    height: 600

    Component {
        id: sheetComponent
        StockeditTradeSheet {}
    }

    function findText(item, text) {
        if (!item)
            return null
        if (item.text === text)
            return item
        const children = item.children
        for (let i = 0; children && i < children.length; ++i) {
            const found = findText(children[i], text)
            if (found)
                return found
        }
        return null
    }

    function cleanup() {
        ScreenAdapt.setWindowSize(375, 812)
    }

    function test_titleRounded_data() {
        // Heights whose factor puts 17 design pixels just above, just below and on a whole pixel.
        return [
            { tag: "790 high", height: 790 },
            { tag: "760 high", height: 760 },
            { tag: "812 high", height: 812 },
        ]
    }

    function test_titleRounded(data) {
        ScreenAdapt.setWindowSize(1280, data.height)
        const sheet = createTemporaryObject(sheetComponent, tc)
        verify(sheet)
        sheet.open()
        tryVerify(() => sheet.opened)
        const title = findText(sheet.contentItem, qsTrId("jiaoyijilu"))
        verify(title, "the sheet's title")
        compare(title.font.pixelSize, Math.round(17 * ScreenAdapt.factor))
    }

    function test_mask() {
        const sheet = createTemporaryObject(sheetComponent, tc)
        verify(sheet)
        sheet.open()
        tryVerify(() => sheet.opened)
        // The overlay holds the sheet's own item and the mask laid under it.
        const layer = sheet.parent
        let mask = null
        for (let i = 0; i < layer.children.length; ++i) {
            const child = layer.children[i]
            if (child !== sheet.background.parent && child.color !== undefined && child.visible)
                mask = child
        }
        verify(mask, "the mask behind the sheet")
        compare(Qt.colorEqual(mask.color, "#75000000"), true, "mask colour " + mask.color)
    }
}

import QtQuick
import QtTest
import Pelomar

// A choice that looks like a flat button shows its text as given: a stock's name on a chip of the trade
// list's stock sheet keeps its "&" and any markup-like text as typed. The chips of one sheet are of one
// height, whatever script the names are in.
TestCase {
    id: tc
    name: "FlatChoices"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: radioComponent
        FlatRadioButton {}
    }
    Component {
        id: chipComponent
        TradeSheetChip {}
    }
    TextMetrics {
        id: metrics
    }

    function test_textAsGiven_data() {
        const rows = []
        for (const [kind, component] of [["radio", radioComponent], ["chip", chipComponent]]) {
            for (const text of ["AT&T", "S&&P", "<b>M</b> & co", "caravan"])
                rows.push({ tag: kind + " " + text, component: component, text: text })
        }
        return rows
    }

    function test_textAsGiven(data) {
        const choice = createTemporaryObject(data.component, tc, { text: data.text })
        verify(choice)
        const shown = choice.contentItem
        compare(shown.text, data.text)
        metrics.font = shown.font
        metrics.text = data.text
        // The room of the text written out character by character: a shortcut marker or markup takes less.
        fuzzyCompare(shown.implicitWidth, metrics.advanceWidth, 1)
        compare(choice.Accessible.name, data.text)
    }

    function test_chipHeights() {
        const latin = createTemporaryObject(chipComponent, tc, { text: "caravan" })
        const cjk = createTemporaryObject(chipComponent, tc, { text: "股票0" })
        const mixed = createTemporaryObject(chipComponent, tc, { text: "ACME 股票" })
        verify(latin && cjk && mixed)
        compare(cjk.height, latin.height)
        compare(mixed.height, latin.height)
        // A Latin name's chip is as high as its line of text needs.
        compare(latin.height, Math.max(latin.implicitBackgroundHeight,
                                       Math.ceil(latin.contentItem.implicitHeight) + latin.topPadding
                                       + latin.bottomPadding))
    }
}

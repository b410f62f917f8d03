import QtQuick
import QtTest
import Pelomar

// The settings row's trailing part (the first that applies) and the stock search field's controls, which
// show only while the query is not empty.
TestCase {
    id: tc
    name: "CommonCells"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: cellComponent
        SimpleCell { width: 300 }
    }
    Component {
        id: trailingComponent
        Rectangle { objectName: "ownTrailing"; width: 20; height: 20 }
    }
    Component {
        id: fieldComponent
        StockSearchField { width: 300; placeholderText: "code" }
    }

    function test_cellTrailing_data() {
        return [
            { tag: "view over arrow", trailing: true, arrow: true, check: false, shown: "cellTrailing" },
            { tag: "arrow over check", trailing: false, arrow: true, check: true, shown: "cellArrow" },
            { tag: "check", trailing: false, arrow: false, check: true, shown: "cellCheck" },
            { tag: "nothing", trailing: false, arrow: false, check: false, shown: "" },
        ]
    }

    function test_cellTrailing(data) {
        const cell = createTemporaryObject(cellComponent, tc, {
            title: "t", value: "v", arrow: data.arrow, check: data.check,
            trailing: data.trailing ? trailingComponent : null })
        const parts = { cellTrailing: findChild(cell, "cellTrailing").active,
                        cellArrow: findChild(cell, "cellArrow").visible,
                        cellCheck: findChild(cell, "cellCheck").visible }
        for (const name in parts)
            compare(parts[name], name === data.shown, name)
        compare(findChild(cell, "cellSubtitle").visible, false)
        let tapped = 0
        cell.tapped.connect(() => tapped++)
        mouseClick(cell)
        compare(tapped, 1)
    }

    function test_searchFieldControls() {
        const field = createTemporaryObject(fieldComponent, tc)
        verify(!findChild(field, "searchTrailing").visible)
        let cleared = 0
        let searched = 0
        field.clearRequested.connect(() => { cleared++; field.queryText = "" })
        field.searchRequested.connect(() => searched++)
        field.queryText = "6"
        verify(findChild(field, "searchTrailing").visible)
        mouseClick(findChild(field, "searchButton"))
        compare(searched, 1)
        mouseClick(findChild(field, "searchClear"))
        compare(cleared, 1)
        verify(!findChild(field, "searchTrailing").visible)
    }
}

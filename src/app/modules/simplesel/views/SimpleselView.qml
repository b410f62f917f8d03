pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// One of many: the theme mode, the language or the near threshold; a tap takes the choice and goes back.
RoutePage {
    id: page
    objectName: "simpleselPage"

    readonly property SimpleselController sel: controller as SimpleselController

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: page.sel ? page.sel.title : ""
    }

    ListView {
        id: list
        objectName: "simpleselList"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        spacing: 1
        model: page.sel ? page.sel.choices : []
        delegate: SimpleCell {
            id: row
            required property var modelData
            required property int index
            objectName: "choice_" + row.modelData.value
            width: list.width
            title: row.modelData.name
            check: page.sel !== null && page.sel.currentValue === row.modelData.value
            // The check mark, for screen readers.
            Accessible.description: row.check ? "\u2713" : ""
            onTapped: page.sel.sel(row.index)
        }
    }
}

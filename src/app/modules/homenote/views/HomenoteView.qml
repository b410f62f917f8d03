import QtQuick
import Pelomar

// Placeholder of the tab page until its list is built: its title and the empty view.
RoutePage {
    id: page
    title: qsTrId("biji")

    YdEmptyView {
        anchors.fill: parent
        text: qsTrId("noData")
    }
}

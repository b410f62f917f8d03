import QtQuick
import Pelomar

// Keeps a page of a pager alive while another page is shown: the page is made when it is first shown and,
// while keepAlive is true, kept with its state and scroll position until the pager goes.
Item {
    id: keeper
    property url source
    property var pageProperties: ({})
    property bool keepAlive: true
    property bool current: false
    readonly property QtObject page: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        property bool shownOnce: false
        active: keeper.current || (keeper.keepAlive && shownOnce)
        onActiveChanged: if (active) shownOnce = true
        Component.onCompleted: {
            if (active)
                shownOnce = true
            loader.setSource(keeper.source, keeper.pageProperties)
        }
    }
}

import QtQuick

// Keeps a page of a pager alive while another page is shown: the page is made when it is first shown and,
// while keepAlive is true, kept with its state and scroll position until the pager goes. pageWanted comes
// right before the page is made: a handler may set pageProperties then, so that what they look up (a
// controller) is made no earlier either.
Item {
    id: keeper
    property url source
    property var pageProperties: ({})
    property bool keepAlive: true
    property bool current: false
    readonly property QtObject page: loader.item

    signal pageWanted()

    onCurrentChanged: if (current) loader.showOnce()
    Component.onCompleted: if (current) loader.showOnce()

    Loader {
        id: loader
        anchors.fill: parent
        property bool shownOnce: false
        active: shownOnce && (keeper.current || keeper.keepAlive)

        function showOnce() {
            if (shownOnce)
                return
            keeper.pageWanted()
            loader.setSource(keeper.source, keeper.pageProperties)
            shownOnce = true
        }
    }
}

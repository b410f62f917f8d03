import QtQuick
import Pelomar

// A list row with a swipe pane at its end side, revealed by dragging the row towards its start. The pane
// holds one SlideAction per entry of `actions` ({ color, icon, name, action }), of equal width, across
// paneFraction of the row. Rows of one group show at most one open pane. A closed row holds no pane and
// does not clip, so a list of closed rows costs only their content.
Item {
    id: row
    property SlidableGroup group: null
    property var actions: []
    property real paneFraction: 0.8
    // The row's own content, drawn over the pane.
    default property alias content: face.data

    readonly property real paneWidth: width * paneFraction
    // How far the content is moved towards the start: 0 closed, paneWidth open.
    property real offset: 0
    readonly property bool paneOpen: offset > 0

    implicitHeight: face.childrenRect.height
    // The moved content must not spill past the row's start.
    clip: paneOpen

    function open() {
        slideTo(paneWidth)
    }
    function close() {
        slideTo(0)
    }
    // Closes the pane without animation.
    function closeNow() {
        slide.stop()
        offset = 0
    }
    function slideTo(to) {
        slide.stop()
        slide.to = to
        slide.start()
    }

    onOffsetChanged: {
        if (!group)
            return
        if (offset > 0)
            group.rowOpening(row)
        else
            group.rowClosed(row)
    }
    Component.onDestruction: if (group) group.rowClosed(row)

    NumberAnimation {
        id: slide
        target: row
        property: "offset"
        duration: 200
        easing.type: Easing.OutCubic
    }

    // The pane and its buttons are made when the row starts to open and go once it is closed.
    Loader {
        anchors.right: parent.right
        height: parent.height
        width: row.paneWidth
        active: row.paneOpen
        sourceComponent: SlidePane {}
        onLoaded: (item as SlidePane).row = row
    }

    Item {
        id: face
        x: -row.offset
        width: row.width
        height: row.height

        DragHandler {
            id: dragger
            target: null
            yAxis.enabled: false
            enabled: row.actions.length > 0
            property real startOffset: 0
            onActiveChanged: {
                if (active) {
                    slide.stop()
                    startOffset = row.offset
                } else {
                    row.slideTo(row.offset > row.paneWidth / 2 ? row.paneWidth : 0)
                }
            }
            onTranslationChanged: {
                if (active)
                    row.offset = Math.max(0, Math.min(row.paneWidth, startOffset - translation.x))
            }
        }
        // A tap on the content of an open row closes its pane.
        TapHandler {
            enabled: row.paneOpen
            onTapped: row.close()
        }
    }
}

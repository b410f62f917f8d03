import QtQuick
import QtQuick.Controls
import Pelomar

// A list row with a swipe pane at its end side, revealed by dragging the row towards its start. The pane
// holds one SlideAction per entry of `actions` ({ color, icon, name, action, kind }), of equal width, across
// paneFraction of the row. Rows of one group show at most one open pane. A closed row holds no pane and
// does not clip, so a list of closed rows costs only their content.
// On the desktop the same actions, then `menuExtras` ({ name, action }), are a menu on a right click and on
// the Menu key (or Shift+F10) while the row or its content has the focus; Delete runs the action of kind
// "delete" (which asks first, as the pane's button does).
Item {
    id: row
    property SlidableGroup group: null
    property var actions: []
    property var menuExtras: []
    property real paneFraction: 0.8
    // The row itself is a Tab stop (for rows whose content takes no focus); Return and Space then emit
    // activated().
    property bool tabStop: false
    signal activated()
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
    // The row's menu at (x, y) of the row; the row's own pane closes first. Opened by a key, its first entry
    // is current (Down and Up move, Return chooses).
    function openMenu(x, y, byKey) {
        const entries = actions.concat(menuExtras)
        if (entries.length === 0)
            return null
        if (paneOpen)
            close()
        const component = Qt.createComponent(Qt.resolvedUrl("../../../common/widget/RowMenu.qml"))
        const menu = component.createObject(row, { entries: entries }) as Menu
        if (menu) {
            menu.popup(row, x, y)
            if (byKey)
                menu.currentIndex = 0
        }
        return menu
    }
    function runKind(kind) {
        for (const a of actions) {
            if (a.kind === kind && typeof a.action === "function") {
                a.action.call(null)
                return true
            }
        }
        return false
    }

    activeFocusOnTab: tabStop
    Keys.onPressed: event => {
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && shift)) {
            event.accepted = openMenu(row.width / 2, row.height / 2, true) !== null
        } else if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier) {
            event.accepted = runKind("delete")
        } else if (row.tabStop && row.activeFocus
                   && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            row.activated()
        }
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
        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: row.actions.length + row.menuExtras.length > 0
            onTapped: eventPoint => row.openMenu(eventPoint.position.x - row.offset, eventPoint.position.y)
        }
    }
}

import QtQuick
import QtQuick.Controls
import Pelomar

// A ring round the item that holds the keyboard focus after Tab, Shift+Tab or a shortcut (KeyRouter says
// which), above pages and pop-ups, in the theme's primary colour with a thin edge of the surface colour so
// that it shows on any background.
Item {
    id: ring
    parent: Overlay.overlay
    z: 1000
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    readonly property Item focused: KeyRouter.focusRingItem
    // The ring's width and its gap round the item, in step with the window's sizes.
    readonly property real edge: Math.max(2, Math.round(3 * ScreenAdapt.factor))
    visible: focused !== null

    function place() {
        if (!focused)
            return
        const r = focused.mapToItem(ring, 0, 0, focused.width, focused.height)
        // Inside the window: a row as wide as the window keeps its ring's sides on screen.
        const left = Math.max(0, r.x - ring.edge)
        const top = Math.max(0, r.y - ring.edge)
        frame.x = left
        frame.y = top
        frame.width = Math.min(ring.width, r.x + r.width + ring.edge) - left
        frame.height = Math.min(ring.height, r.y + r.height + ring.edge) - top
    }
    onFocusedChanged: place()

    // Follows the item while it moves (a list scrolling, a page sliding in).
    Connections {
        target: ring.visible ? ring.Window.window : null
        function onAfterAnimating() { ring.place() }
    }

    Rectangle {
        id: frame
        objectName: "focusRing"
        color: "transparent"
        radius: 6 * ScreenAdapt.factor
        border.width: ring.edge
        border.color: AppTheme.colors.primary
        Rectangle {
            anchors.fill: parent
            anchors.margins: frame.border.width
            radius: 4 * ScreenAdapt.factor
            color: "transparent"
            border.width: Math.max(1, Math.round(ScreenAdapt.factor))
            border.color: AppTheme.colors.surface
        }
    }
}

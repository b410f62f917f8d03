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
    visible: focused !== null

    function place() {
        if (!focused)
            return
        const r = focused.mapToItem(ring, 0, 0, focused.width, focused.height)
        frame.x = r.x - 3
        frame.y = r.y - 3
        frame.width = r.width + 6
        frame.height = r.height + 6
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
        border.width: 3
        border.color: AppTheme.colors.primary
        Rectangle {
            anchors.fill: parent
            anchors.margins: frame.border.width
            radius: 4 * ScreenAdapt.factor
            color: "transparent"
            border.width: 1
            border.color: AppTheme.colors.surface
        }
    }
}

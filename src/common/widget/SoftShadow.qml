pragma ComponentBehavior: Bound
import QtQuick

// The soft shadow of a raised round or rounded item, placed under it with the same geometry: rings of
// translucent rounded rectangles that fade outwards, moved down by `drop`. No layer and no shader effect:
// a few vertices instead of an offscreen texture and a blur shader to set up at start.
Item {
    id: shadow

    // The corner radius of the item it lies under.
    property real radius: Math.min(width, height) / 2
    // How far the shadow reaches beyond the item's edge.
    property real spread: 10
    // How far the shadow is moved down.
    property real drop: 3
    // The darkness at the item's edge (the rings' alphas add up to it).
    property real strength: 0.16

    Repeater {
        model: 6
        Rectangle {
            id: ring
            required property int index
            readonly property real grow: shadow.spread * (ring.index + 1) / 6
            x: -ring.grow
            y: shadow.drop - ring.grow
            width: shadow.width + 2 * ring.grow
            height: shadow.height + 2 * ring.grow
            radius: shadow.radius + ring.grow
            color: Qt.rgba(0, 0, 0, shadow.strength / 6)
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Pelomar

// The ground of a Material flat button, for a control that is not a Button (a radio button or a check box
// that looks like one): clear, or filled with `fill` and raised as a Material button is; a ripple on hover,
// focus and press. `underlined` adds the bar of a checkable button, in the accent colour while checked.
Rectangle {
    id: ground
    required property T.AbstractButton control
    property color fill: "transparent"
    property bool underlined: false
    readonly property bool filled: fill.a > 0

    implicitWidth: 64 * ScreenAdapt.factor
    implicitHeight: control.Material.buttonHeight
    radius: 2 * ScreenAdapt.factor
    color: !filled ? "transparent" : control.enabled ? fill : control.Material.buttonDisabledColor

    layer.enabled: control.enabled && filled
    layer.effect: ElevationEffect {
        elevation: ground.control.down ? 8 : 2
    }

    PaddedRectangle {
        y: parent.height - 4 * ScreenAdapt.factor
        width: parent.width
        height: 4 * ScreenAdapt.factor
        radius: 2 * ScreenAdapt.factor
        topPadding: -2 * ScreenAdapt.factor
        clip: true
        visible: ground.underlined
        color: ground.control.checked && ground.control.enabled ? ground.control.Material.accentColor
                                                                 : ground.control.Material.secondaryTextColor
    }

    Ripple {
        clipRadius: 2 * ScreenAdapt.factor
        width: parent.width
        height: parent.height
        pressed: ground.control.pressed
        anchor: ground.control
        active: enabled && (ground.control.down || ground.control.visualFocus || ground.control.hovered)
        color: ground.control.Material.rippleColor
    }
}

import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import Pelomar

// One of a set of choices that looks like a Material flat button (filled with `fill` when one is given, with
// the bar of a checkable one when `underlined`) and is a radio button to screen readers, checked while
// `chosen` (a role set on a button would give way to the button's own). A click or an accessibility action
// emits `picked`; the owner decides `chosen`, never the button's own toggle. The text shows as given: plain,
// with no "&" taken for a shortcut (a stock's name may hold either).
T.RadioButton {
    id: button
    property bool chosen: false
    property color fill: "transparent"
    property bool underlined: false

    signal picked()

    function choose() {
        button.picked()
        checked = Qt.binding(() => button.chosen)
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    topInset: 6 * ScreenAdapt.factor
    bottomInset: 6 * ScreenAdapt.factor
    padding: 12 * ScreenAdapt.factor
    horizontalPadding: padding - 4 * ScreenAdapt.factor
    // A button's weight; the text as typed.
    font.weight: Font.Medium

    autoExclusive: false
    checked: chosen
    Accessible.name: text
    onClicked: choose()
    Accessible.onPressAction: choose()
    Accessible.onToggleAction: choose()

    contentItem: ElideLabel {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.enabled ? button.Material.foreground : button.Material.hintTextColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: FlatButtonBackground {
        control: button
        fill: button.fill
        underlined: button.underlined
    }
}

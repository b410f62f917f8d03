import QtQuick
import QtQuick.Controls
import Pelomar

// The one tool tip of the window, over the item that HoverTips names once the pointer has rested on it.
ToolTip {
    id: tip
    objectName: "hoverTip"
    parent: (HoverTips.target ?? Overlay.overlay) as Item
    visible: HoverTips.shown
    text: HoverTips.text
    delay: 0
    timeout: -1
    closePolicy: Popup.NoAutoClose
    // Read out as one object named with its text.
    PopupAccessibility {
        popup: tip
        name: tip.text
    }
    contentItem: Label {
        text: tip.text
        textFormat: Text.PlainText
        Accessible.ignored: true
        font.pixelSize: 13 * ScreenAdapt.factor
        color: AppTheme.colors.onInverseSurface
    }
    background: Rectangle {
        radius: 4 * ScreenAdapt.factor
        color: AppTheme.colors.inverseSurface
    }
}

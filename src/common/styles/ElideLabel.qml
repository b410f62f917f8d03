import QtQuick
import QtQuick.Controls
import Pelomar

// A label whose text is cut with an ellipsis where its box is too small; while it is cut, its whole text
// shows in a tooltip on hover.
Label {
    id: label
    textFormat: Text.PlainText
    elide: Text.ElideRight

    HoverHandler {
        id: hover
        enabled: label.truncated
    }
    ToolTip.visible: hover.hovered && label.truncated
    ToolTip.text: label.text
    ToolTip.delay: 600
}

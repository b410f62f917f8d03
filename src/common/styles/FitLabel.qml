import QtQuick
import QtQuick.Controls
import Pelomar

// A label for a text that may be too long for its box (selectors, chips, button labels, titles). On one
// line it shrinks from `font.pixelSize` down to `minimumPixelSize`; a text still too wide then takes up to
// `maximumLineCount` lines (when more than one), and only what does not fit then is elided. While it is
// elided, its whole text shows in a tooltip on hover.
Label {
    id: label

    // Set width (or Layout.maximumWidth) for the box; the text is fitted into it.
    readonly property bool wraps: maximumLineCount > 1 && minimumLine.advanceWidth > label.width + 0.5

    textFormat: Text.PlainText
    minimumPixelSize: 9 * ScreenAdapt.factor
    maximumLineCount: 1
    fontSizeMode: wraps ? Text.Fit : Text.HorizontalFit
    wrapMode: wraps ? Text.WordWrap : Text.NoWrap
    elide: Text.ElideRight

    TextMetrics {
        id: minimumLine
        font.family: label.font.family
        font.weight: label.font.weight
        font.pixelSize: label.minimumPixelSize
        text: label.text
    }

    HoverHandler {
        id: hover
        enabled: label.truncated
    }
    ToolTip.visible: hover.hovered && label.truncated
    ToolTip.text: label.text
    ToolTip.delay: 600
}

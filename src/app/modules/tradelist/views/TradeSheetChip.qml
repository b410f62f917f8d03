import QtQuick
import QtQuick.Controls.Material
import Pelomar

// A choice of the stock sheet: red on a light red ground when chosen, muted on a light grey ground
// otherwise; a radio button to screen readers.
FlatRadioButton {
    id: chip
    readonly property real f: ScreenAdapt.factor

    topInset: 0
    bottomInset: 0
    // One height for every chip, whatever script its name is written in: a line of the chip's own font (a
    // fallback font's line, as for a CJK name in an English window, is taller).
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             Math.ceil(lineMetrics.height) + topPadding + bottomPadding)
    // Whole pixels, rounded (a compiled binding would drop the fraction).
    font.pixelSize: Math.round(13 * f)
    font.weight: Font.Normal
    Material.foreground: chip.chosen ? "#E53935" : AppTheme.mutedTextColor
    FontMetrics {
        id: lineMetrics
        font: chip.font
    }
    background: Rectangle {
        implicitHeight: 32 * chip.f
        radius: 16 * chip.f
        color: chip.chosen ? Qt.rgba(0.898, 0.224, 0.208, 0.14) : Qt.rgba(0.5, 0.5, 0.5, 0.14)
    }
}

import QtQuick
import QtQuick.Controls
import Pelomar

// The title of one section of the editor, in the large title style.
Label {
    textFormat: Text.PlainText
    font.pixelSize: 22 * ScreenAdapt.factor
    font.weight: Font.Medium
    color: AppTheme.textColor
    Accessible.role: Accessible.Heading
    Accessible.name: text
}

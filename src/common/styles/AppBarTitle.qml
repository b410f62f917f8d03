import QtQuick
import QtQuick.Controls
import Pelomar

// The title of an app bar in the app's theme: centred, 18 logical pixels, weight 700.
ElideLabel {
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    font.pixelSize: AppTheme.appBarTitleSize * ScreenAdapt.factor
    font.weight: AppTheme.appBarTitleWeight
    color: AppTheme.appBarTitleColor
    Accessible.role: Accessible.Heading
    Accessible.name: text
}

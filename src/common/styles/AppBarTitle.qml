import QtQuick
import QtQuick.Controls
import Pelomar

// The title of an app bar in the app's theme: centred, 18 logical pixels, weight 700.
Label {
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    textFormat: Text.PlainText
    font.pixelSize: AppTheme.appBarTitleSize * ScreenAdapt.factor
    font.weight: AppTheme.appBarTitleWeight
    color: AppTheme.appBarTitleColor
    Accessible.role: Accessible.Heading
    Accessible.name: text
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// A menu drawn as the app's dialogs are: on the surface colour of a dialog, with a rounded outlined edge,
// so that it stands apart from the page behind it in both themes.
Menu {
    id: menu
    Material.background: AppTheme.colors.surfaceContainerHigh
    Material.foreground: AppTheme.colors.onSurface
    topPadding: 6 * ScreenAdapt.factor
    bottomPadding: 6 * ScreenAdapt.factor
    background: Rectangle {
        objectName: "menuSurface"
        implicitWidth: 200 * ScreenAdapt.factor
        implicitHeight: 40 * ScreenAdapt.factor
        radius: 8 * ScreenAdapt.factor
        color: AppTheme.colors.surfaceContainerHigh
        border.width: 1
        border.color: AppTheme.colors.outline
    }
}

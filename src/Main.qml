import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

// The root view: the routes host with the overlay host of YdHud above it, in the app's theme, language
// and screen adaptation. Start-up opens its first route.
ApplicationWindow {
    id: root
    title: "Pelomar"
    visible: false
    width: 1280
    height: 720
    color: AppTheme.colors.surface
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface

    onWidthChanged: ScreenAdapt.setWindowSize(width, height)
    onHeightChanged: ScreenAdapt.setWindowSize(width, height)

    RoutesHost {
        anchors.fill: parent
    }

    HudOverlay {
        anchors.fill: parent
        z: 1
    }

    Component.onCompleted: ScreenAdapt.setWindowSize(width, height)
}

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
    width: 1280 // not scaled: the window's first size, which the adaptation follows
    height: 720 // not scaled: the window's first size, which the adaptation follows
    color: AppTheme.colors.surface
    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.colors.primary
    Material.accent: AppTheme.colors.primary
    Material.background: AppTheme.colors.surface
    Material.foreground: AppTheme.colors.onSurface
    // The font of every control and text that sets no size of its own follows the adaptation too.
    font.pixelSize: 14 * ScreenAdapt.factor
    // The palette too, for views that read it.
    palette.window: AppTheme.colors.surfaceContainer
    palette.windowText: AppTheme.colors.onSurface
    palette.base: AppTheme.colors.surface
    palette.alternateBase: AppTheme.colors.surfaceContainerLow
    palette.text: AppTheme.colors.onSurface
    palette.button: AppTheme.colors.surfaceContainerHigh
    palette.buttonText: AppTheme.colors.onSurface
    palette.brightText: AppTheme.colors.onError
    palette.highlight: AppTheme.colors.primary
    palette.highlightedText: AppTheme.colors.onPrimary
    palette.placeholderText: AppTheme.hintColor
    palette.toolTipBase: AppTheme.colors.inverseSurface
    palette.toolTipText: AppTheme.colors.onInverseSurface
    palette.link: AppTheme.colors.primary
    palette.mid: AppTheme.colors.outline
    palette.midlight: AppTheme.colors.outlineVariant
    palette.dark: AppTheme.colors.outline
    palette.light: AppTheme.colors.surfaceContainerLowest
    palette.shadow: AppTheme.colors.shadow

    onWidthChanged: ScreenAdapt.setWindowSize(width, height)
    onHeightChanged: ScreenAdapt.setWindowSize(width, height)

    RoutesHost {
        anchors.fill: parent
    }

    HudOverlay {
        anchors.fill: parent
        z: 1
    }

    FocusRing {}
    HoverTip {}

    Component.onCompleted: ScreenAdapt.setWindowSize(width, height)
}

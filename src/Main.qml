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

    StackView {
        id: stack
        objectName: "routesHost"
        anchors.fill: parent

        function routeNames() {
            const names = []
            for (let i = 0; i < depth; ++i) {
                const page = get(i, StackView.DontLoad)
                names.push(page && page.route !== undefined ? page.route : "")
            }
            return names
        }
        onDepthChanged: AppNavigator.setStack(routeNames())
    }

    Connections {
        target: AppNavigator
        function onPushRequested(url, route, argument) {
            stack.push(url, { route: route, argument: argument })
            AppNavigator.setStack(stack.routeNames())
        }
        function onReplaceAllRequested(url, route, argument) {
            stack.clear(StackView.Immediate)
            stack.push(url, { route: route, argument: argument }, StackView.Immediate)
            AppNavigator.setStack(stack.routeNames())
        }
        function onPopRequested() {
            stack.pop()
        }
    }

    HudOverlay {
        anchors.fill: parent
        z: 1
    }

    Component.onCompleted: ScreenAdapt.setWindowSize(width, height)
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pelomar

ApplicationWindow {
    id: root
    title: "pelomar"
    visible: false
    width: 1280
    height: 720
    Material.theme: Material.Dark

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

    Component.onCompleted: AppNavigator.offAllNamed("/tabs")
}

import QtQuick
import QtQuick.Controls
import Pelomar

// The page stack of the root view. It follows the navigator: a route opens with its own transition (from
// the right by default, from the bottom or zooming for the pages that name one) and closes with the
// reverse. KeyRouter hands it the back key (the mouse back button, Alt+Left) and Escape once no pop-up took
// them: the back key follows the page's back rule, Escape leaves a page that holds no unsaved input.
StackView {
    id: host
    objectName: "routesHost"
    focus: true

    readonly property int transitionMs: 300
    property string pushKind: "rightToLeft"
    property string popKind: "rightToLeft"

    function goBack() {
        const page = currentItem as RoutePage
        if (page && page.handleBack())
            return
        AppNavigator.back()
    }
    // Escape never ends the program: the first route is never left by it.
    function leaveByEscape() {
        const page = currentItem as RoutePage
        if (page && (page.handleEscape() || page.hasUnsavedInput))
            return
        if (AppNavigator.canGoBack())
            host.goBack()
    }

    function pagePropertiesOf(route, argument, routeId, controller) {
        return { route: route, argument: argument, routeId: routeId, controller: controller }
    }

    pushEnter: pushKind === "zoom" ? zoomIn : (pushKind === "downToUp" ? upIn : rightIn)
    pushExit: still
    popEnter: still
    popExit: popKind === "zoom" ? zoomOut : (popKind === "downToUp" ? downOut : rightOut)
    replaceEnter: still
    replaceExit: still

    property Transition still: Transition {}
    property Transition rightIn: Transition {
        NumberAnimation { property: "x"; from: host.width; to: 0; duration: host.transitionMs; easing.type: Easing.OutCubic }
    }
    property Transition rightOut: Transition {
        NumberAnimation { property: "x"; from: 0; to: host.width; duration: host.transitionMs; easing.type: Easing.OutCubic }
    }
    property Transition upIn: Transition {
        NumberAnimation { property: "y"; from: host.height; to: 0; duration: host.transitionMs; easing.type: Easing.OutCubic }
    }
    property Transition downOut: Transition {
        NumberAnimation { property: "y"; from: 0; to: host.height; duration: host.transitionMs; easing.type: Easing.OutCubic }
    }
    property Transition zoomIn: Transition {
        NumberAnimation { property: "scale"; from: 0.85; to: 1; duration: host.transitionMs; easing.type: Easing.OutCubic }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: host.transitionMs }
    }
    property Transition zoomOut: Transition {
        NumberAnimation { property: "scale"; from: 1; to: 0.85; duration: host.transitionMs; easing.type: Easing.InCubic }
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: host.transitionMs }
    }

    // The window the keys and the pointer come through (any kind of Quick window).
    readonly property QtObject hostWindow: Window.window
    onHostWindowChanged: {
        KeyRouter.attachWindow(hostWindow)
        HoverTips.attachWindow(hostWindow)
    }

    Connections {
        target: KeyRouter
        function onBackRequested() { host.goBack() }
        function onEscapeRequested() { host.leaveByEscape() }
        function onPressedOutsideControls() {
            const page = host.currentItem as RoutePage
            if (!(page && page.handleOutsidePress()))
                KeyRouter.clearTextFocus()
        }
    }

    Connections {
        target: AppNavigator
        function onPushRequested(url, route, argument, routeId, controller, transition) {
            host.pushKind = transition
            const page = host.push(url, host.pagePropertiesOf(route, argument, routeId, controller))
            AppNavigator.trackPage(routeId, page)
        }
        function onReplaceAllRequested(url, route, argument, routeId, controller, transition) {
            host.clear(StackView.Immediate)
            const page = host.push(url, host.pagePropertiesOf(route, argument, routeId, controller),
                                   StackView.Immediate)
            AppNavigator.trackPage(routeId, page)
        }
        function onPopRequested(routeId, transition) {
            host.popKind = transition
            host.pop()
        }
    }

    Component.onCompleted: AppNavigator.attachView()
    Component.onDestruction: AppNavigator.detachView()
}

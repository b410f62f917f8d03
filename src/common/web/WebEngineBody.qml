import QtQuick
import QtWebEngine
import Pelomar

// The embedded web view. Loaded on demand by WebViewWidget, so that a run that never opens a web page never
// loads the web engine. Every decision is the page controller's; this only reports the view's events.
WebEngineView {
    id: view
    objectName: "webEngineView"

    property WebViewPage page: null

    // A page that sets no background of its own is drawn on white, as a browser draws it: its default black
    // text would be unreadable on the dark theme's surface.
    backgroundColor: "white"
    url: page ? page.initialUrl : ""

    onLoadingChanged: (info) => {
        if (!view.page)
            return
        if (info.status === WebEngineView.LoadStartedStatus)
            view.page.loadStarted()
        else
            view.page.loadFinished()
    }
    onNavigationRequested: (request) => {
        if (!view.page || !view.page.acceptNavigation(request.url, request.isMainFrame))
            request.action = WebEngineNavigationRequest.IgnoreRequest
    }
    // Pop-ups and links to new windows never open inside the app; the page decides whether the desktop
    // browser gets them (only when the user asked for the new window).
    onNewWindowRequested: (request) => {
        if (view.page)
            view.page.newWindowRequested(request.requestedUrl, request.userInitiated)
    }
    // The engine's own dialog shows; the loading indicator must not cover it.
    onJavaScriptDialogRequested: (request) => {
        if (view.page)
            view.page.javaScriptDialogRequested()
    }
    // Camera, microphone, location, notifications and the like: always refused.
    onFeaturePermissionRequested: (securityOrigin, feature) => {
        view.grantFeaturePermission(securityOrigin, feature, false)
    }
    onRegisterProtocolHandlerRequested: (request) => request.reject()
    onWindowCloseRequested: if (view.page) view.page.closeRequested()
    onRenderProcessTerminated: (terminationStatus, exitCode) => {
        if (view.page && terminationStatus !== WebEngineView.NormalTerminationStatus)
            view.page.engineFailed("the page's renderer stopped (" + exitCode + ")")
    }

    Connections {
        target: view.profile
        function onDownloadRequested(download) { download.cancel() }
    }
}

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
    // alert, confirm and prompt show as the app's dialog (WebScriptDialog); the loading indicator must not
    // cover it. Each request is held by a question, answered exactly once: by the dialog (its buttons,
    // Return, or its going: the mask, Escape), and at the latest when the view goes with its page. A
    // question before leaving (beforeunload) is answered "leave" at once: the user has already asked to go.
    onJavaScriptDialogRequested: (request) => {
        if (!view.page)
            return
        view.page.javaScriptDialogRequested()
        request.accepted = true
        if (request.type === JavaScriptDialogRequest.DialogTypeBeforeUnload) {
            request.dialogAccept()
            return
        }
        const question = questionComponent.createObject(view, { request: request })
        view.questions.push(question)
        YdHud.showDialog(scriptDialog, view, { question: question, kind: request.type })
    }
    property var questions: []
    Component.onDestruction: {
        for (const q of questions)
            q.answer(false, "")
    }
    Component {
        id: questionComponent
        QtObject {
            objectName: "webScriptQuestion"
            property var request: null
            property bool answered: false
            // accept: the text for a prompt (ignored otherwise).
            function answer(accept, text) {
                if (answered || !request)
                    return
                answered = true
                if (!accept)
                    request.dialogReject()
                else if (request.type === JavaScriptDialogRequest.DialogTypePrompt)
                    request.dialogAccept(text)
                else
                    request.dialogAccept()
            }
        }
    }
    Component {
        id: scriptDialog
        WebScriptDialog {}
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

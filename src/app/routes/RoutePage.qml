import QtQuick
import QtQuick.Controls

// The base of every page that the routes host shows: what the route was opened with and the controller
// that the route's binding registered.
Page {
    property string route
    property var argument
    property int routeId: 0
    property QtObject controller: null

    // True while the page holds input that leaving would drop: Escape then stays (the back key still
    // follows handleBack).
    property bool hasUnsavedInput: false

    // The back key (the mouse back button, Alt+Left, the page's back arrow), once no pop-up took it. Return
    // true when the page used it; otherwise the route is closed.
    function handleBack() {
        return false
    }
    // Escape, once no pop-up took it and no text field held the focus. Return true when the page used it;
    // otherwise the page is left as by the back key, unless hasUnsavedInput.
    function handleEscape() {
        return false
    }
    // A left press where no control lies. Return true when the page used it; otherwise a focused text
    // field lets the focus go.
    function handleOutsidePress() {
        return false
    }
}

import QtQuick
import QtQuick.Controls

// The base of every page that the routes host shows: what the route was opened with and the controller
// that the route's binding registered.
Page {
    property string route
    property var argument
    property int routeId: 0
    property QtObject controller: null

    // The back key (Esc, Alt+Left, the mouse back button). Return true when the page used it; otherwise the
    // route is closed.
    function handleBack() {
        return false
    }
}

import QtQuick
import QtQuick.Controls
import Pelomar

// The stock list's side drawer. Loaded by its file once the first frame is out, so that its types are
// not loaded with the page.
Drawer {
    id: drawer
    objectName: "homeDrawer"

    required property HomestockView page

    edge: Qt.LeftEdge
    width: Math.min(page.width * 0.8, 320 * page.s)
    height: page.height

    HomedrawerPage {
        anchors.fill: parent
        stock: drawer.page.stock
        onOpenRequested: route => drawer.page.openOverDrawer(route)
        onCloseRequested: drawer.close()
    }
}

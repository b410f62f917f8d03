pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The side drawer's content: the selected saying at its head, then settings, the guide, about, the support
// picture, the data sources, the LOF page while the LOF check is on, and sharing the app.
Item {
    id: drawerPage
    objectName: "homedrawerPage"

    property HomestockController stock: null
    // Registered when the drawer is built; the one there is stays in use.
    readonly property HomedrawerVC vc: stock ? stock.homedrawerController() : null
    readonly property real f: ScreenAdapt.factor

    signal closeRequested()
    // Opens a page over the drawer, which comes back when the page is left.
    signal openRequested(string route)

    function runClosed(action) {
        drawerPage.closeRequested()
        action()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: rows
            width: parent.width
            spacing: 0

            Rectangle {
                objectName: "drawerHead"
                Layout.fillWidth: true
                implicitHeight: 180 * drawerPage.f
                color: "#E53935"
                Accessible.role: Accessible.Button
                Accessible.name: saying.text
                Accessible.onPressAction: drawerPage.openRequested("/famous")
                ElideLabel {
                    id: saying
                    objectName: "drawerSaying"
                    anchors.fill: parent
                    anchors.margins: 16 * drawerPage.f
                    anchors.topMargin: 40 * drawerPage.f
                    // The default saying until the sayings are loaded.
                    text: drawerPage.stock && drawerPage.stock.famousText.length > 0 ? drawerPage.stock.famousText : qsTrId("zhufuhuayu")
                    textFormat: Text.PlainText
                    color: "white"
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 24 * drawerPage.f
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 18 * drawerPage.f
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                TapHandler { onTapped: drawerPage.openRequested("/famous") }
            }

            Repeater {
                model: [{ key: "shezhi", route: "/setting" }, { key: "shiyong", route: "/use" },
                        { key: "guanyu", route: "/about" }]
                delegate: SimpleCell {
                    required property var modelData
                    objectName: "drawerRow-" + modelData.key
                    Layout.fillWidth: true
                    title: qsTrId(modelData.key)
                    arrow: true
                    onTapped: drawerPage.openRequested(modelData.route)
                }
            }
            SimpleCell {
                objectName: "drawerRow-qinghekafei"
                Layout.fillWidth: true
                title: "☕ " + qsTrId("qinghekafei")
                arrow: true
                onTapped: drawerPage.runClosed(() => drawerPage.vc.showCoffeeDialog())
            }
            SimpleCell {
                objectName: "drawerRow-shujuyuan"
                Layout.fillWidth: true
                title: qsTrId("shujuyuan")
                subtitle: qsTrId("daorudaochu")
                value: drawerPage.stock ? drawerPage.stock.dateSourceName : ""
                arrow: true
                onTapped: drawerPage.runClosed(() => drawerPage.vc.clickShujuyuan())
            }
            SimpleCell {
                objectName: "drawerRow-lofTaoli"
                Layout.fillWidth: true
                visible: GlobalService.lofEnabled
                title: qsTrId("lofTaoli")
                arrow: true
                onTapped: drawerPage.runClosed(() => drawerPage.vc.openLofPage())
                Rectangle {
                    objectName: "drawerLofDot"
                    visible: LofService.hasArbitrage
                    width: 8 * drawerPage.f
                    height: 8 * drawerPage.f
                    radius: 4 * drawerPage.f
                    color: "#E53935"
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    Accessible.role: Accessible.Indicator
                    Accessible.name: qsTrId("lofTaoli")
                }
            }
            SimpleCell {
                objectName: "drawerRow-fenxiang"
                Layout.fillWidth: true
                title: qsTrId("fenxiang")
                arrow: true
                onTapped: drawerPage.runClosed(() => drawerPage.vc.shareApp())
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The stock list, first tab of the tab shell: the app bar (drawer, trades, messages, refresh), a floating
// header with the list mode, the search field, the sort control, the condition chips, the filter buttons and
// the tag bar, then one HomeStockCell per shown row. Everything comes from HomestockController.
RoutePage {
    id: page
    title: qsTrId("gupiao")

    readonly property HomestockController stock: controller as HomestockController
    readonly property real s: ScreenAdapt.factor
    readonly property color red: "#E53935"
    readonly property color textColor: AppTheme.textColor

    function faded(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    SlidableGroup { id: panes }

    Connections {
        target: page.stock
        function onCloseSwipePanesRequested() { panes.closeAll() }
        function onScrollToTopRequested() { page.scrollToTop() }
        function onOpenDrawerRequested() { if (!drawer.opened) drawer.open() }
        function onCloseDrawerRequested() { if (drawer.opened || drawer.visible) drawer.close() }
        function onSearchFocusCleared() { page.searchField.focus = false; page.forceActiveFocus() }
        function onSearchFocusRequested() { page.searchField.forceActiveFocus() }
        function onSearchFieldCleared() { page.searchField.clear() }
        function onTagBarScrollRequested(key) { Qt.callLater(page.scrollTagBar, key) }
    }

    property Item searchField: list.headerItem ? list.headerItem.searchField : null

    function scrollToTop() {
        topAnimation.from = list.contentY
        topAnimation.to = list.originY
        topAnimation.restart()
    }
    NumberAnimation {
        id: topAnimation
        target: list
        property: "contentY"
        duration: 500
        easing.type: Easing.InOutQuad
    }

    function scrollTagBar(key) {
        if (list.headerItem)
            list.headerItem.scrollTagBar(key)
    }

    header: ToolBar {
        objectName: "homestockAppBar"
        Material.background: AppTheme.colors.surface
        Material.foreground: page.textColor
        height: 56 * page.s

        ToolButton {
            objectName: "drawerButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "\uef3e"
            font.family: RemixIcon.family
            font.pixelSize: 24 * page.s
            Accessible.name: qsTrId("gengduo")
            onClicked: page.stock.openDrawer()
            Accessible.onPressAction: page.stock.openDrawer()
        }
        AppBarTitle {
            anchors.centerIn: parent
            text: qsTrId("gupiao")
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            ToolButton {
                objectName: "tradeButton"
                text: "\uecad"
                font.family: RemixIcon.family
                font.pixelSize: 24 * page.s
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("jiaoyi")
                Accessible.name: qsTrId("jiaoyi")
                onClicked: page.stock.clickTrade()
                Accessible.onPressAction: page.stock.clickTrade()
            }
            ToolButton {
                objectName: "messageButton"
                text: "\uef46"
                font.family: RemixIcon.family
                font.pixelSize: 24 * page.s
                ToolTip.visible: hovered
                ToolTip.text: qsTrId("xiaoxi")
                Accessible.name: qsTrId("xiaoxi")
                Accessible.description: page.stock && page.stock.showMessageDot ? "unread" : ""
                onClicked: page.stock.clickMessage()
                Accessible.onPressAction: page.stock.clickMessage()
                Rectangle {
                    objectName: "messageDot"
                    visible: page.stock !== null && page.stock.showMessageDot
                    width: 8
                    height: 8
                    radius: 4
                    color: page.red
                    x: parent.width - width - 12
                    y: 12
                }
            }
            ToolButton {
                objectName: "refreshButton"
                text: "\uf080"
                font.family: RemixIcon.family
                font.pixelSize: 28 * page.s
                Accessible.name: qsTrId("refresh")
                onClicked: page.stock.clickRefresh()
                Accessible.onPressAction: page.stock.clickRefresh()
            }
        }
    }

    // A tap that no control takes closes the open swipe pane and leaves the search field.
    TapHandler {
        onTapped: if (page.stock) page.stock.cancelUIoP()
    }

    ListView {
        id: list
        objectName: "stockList"
        anchors.fill: parent
        model: page.stock ? page.stock.showItems : null
        headerPositioning: ListView.PullBackHeader
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        onMovementStarted: panes.closeAll()
        header: HomestockHeader {
            width: list.width
            stock: page.stock
            z: 2
        }
        delegate: HomeStockCell {
            stock: page.stock
            group: panes
        }
        footer: Item {
            width: list.width
            // The bottom bar of the tab shell covers the end of the list.
            height: list.count === 0 ? Math.max(list.height - (list.headerItem ? list.headerItem.height : 0), 240)
                                     : 60 + 16 + 28
            YdEmptyView {
                objectName: "stockEmpty"
                visible: list.count === 0
                anchors.fill: parent
                anchors.bottomMargin: 60
                text: qsTrId("noData")
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "homeDrawer"
        edge: Qt.LeftEdge
        width: Math.min(page.width * 0.8, 320)
        height: page.height
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            Label {
                Layout.fillWidth: true
                text: page.stock ? page.stock.famousText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                visible: text.length > 0
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("shujuyuan") + (page.stock && page.stock.dateSourceName.length > 0
                                               ? ": " + page.stock.dateSourceName : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.mutedTextColor
            }
            Item { Layout.fillHeight: true }
        }
    }

    // The first load and the silent quote refresh start once the first frame is due.
    Timer {
        interval: 0
        running: true
        onTriggered: if (page.stock) page.stock.onReady()
    }
}

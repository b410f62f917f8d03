pragma ComponentBehavior: Bound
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
        function onCloseDrawerRequested() { drawer.close() }
        function onSearchFocusCleared() {
            if (page.searchField && page.searchField.activeFocus)
                page.forceActiveFocus()
        }
        function onSearchFocusRequested() { if (page.searchField) page.searchField.forceActiveFocus() }
        function onSearchFieldCleared() { if (page.searchField) page.searchField.clear() }
        function onTagManagerRequested() { tagManager.make().show(page.stock) }
        function onTagSheetRequested(stock) { tagSheet.make().show(page.stock.openTagSheet(stock)) }
        function onTagBarScrollRequested(key) {
            tagScrollLater.key = key
            tagScrollLater.restart()
        }
    }

    readonly property TextField searchField: headerView.searchField

    // The tag bar scrolls after the next frame, once a changed bar is laid out.
    Timer {
        id: tagScrollLater
        property string key
        interval: 0
        onTriggered: headerView.scrollTagBar(key)
    }

    function scrollToTop() {
        topAnimation.from = list.contentY
        topAnimation.to = list.originY - list.topMargin
        topAnimation.restart()
    }
    NumberAnimation {
        id: topAnimation
        target: list
        property: "contentY"
        duration: 500
        easing.type: Easing.InOutQuad
    }


    header: ToolBar {
        objectName: "homestockAppBar"
        Material.background: AppTheme.colors.surface
        Material.foreground: page.textColor
        // The bar's shadow is drawn by BarShadow, without the style's offscreen layer.
        Material.elevation: 0
        height: 56 * page.s
        z: 1

        BarShadow {}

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
                Accessible.name: qsTrId("jiaoyi")
                onClicked: page.stock.clickTrade()
                Accessible.onPressAction: page.stock.clickTrade()
            }
            ToolButton {
                objectName: "messageButton"
                text: "\uef46"
                font.family: RemixIcon.family
                font.pixelSize: 24 * page.s
                Accessible.name: qsTrId("xiaoxi")
                onClicked: page.stock.clickMessage()
                Accessible.onPressAction: page.stock.clickMessage()
                Rectangle {
                    objectName: "messageDot"
                    // Read out as the number of unread messages.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.stock ? String(page.stock.unreadCount) : ""
                    visible: page.stock !== null && page.stock.showMessageDot
                    width: 8 * page.s
                    height: 8 * page.s
                    radius: 4 * page.s
                    color: page.red
                    x: parent.width - width - 12 * page.s
                    y: 12 * page.s
                }
            }
            ToolButton {
                objectName: "refreshButton"
                readonly property string shortcutText: "F5"
                text: "\uf080"
                font.family: RemixIcon.family
                font.pixelSize: 28 * page.s
                Accessible.name: qsTrId("refresh")
                onClicked: page.stock.clickRefresh()
                Accessible.onPressAction: page.stock.clickRefresh()
            }
        }
    }

    // Declared before the list, so that Tab reaches the header's controls before the rows (it floats above
    // them by its z).
    HomestockHeader {
        id: headerView
        objectName: "stockListHeader"
        width: page.width
        stock: page.stock
        z: 2
    }

    ListView {
        id: list
        objectName: "stockList"
        anchors.fill: parent
        model: page.stock ? page.stock.showItems : null
        // The header floats above the list: it scrolls away with it and comes back as soon as the list is
        // scrolled towards its top.
        topMargin: headerView.height
        bottomMargin: 60 * page.s + 16 * page.s + 28 * page.s
        boundsBehavior: Flickable.StopAtBounds
        // Up and Down on a focused row move the focus (and its ring) to the row above or below, scrolled
        // into view clear of the header; Return opens the row (its own key).
        Keys.onUpPressed: event => event.accepted = list.focusRowBy(-1)
        Keys.onDownPressed: event => event.accepted = list.focusRowBy(1)
        function focusRowBy(step) {
            let item = list.Window.activeFocusItem
            while (item && item.parent !== list.contentItem)
                item = item.parent
            const row = item as HomeStockCell
            if (!row)
                return false
            const to = row.index + step
            if (to < 0 || to >= list.count)
                return true
            list.positionViewAtIndex(to, ListView.Contain)
            const next = list.itemAtIndex(to) as HomeStockCell
            if (!next)
                return true
            // Clear of the header above and of the bar and button over the list's foot (its bottom margin).
            if (next.y < list.contentY + headerView.height)
                list.contentY = Math.max(-list.topMargin, next.y - headerView.height)
            else if (next.y + next.height > list.contentY + list.height - list.bottomMargin)
                list.contentY = next.y + next.height - list.height + list.bottomMargin
            next.focusCard(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            return true
        }
        // Rows scrolled out are kept and given the next row's data instead of being built anew.
        reuseItems: true
        // Rows beyond the window are built only once the first frame with rows is out (320 is the list's
        // own default).
        cacheBuffer: rowsReport.done ? 320 : 0
        ScrollBar.vertical: ScrollBar { topPadding: headerView.height + headerView.y }
        onMovementStarted: panes.closeAll()
        // A list at its top stays there when the header's height changes (its tag bar can arrive after the
        // rows), so the first row is never left under the header.
        property real marginSeen: 0
        onTopMarginChanged: {
            if (contentY <= -marginSeen + 0.5)
                contentY = -topMargin
            marginSeen = topMargin
        }
        property real lastY: 0
        onContentYChanged: {
            const delta = contentY - lastY
            lastY = contentY
            if (contentY <= -topMargin)
                headerView.y = 0
            else
                headerView.y = Math.max(-headerView.height, Math.min(0, headerView.y - delta))
        }
        // A new order starts at the top, below the header.
        Connections {
            target: list.model
            function onModelReset() {
                list.positionViewAtBeginning()
                headerView.y = 0
            }
        }
        delegate: HomeStockCell {
            stock: page.stock
            group: panes
        }
    }

    // Refresh and search by keys; a hidden tab's shortcuts are off (Qt skips invisible items).
    // Qt runs the shortcut of a hidden item too: only while this tab is shown and on top.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: page.visible
        onActivated: if (page.stock) page.stock.clickRefresh()
    }
    Shortcut {
        sequence: "Ctrl+F"
        enabled: page.visible
        onActivated: if (page.searchField) page.searchField.forceActiveFocus(Qt.ShortcutFocusReason)
    }

    // Tells when the first frame with the list's rows is on screen (start-up figures).
    RowsShownReport {
        id: rowsReport
        list: list
    }

    YdEmptyView {
        objectName: "stockEmpty"
        visible: list.count === 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: headerView.bottom
        anchors.bottomMargin: 60 * page.s
        text: qsTrId("noData")
        TapHandler {
            onTapped: if (page.stock) page.stock.cancelUIoP()
        }
    }

    // A drawer floats above the pages opened after it: it steps aside while a page opened from it is shown
    // and comes back when that page is left.
    property string drawerRoute: ""
    function openOverDrawer(route) {
        drawerRoute = AppNavigator.currentRoute
        drawer.close()
        if (!AppNavigator.toNamed(route))
            drawerRoute = ""
    }
    Connections {
        target: AppNavigator
        function onCurrentRouteChanged() {
            if (page.drawerRoute !== "" && AppNavigator.currentRoute === page.drawerRoute) {
                page.drawerRoute = ""
                drawer.open()
            }
        }
    }

    // Made once the first frame is out (it also opens by a drag from the window's edge), by its file.
    LazyPopup {
        id: drawer
        makeAfterFirstFrame: true
        source: Qt.resolvedUrl("HomeDrawer.qml")
        properties: ({ page: page })
    }

    // By their files: their types are loaded when first opened, not with the page.
    LazyPopup {
        id: tagManager
        source: Qt.resolvedUrl("TagManagerDialog.qml")
    }
    LazyPopup {
        id: tagSheet
        source: Qt.resolvedUrl("../../tagsedit/views/TagseditView.qml")
    }

    // The first load and the silent quote refresh start once the first frame is due.
    Timer {
        interval: 0
        running: true
        onTriggered: if (page.stock) page.stock.onReady()
    }
}

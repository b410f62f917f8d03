pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The home screen: the stock list and the notes list as two tabs kept alive, a bottom bar that switches
// them (or, in multi-select mode, selects all and leaves the mode), and the circular add / delete button.
RoutePage {
    id: page

    readonly property TabsController tabs: controller as TabsController
    readonly property color accent: "#E53935"
    readonly property color inactive: "#9E9E9E"

    // The route is never closed by the back key: the shell's own rule decides.
    function handleBack() {
        if (tabs)
            tabs.backPressed()
        return true
    }
    // A press beside the controls of either list closes its swipe pane and takes the focus from its search
    // field.
    function handleOutsidePress() {
        if (!tabs || (tabs.currentIndex !== 0 && tabs.currentIndex !== 1))
            return false
        const list = tabs.currentIndex === 0 ? tabs.homestockController() : tabs.homenoteController()
        if (list)
            list.cancelUIoP()
        return list !== null
    }
    // Escape on the home screen: the swipe pane closes, the search field lets the focus go and multi-select
    // mode is left; never the leave rule.
    function handleEscape() {
        if (tabs)
            tabs.cancelUIoP()
        return true
    }

    StackLayout {
        id: pager
        objectName: "tabsPager"
        anchors.fill: parent
        currentIndex: page.tabs ? page.tabs.currentIndex : 0

        KeepAliveWidget {
            objectName: "tabStock"
            current: pager.currentIndex === 0
            source: page.tabs ? page.tabs.pages[0] : ""
            // Each list's controller is made when its tab is first shown.
            onPageWanted: pageProperties = { route: "/homestock", controller: page.tabs ? page.tabs.homestockController() : null }
        }
        KeepAliveWidget {
            objectName: "tabNote"
            current: pager.currentIndex === 1
            source: page.tabs ? page.tabs.pages[1] : ""
            onPageWanted: pageProperties = { route: "/homenote", controller: page.tabs ? page.tabs.homenoteController() : null }
        }
    }

    Rectangle {
        id: bar
        objectName: "tabsBottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 60 * ScreenAdapt.factor
        color: AppTheme.colors.surfaceContainer

        RowLayout {
            anchors.fill: parent
            visible: !(page.tabs && page.tabs.isOpMode)

            ToolButton {
                objectName: "tabButtonStock"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: "\ueeab"
                font.family: RemixIcon.family
                font.pixelSize: 30 * ScreenAdapt.factor
                Material.foreground: page.tabs && page.tabs.currentIndex === 0 ? page.accent : page.inactive
                Accessible.name: qsTrId("gupiao")
                onClicked: page.tabs.clickTab(0)
                Accessible.onPressAction: page.tabs.clickTab(0)
            }
            Item { Layout.preferredWidth: 76 }
            ToolButton {
                objectName: "tabButtonNote"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: "\uf19b"
                font.family: RemixIcon.family
                font.pixelSize: 30 * ScreenAdapt.factor
                Material.foreground: page.tabs && page.tabs.currentIndex === 1 ? page.accent : page.inactive
                Accessible.name: qsTrId("biji")
                onClicked: page.tabs.clickTab(1)
                Accessible.onPressAction: page.tabs.clickTab(1)
            }
        }

        // Built only in multi-select mode: a start that never enters it does not pay for its buttons.
        Repeater {
            model: page.tabs !== null && page.tabs.isOpMode ? 1 : 0
            RowLayout {
                anchors.fill: parent

                Button {
                    objectName: "opButtonAllCheck"
                    Layout.fillWidth: true
                    flat: true
                    text: qsTrId("allcheck")
                    onClicked: page.tabs.clickOpTab(0)
                    Accessible.onPressAction: page.tabs.clickOpTab(0)
                }
                Item { Layout.preferredWidth: 76 }
                Button {
                    objectName: "opButtonBack"
                    Layout.fillWidth: true
                    flat: true
                    text: qsTrId("back")
                    onClicked: page.tabs.clickOpTab(1)
                    Accessible.onPressAction: page.tabs.clickOpTab(1)
                }
            }
        }
    }

    // The circular button sits in a notch of the bar: a ring of the bar's colour 10 wide around it.
    Rectangle {
        anchors.centerIn: createButton
        width: createButton.width + 20 * ScreenAdapt.factor
        height: width
        radius: width / 2
        color: bar.color
    }
    SoftShadow {
        anchors.fill: createButton
        radius: createButton.radius
        drop: createButton.down ? 5 : 3
        spread: createButton.down ? 14 : 11
    }
    RoundButton {
        id: createButton
        objectName: "createButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: bar.top
        width: 56 * ScreenAdapt.factor
        height: 56 * ScreenAdapt.factor
        radius: 28 * ScreenAdapt.factor
        text: page.tabs && page.tabs.isOpMode ? "\uec2a" : "\uea13"
        font.family: RemixIcon.family
        font.pixelSize: 36 * ScreenAdapt.factor
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        Material.background: page.accent
        Material.foreground: "white"
        // The style's background with its shadow drawn by SoftShadow, without an offscreen layer.
        background: Rectangle {
            radius: createButton.radius
            color: page.accent
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: createButton.hovered || createButton.visualFocus
                color: createButton.Material.rippleColor
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: createButton.down
                color: createButton.Material.rippleColor
            }
        }
        readonly property string shortcutText: page.tabs && page.tabs.isOpMode ? "Delete" : "Ctrl+N"
        Accessible.name: page.tabs && page.tabs.isOpMode ? qsTrId("delete") : qsTrId("xinzen")
        onClicked: page.tabs.pushCreatePage()
        Accessible.onPressAction: page.tabs.pushCreatePage()
    }

    // The circular button by keys: Ctrl+N makes a new stock or note, Delete deletes the rows chosen in
    // multi-select mode (a text field with the focus keeps its Delete key).
    Shortcut {
        sequence: "Ctrl+N"
        // Qt runs the shortcut of a hidden item too: only while the shell is on top.
        enabled: page.visible && page.tabs !== null && !page.tabs.isOpMode
        onActivated: page.tabs.pushCreatePage()
    }
    Shortcut {
        sequence: "Delete"
        enabled: page.visible && page.tabs !== null && page.tabs.isOpMode
        onActivated: page.tabs.pushCreatePage()
    }

    // The ready hook runs once the shell's first frame is due.
    Timer {
        interval: 0
        running: true
        onTriggered: if (page.tabs) page.tabs.onReady()
    }
}

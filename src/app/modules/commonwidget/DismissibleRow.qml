import QtQuick
import QtQuick.Controls
import Pelomar

// A list row that is swiped away towards its start, over a red ground with a white delete icon. Let go
// past `threshold` of its width, the row slides out and emits `dismissRequested`; the handler removes the
// row's entry, or calls `restore()` to bring it back (a question answered "no"). Let go before that, the
// row slides back.
// On the desktop the same delete is a one-entry menu on a right click and on the Menu key (or Shift+F10)
// while the row or its content has the focus, and the Delete key on the focused row: each slides the row
// out as a swipe does, so a handler that asks first asks for them too.
Item {
    id: row
    // The row's own content, drawn over the red ground.
    default property alias content: face.data
    property real threshold: 0.4
    // How far the content is moved towards the start: 0 at rest, width when swiped away.
    property real offset: 0
    readonly property bool swiping: offset > 0
    property bool animated: true

    signal dismissRequested()

    implicitHeight: face.childrenRect.height
    clip: swiping

    function restore() {
        animated = true
        offset = 0
    }
    // Slides the row out and emits dismissRequested, as a swipe let go past the threshold.
    function dismiss() {
        animated = true
        offset = width
        dismissRequested()
    }
    // The row's menu at (x, y) of the row. Opened by a key, its entry is current (Return chooses).
    function openMenu(x, y, byKey) {
        const component = Qt.createComponent(Qt.resolvedUrl("../../../common/widget/RowMenu.qml"))
        const menu = component.createObject(row, { entries: [{ name: qsTrId("delete"), action: () => row.dismiss() }] }) as Menu
        if (menu) {
            menu.popup(row, x, y)
            if (byKey)
                menu.currentIndex = 0
        }
        return menu
    }

    // An editable text field of the row holds the focus: Delete is its own.
    function editing() {
        const input = row.Window.activeFocusItem as TextInput
        const edit = row.Window.activeFocusItem as TextEdit
        return (input !== null && !input.readOnly) || (edit !== null && !edit.readOnly)
    }

    Keys.onPressed: event => {
        if (row.swiping)
            return
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && shift)) {
            event.accepted = openMenu(row.width / 2, row.height / 2, true) !== null
        } else if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier && !row.editing()) {
            event.accepted = true
            row.dismiss()
        }
    }

    Behavior on offset {
        enabled: row.animated && !dragger.active
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    Rectangle {
        objectName: "dismissGround"
        anchors.fill: parent
        visible: row.swiping
        color: "#E53935"
        Label {
            anchors.right: parent.right
            anchors.rightMargin: 20 * ScreenAdapt.factor
            anchors.verticalCenter: parent.verticalCenter
            text: "\uec2a"
            font.family: RemixIcon.family
            font.pixelSize: 24 * ScreenAdapt.factor
            color: "white"
            Accessible.ignored: true
        }
    }

    Item {
        id: face
        x: -row.offset
        width: row.width
        height: row.height

        DragHandler {
            id: dragger
            target: null
            yAxis.enabled: false
            onActiveChanged: {
                if (active)
                    return
                row.animated = true
                if (row.width > 0 && row.offset > row.width * row.threshold) {
                    row.offset = row.width
                    row.dismissRequested()
                } else {
                    row.offset = 0
                }
            }
            onTranslationChanged: {
                if (active)
                    row.offset = Math.max(0, Math.min(row.width, -translation.x))
            }
        }
    }

    // Over the content, so that a right click on a part of it that takes presses of its own (a text field)
    // still opens the row's menu; other buttons pass through.
    Item {
        anchors.fill: face
        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: !row.swiping
            onTapped: eventPoint => row.openMenu(eventPoint.position.x, eventPoint.position.y, false)
        }
    }
}

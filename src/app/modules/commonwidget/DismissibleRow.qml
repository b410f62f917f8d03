import QtQuick
import QtQuick.Controls
import Pelomar

// A list row that is swiped away towards its start, over a red ground with a white delete icon. Let go
// past `threshold` of its width, the row slides out and emits `dismissRequested`; the handler removes the
// row's entry, or calls `restore()` to bring it back (a question answered "no"). Let go before that, the
// row slides back.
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
}

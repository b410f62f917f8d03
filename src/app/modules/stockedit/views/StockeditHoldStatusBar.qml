pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// The hold status of a held stock: three segments in a thin box; the chosen one blue and semi-bold.
Rectangle {
    id: bar
    // {value, text, selected} for each segment.
    property var segments: []
    readonly property real f: ScreenAdapt.factor

    signal chosen(int value)

    implicitWidth: segmentRow.implicitWidth
    implicitHeight: segmentRow.implicitHeight
    radius: 6
    color: "transparent"
    border.width: 0.8
    border.color: Qt.rgba(0.62, 0.62, 0.62, 0.3)

    Row {
        id: segmentRow
        Repeater {
            model: bar.segments
            Row {
                id: segment
                required property var modelData
                required property int index
                Rectangle {
                    visible: segment.index > 0
                    width: 0.8
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(0.62, 0.62, 0.62, 0.3)
                }
                AbstractButton {
                    id: button
                    objectName: "holdStatus" + segment.modelData.value
                    text: segment.modelData.text
                    checkable: true
                    checked: segment.modelData.selected
                    padding: 0
                    implicitWidth: implicitContentWidth + 20
                    implicitHeight: implicitContentHeight + 10
                    contentItem: Label {
                        text: button.text
                        textFormat: Text.PlainText
                        font.pixelSize: 12 * bar.f
                        font.weight: segment.modelData.selected ? Font.DemiBold : Font.Normal
                        color: segment.modelData.selected ? "#42A5F5" : "#9E9E9E"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: segment.modelData.selected
                    function choose() {
                        bar.chosen(segment.modelData.value)
                        checked = Qt.binding(() => segment.modelData.selected)
                    }
                    onClicked: choose()
                    Accessible.onPressAction: choose()
                    Accessible.onToggleAction: choose()
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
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
    radius: 6 * bar.f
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
                    height: 14 * bar.f
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(0.62, 0.62, 0.62, 0.3)
                }
                // A radio button to screen readers (a role set on a control gives way to the control's
                // own), checked while chosen; the page decides, not the button's own toggle.
                T.RadioButton {
                    id: button
                    objectName: "holdStatus" + segment.modelData.value
                    text: segment.modelData.text
                    autoExclusive: false
                    checked: segment.modelData.selected
                    padding: 0
                    implicitWidth: implicitContentWidth + 20 * bar.f
                    implicitHeight: implicitContentHeight + 10 * bar.f
                    contentItem: Label {
                        text: button.text
                        textFormat: Text.PlainText
                        font.pixelSize: 12 * bar.f
                        font.weight: segment.modelData.selected ? Font.DemiBold : Font.Normal
                        color: segment.modelData.selected ? "#42A5F5" : "#9E9E9E"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Accessible.name: text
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

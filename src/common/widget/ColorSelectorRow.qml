pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// The five text colours as circles, side by side and centred; the one equal to the selected colour carries
// a check mark. A pick selects it and calls colorSelected with its colour.
Item {
    id: row

    // The colours offered, in order (RichTextEditorController.colorChoices()).
    property var colors: []
    property color initialColor
    property color _selectedColor

    signal colorSelected(color color)

    readonly property var names: ["hongse", "huangse", "lvse", "lanse", "morenyanse"]

    implicitWidth: circles.implicitWidth + 32 * ScreenAdapt.factor
    implicitHeight: 36 * ScreenAdapt.factor + 24 * ScreenAdapt.factor

    Component.onCompleted: _selectedColor = initialColor

    Row {
        id: circles
        anchors.centerIn: parent
        spacing: 18 * ScreenAdapt.factor

        Repeater {
            model: row.colors
            delegate: AbstractButton {
                id: circle
                required property color modelData
                required property int index
                readonly property bool selected: Qt.colorEqual(circle.modelData, row._selectedColor)

                function pick() {
                    row._selectedColor = circle.modelData
                    row.colorSelected(circle.modelData)
                }

                width: 36 * ScreenAdapt.factor
                height: 36 * ScreenAdapt.factor
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId(row.names[circle.index] ?? "morenyanse")
                Accessible.checkable: true
                Accessible.checked: circle.selected
                onClicked: circle.pick()
                Accessible.onPressAction: circle.pick()
                Keys.onReturnPressed: circle.pick()
                Keys.onEnterPressed: circle.pick()

                background: Rectangle {
                    radius: width / 2
                    color: circle.modelData
                    border.width: circle.visualFocus ? 3 : 1
                    border.color: circle.visualFocus ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
                }
                contentItem: Text {
                    visible: circle.selected
                    text: RemixIcon.glyph(0xEB7B)
                    font.family: RemixIcon.family
                    font.pixelSize: 22 * ScreenAdapt.factor
                    color: "white"
                    // White stays readable on the light circles too.
                    style: Text.Outline
                    styleColor: "#99000000"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                // Its name as a tool tip (HoverTips).
                readonly property string hoverTip: circle.Accessible.name
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Pelomar

// One day of the date picker's month grid. The grid gives the day; `state` decides whether it can be
// chosen and whether it is the chosen one.
Item {
    id: cell
    required property int day
    required property int month // 0 to 11, as the grid counts
    required property int year
    required property bool today
    property DatePickerState state: null
    property int shownMonth: -1
    property color accent: "#E53935"
    readonly property real f: ScreenAdapt.factor
    readonly property bool inMonth: month === shownMonth
    readonly property bool selectable: inMonth && state !== null && state.isSelectableDay(year, month + 1, day)
    readonly property bool chosen: state !== null && state.selectedYear === year
                                   && state.selectedMonth === month + 1 && state.selectedDay === day

    signal confirmed()

    function choose() {
        if (selectable)
            state.selectDay(year, month + 1, day)
    }

    implicitHeight: 34 * f
    implicitWidth: 34 * f
    opacity: inMonth ? 1 : 0
    objectName: inMonth ? "day-" + day : ""

    Accessible.role: Accessible.Button
    Accessible.name: inMonth ? String(day) : ""
    Accessible.ignored: !inMonth
    Accessible.onPressAction: cell.choose()

    // A round mark, whatever the cell's width.
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(cell.width, cell.height)
        height: width
        radius: width / 2
        color: cell.chosen && cell.inMonth ? cell.accent : "transparent"
        border.width: cell.today && !cell.chosen && cell.inMonth ? 1 : 0
        border.color: cell.accent
    }
    Label {
        anchors.centerIn: parent
        text: cell.day
        font.pixelSize: 14 * cell.f
        color: cell.chosen ? "white" : (cell.selectable ? AppTheme.textColor : "#BDBDBD")
    }
    MouseArea {
        anchors.fill: parent
        enabled: cell.selectable
        onClicked: cell.choose()
        onDoubleClicked: cell.confirmed()
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

// The date picker: changing months by button, key and year chooser; the range 2000-01-01 … 2100-01-01;
// texts and week days in the app's language; a pick by mouse or Enter, nothing on cancel.
TestCase {
    id: tc
    name: "DatePicker"
    when: windowShown
    visible: true
    width: 400
    height: 700

    property var picks: []

    DatePickerPopup {
        id: picker
        onPicked: (year, month, day) => tc.picks.push([year, month, day])
    }

    function init() {
        picks = []
    }

    function cleanup() {
        picker.close()
        tryCompare(picker, "visible", false)
        Lang.setLanguage("zh")
    }

    function child(name) {
        return findChild(picker.contentItem, name)
    }

    function openOn(y, m, d) {
        picker.openOn(y, m, d)
        tryCompare(picker, "opened", true)
    }

    function test_monthButtons() {
        openOn(2024, 3, 15)
        compare(child("datePickerMonth").text, "2024年3月")
        mouseClick(child("datePickerNext"))
        compare(child("datePickerMonth").text, "2024年4月")
        compare(picker.state.selectedDay, 15) // moving the page leaves the choice
        compare(picker.state.selectedMonth, 3)
        mouseClick(child("datePickerPrevious"))
        mouseClick(child("datePickerPrevious"))
        compare(child("datePickerMonth").text, "2024年2月")
        // The grid shows that month: February 2024 has a 29th and no 30th.
        const grid = child("datePickerGrid")
        compare(grid.month, 1)
        verify(findChild(grid, "day-29") !== null)
        verify(findChild(grid, "day-30") === null)
    }

    function test_keys() {
        openOn(2024, 1, 31)
        keyClick(Qt.Key_Right)
        compare([picker.state.selectedYear, picker.state.selectedMonth, picker.state.selectedDay], [2024, 2, 1])
        compare(child("datePickerMonth").text, "2024年2月") // the chosen day's month shows
        keyClick(Qt.Key_Up)
        compare(picker.state.selectedDay, 25)
        keyClick(Qt.Key_PageDown) // 25 January + 1 month
        compare([picker.state.selectedMonth, picker.state.selectedDay], [2, 25])
        keyClick(Qt.Key_Return)
        compare(tc.picks, [[2024, 2, 25]])
        tryCompare(picker, "visible", false)
    }

    function test_escapeCancels() {
        openOn(2024, 5, 5)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Escape)
        tryCompare(picker, "visible", false)
        compare(tc.picks, [])
    }

    function test_mousePick() {
        openOn(2024, 5, 5)
        mouseClick(findChild(child("datePickerGrid"), "day-17"))
        compare(picker.state.selectedDay, 17)
        compare(tc.picks, [])
        mouseClick(child("datePickerOk"))
        compare(tc.picks, [[2024, 5, 17]])
        tryCompare(picker, "visible", false)
    }

    function test_yearBounds() {
        openOn(2000, 1, 15)
        verify(!child("datePickerPrevious").enabled)
        picker.state.previousMonth()
        compare(child("datePickerMonth").text, "2000年1月")
        keyClick(Qt.Key_PageUp)
        compare([picker.state.selectedYear, picker.state.selectedMonth, picker.state.selectedDay], [2000, 1, 1])
        keyClick(Qt.Key_Left)
        compare(picker.state.selectedYear, 2000)

        const years = child("datePickerYear")
        compare(years.count, 101)
        compare(years.textAt(0), "2000")
        compare(years.textAt(100), "2100")

        // The last day is 1 January 2100.
        picker.state.showYear(2100)
        compare(child("datePickerMonth").text, "2100年1月")
        verify(!child("datePickerNext").enabled)
        picker.state.selectDay(2100, 6, 1)
        compare([picker.state.selectedYear, picker.state.selectedMonth, picker.state.selectedDay], [2100, 1, 1])
        keyClick(Qt.Key_Right)
        compare(picker.state.selectedDay, 1)
        const grid = child("datePickerGrid")
        verify(!picker.state.isSelectableDay(2100, 1, 2))
        mouseClick(findChild(grid, "day-2")) // not selectable: nothing changes
        compare(picker.state.selectedDay, 1)

        // Opening outside the range starts from its nearest end.
        picker.close()
        openOn(1998, 7, 1)
        compare([picker.state.selectedYear, picker.state.selectedMonth, picker.state.selectedDay], [2000, 1, 1])
    }

    function test_yearChooser() {
        openOn(2024, 3, 15)
        const years = child("datePickerYear")
        compare(years.displayText, "2024")
        years.currentIndex = 2030 - 2000
        years.activated(2030 - 2000)
        compare(child("datePickerMonth").text, "2030年3月")
        compare(years.displayText, "2030")
    }

    function test_language() {
        openOn(2024, 3, 15)
        compare(child("datePickerOk").text, "确定")
        compare(child("datePickerSelected").text, "2024年3月15日 星期五")
        const week = child("datePickerWeekDays")
        compare(findChild(week, "weekDay-1").text, "周一")

        Lang.setLanguage("en")
        compare(child("datePickerMonth").text, "March 2024")
        compare(child("datePickerOk").text, "Sure")
        compare(child("datePickerCancel").text, "Cancel")
        compare(child("datePickerSelected").text, "Fri, Mar 15, 2024")
        compare(findChild(week, "weekDay-1").text, "Mon")
        compare(child("datePickerPrevious").Accessible.name, "Previous month")

        Lang.setLanguage("zh")
        compare(child("datePickerMonth").text, "2024年3月")
        compare(child("datePickerPrevious").Accessible.name, "上个月")
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// A date picker in the app's language: a month grid with its week-day row, month buttons, a year chooser,
// and "quxiao" / "queding". Keys: arrows move the chosen day, Page Up / Page Down the month, Enter
// confirms, Esc cancels. `picked` gives the chosen day; a cancelled picker gives nothing.
Popup {
    id: picker
    objectName: "datePicker"
    readonly property alias state: pickerState
    readonly property real f: ScreenAdapt.factor
    readonly property color accent: "#E53935"

    signal picked(int year, int month, int day)

    // Opens on a day (year, month 1 to 12, day) within [first, last].
    function openOn(year, month, day) {
        pickerState.selectDay(year, month, day)
        open()
        body.forceActiveFocus()
    }

    function accept() {
        picker.picked(pickerState.selectedYear, pickerState.selectedMonth, pickerState.selectedDay)
        picker.close()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: (parent.width - width) / 2
    y: (parent.height - height) / 2
    width: Math.min(parent.width - 32 * picker.f, 340 * f)
    padding: 16 * f
    Overlay.modal: Rectangle { color: "#40000000" }
    background: Rectangle {
        radius: 12 * picker.f
        color: AppTheme.colors.surfaceContainerHigh
    }

    DatePickerState { id: pickerState }

    // The grid's day names and first day of the week follow the app's language.
    function applyLocale() {
        const l = Qt.locale(pickerState.localeName)
        weekDays.locale = l
        grid.locale = l
    }
    Connections {
        target: pickerState
        function onTextsChanged() { picker.applyLocale() }
    }
    Component.onCompleted: applyLocale()

    FocusScope {
        id: body
        anchors.fill: parent
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        focus: true

        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Left: pickerState.moveDays(-1); break
            case Qt.Key_Right: pickerState.moveDays(1); break
            case Qt.Key_Up: pickerState.moveDays(-7); break
            case Qt.Key_Down: pickerState.moveDays(7); break
            case Qt.Key_PageUp: pickerState.moveMonths(-1); break
            case Qt.Key_PageDown: pickerState.moveMonths(1); break
            case Qt.Key_Return:
            case Qt.Key_Enter: picker.accept(); break
            case Qt.Key_Escape: picker.close(); break
            default: return
            }
            event.accepted = true
        }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8 * picker.f

            Label {
                objectName: "datePickerSelected"
                Layout.fillWidth: true
                text: pickerState.selectedText
                textFormat: Text.PlainText
                font.pixelSize: 20 * picker.f
                font.weight: Font.Medium
                color: AppTheme.textColor
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4 * picker.f

                TradeIconButton {
                    objectName: "datePickerPrevious"
                    glyph: "\uea64"
                    name: pickerState.previousMonthName
                    iconColor: AppTheme.textColor
                    enabled: pickerState.canGoBack
                    onActivated: pickerState.previousMonth()
                }
                Label {
                    objectName: "datePickerMonth"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: pickerState.monthTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 15 * picker.f
                    font.bold: true
                    color: AppTheme.textColor
                    Accessible.name: text
                }
                TradeIconButton {
                    objectName: "datePickerNext"
                    glyph: "\uea6e"
                    name: pickerState.nextMonthName
                    iconColor: AppTheme.textColor
                    enabled: pickerState.canGoForward
                    onActivated: pickerState.nextMonth()
                }
                ComboBox {
                    id: yearBox
                    objectName: "datePickerYear"
                    Layout.preferredWidth: 112 * picker.f
                    model: pickerState.years
                    currentIndex: pickerState.shownYearIndex
                    displayText: String(pickerState.shownYear)
                    Accessible.name: displayText
                    onActivated: (index) => pickerState.showYear(pickerState.years[index])
                }
            }

            DayOfWeekRow {
                id: weekDays
                objectName: "datePickerWeekDays"
                Layout.fillWidth: true
                delegate: Label {
                    required property int day
                    required property string shortName
                    objectName: "weekDay-" + day
                    text: shortName
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 12 * ScreenAdapt.factor
                    color: AppTheme.mutedTextColor
                }
            }

            MonthGrid {
                id: grid
                objectName: "datePickerGrid"
                Layout.fillWidth: true
                // Six rows of days.
                Layout.preferredHeight: 6 * 36 * picker.f
                year: pickerState.shownYear
                month: pickerState.shownMonth - 1
                contentItem: Grid {
                    rows: 6
                    columns: 7
                    rowSpacing: 2 * picker.f
                    columnSpacing: 2 * picker.f

                    Repeater {
                        model: grid.source
                        delegate: DatePickerDay {}
                        onItemAdded: (index, item) => {
                            const day = item as DatePickerDay
                            day.state = pickerState
                            day.shownMonth = Qt.binding(() => grid.month)
                            // Seven columns across the grid, under the week-day names.
                            day.width = Qt.binding(() => (grid.availableWidth - 6 * 2) / 7)
                            day.confirmed.connect(picker.accept)
                        }
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 4 * picker.f
                Button {
                    objectName: "datePickerCancel"
                    flat: true
                    text: qsTrId("quxiao")
                    font.capitalization: Font.MixedCase
                    onClicked: picker.close()
                    Accessible.onPressAction: picker.close()
                }
                Button {
                    objectName: "datePickerOk"
                    flat: true
                    text: qsTrId("queding")
                    font.capitalization: Font.MixedCase
                    Material.foreground: picker.accent
                    onClicked: picker.accept()
                    Accessible.onPressAction: picker.accept()
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The suggestion pop-up under the code field: at most 280 × 220, one row per (code, name) entry; a tap
// chooses it. It does not close on taps outside, which reach the page below. By keys (the field keeps the
// focus): Down and Up pick an entry, Return chooses it, Escape closes the pop-up.
Popup {
    id: popup
    objectName: "stockeditSuggestions"
    property StockeditController edit: null
    readonly property int count: edit ? edit.suggestions.count : 0

    visible: edit !== null && edit.suggestionsOpen && count > 0
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    // Gone at once when closed: while a fade ran, the next Escape went to the closing pop-up.
    exit: null
    x: 0
    width: Math.min(280 * ScreenAdapt.factor, parent ? parent.width : 280 * ScreenAdapt.factor)
    height: Math.min(220 * ScreenAdapt.factor, list.contentHeight + topPadding + bottomPadding)
    padding: 4 * ScreenAdapt.factor
    background: Rectangle {
        radius: 8 * ScreenAdapt.factor
        color: AppTheme.colors.surfaceContainerHigh
        border.width: 1
        border.color: AppTheme.dividerColor
    }

    // The entry picked by Down and Up (-1: none).
    property int current: -1
    onVisibleChanged: current = -1

    function handleEscape() {
        if (edit)
            edit.dismissSuggestions()
        return true
    }
    function step(delta) {
        if (!visible || count === 0)
            return false
        current = current < 0 ? (delta > 0 ? 0 : count - 1) : Math.max(0, Math.min(count - 1, current + delta))
        list.positionViewAtIndex(current, ListView.Contain)
        return true
    }
    function chooseCurrent() {
        const entry = visible && current >= 0 ? list.itemAtIndex(current) : null
        if (!entry || !edit)
            return false
        edit.selectSearchSuggestion(entry.code)
        return true
    }

    // An open pop-up left with nothing to show closes itself after the current frame.
    onCountChanged: {
        if (current >= count)
            current = count - 1
        if (count === 0 && edit && edit.suggestionsOpen)
            closeLater.restart()
    }
    Timer {
        id: closeLater
        interval: 0
        onTriggered: {
            if (popup.edit && popup.edit.suggestionsOpen && popup.count === 0)
                popup.edit.dismissSuggestions()
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        objectName: "stockeditSuggestionList"
        clip: true
        implicitHeight: contentHeight
        boundsBehavior: Flickable.StopAtBounds
        model: popup.edit ? popup.edit.suggestions : null
        currentIndex: popup.current
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: entry
            required property string code
            required property string name
            required property bool isLast
            width: ListView.view.width
            implicitHeight: 36 * ScreenAdapt.factor
            padding: 8 * ScreenAdapt.factor
            highlighted: ListView.isCurrentItem
            text: name + " " + code
            Accessible.name: text
            Accessible.onPressAction: popup.edit.selectSearchSuggestion(entry.code)
            onClicked: popup.edit.selectSearchSuggestion(entry.code)
            contentItem: RowLayout {
                spacing: 8 * ScreenAdapt.factor
                ElideLabel {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: entry.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14 * ScreenAdapt.factor
                    color: AppTheme.textColor
                    Accessible.ignored: true
                }
                Label {
                    text: entry.code
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * ScreenAdapt.factor
                    color: AppTheme.hintColor
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true }
            }
            Rectangle {
                visible: !entry.isLast
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(AppTheme.dividerColor.r, AppTheme.dividerColor.g, AppTheme.dividerColor.b, 0.5)
            }
        }
    }
}

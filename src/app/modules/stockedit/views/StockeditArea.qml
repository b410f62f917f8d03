import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// An outlined multi-line field of the editor, labelled above, growing with its text from `minLines` lines.
ColumnLayout {
    id: box
    property string label
    property string accessibleName: label
    property string text
    property int minLines: 1
    readonly property alias area: area
    readonly property real f: ScreenAdapt.factor

    signal edited(string text)

    spacing: 4 * box.f

    Label {
        Layout.fillWidth: true
        text: box.label
        textFormat: Text.PlainText
        font.pixelSize: 12 * box.f
        color: AppTheme.hintColor
        Accessible.ignored: true
    }
    TextArea {
        id: area
        Layout.fillWidth: true
        Layout.minimumHeight: box.minLines * (fontMetrics.height) + topPadding + bottomPadding
        text: box.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        font.pixelSize: 14 * box.f
        topPadding: 8 * box.f
        bottomPadding: 8 * box.f
        leftPadding: 10 * box.f
        rightPadding: 10 * box.f
        Accessible.name: box.accessibleName
        // Tab and Shift+Tab move the focus on, as in every other field; a tab is never typed.
        Keys.onTabPressed: area.nextItemInFocusChain(true)?.forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: area.nextItemInFocusChain(false)?.forceActiveFocus(Qt.BacktabFocusReason)
        background: Rectangle {
            radius: 6 * box.f
            color: "transparent"
            border.width: area.activeFocus ? 2 : 1
            border.color: area.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline
        }
        onTextChanged: if (text !== box.text) box.edited(text)
        FontMetrics {
            id: fontMetrics
            font: area.font
        }
    }
}

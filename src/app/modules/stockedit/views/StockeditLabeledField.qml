import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// A one-line field of the editor with its label above it. The text is the controller's, as typed: nothing
// is filtered; `edited` hands each change back.
ColumnLayout {
    id: box
    property string label
    property string accessibleName: label
    property string text
    property real fieldWidth: 64 * box.f
    property bool numeric: true
    readonly property alias field: field
    readonly property real f: ScreenAdapt.factor

    signal edited(string text)

    Layout.fillWidth: false
    spacing: 2 * box.f

    Label {
        id: caption
        Layout.fillWidth: true
        text: box.label
        textFormat: Text.PlainText
        font.pixelSize: 12 * box.f
        color: AppTheme.hintColor
        Accessible.ignored: true
    }
    TextField {
        id: field
        Layout.preferredWidth: Math.max(box.fieldWidth, caption.implicitWidth)
        text: box.text
        selectByMouse: true
        inputMethodHints: box.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        font.pixelSize: 14 * box.f
        topPadding: 6 * box.f
        bottomPadding: 6 * box.f
        Accessible.name: box.accessibleName
        Accessible.description: box.label
        onTextEdited: box.edited(text)
    }
}

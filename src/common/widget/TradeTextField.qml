import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// A labelled input of the trade dialog (label above, or below with labelBelow). The text is the form's,
// taken as typed: nothing is filtered.
ColumnLayout {
    id: box
    property string label
    property string accessibleName: label
    property alias text: field.text
    property alias field: field
    property bool numeric: true
    property bool labelBelow: false
    readonly property real f: ScreenAdapt.factor
    // The width the label needs on one line.
    readonly property real labelWidth: box.labelBelow ? below.implicitWidth : above.implicitWidth

    signal edited(string text)
    // Return or Enter in the field.
    signal submitted()

    spacing: 2 * box.f

    ElideLabel {
        id: above
        visible: !box.labelBelow
        Layout.fillWidth: true
        text: box.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12 * box.f
        color: AppTheme.mutedTextColor
    }
    TextField {
        id: field
        onAccepted: box.submitted()
        Layout.fillWidth: true
        selectByMouse: true
        inputMethodHints: box.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        font.pixelSize: 14 * box.f
        topPadding: 6 * box.f
        bottomPadding: 6 * box.f
        Accessible.name: box.accessibleName
        onTextEdited: box.edited(text)
    }
    ElideLabel {
        id: below
        visible: box.labelBelow
        Layout.fillWidth: true
        text: box.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12 * box.f
        color: AppTheme.mutedTextColor
    }
}

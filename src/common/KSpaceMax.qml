import QtQuick
import QtQuick.Layouts

// An empty box that takes all the room left in its RowLayout or ColumnLayout, pushing what follows to
// the far end.
Item {
    implicitWidth: 0
    implicitHeight: 0
    Layout.fillWidth: true
    Layout.fillHeight: true
}

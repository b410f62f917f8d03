import QtQuick
import QtQuick.Layouts

// An empty box of `space` logical pixels high, for a fixed gap in a column: KSpaceH { space: 8 }.
Item {
    property real space: 0
    implicitWidth: 0
    implicitHeight: space
    Layout.preferredHeight: space
    Layout.minimumHeight: space
    Layout.maximumHeight: space
}

import QtQuick
import QtQuick.Layouts

// An empty box of `space` logical pixels across, for a fixed gap in a row: KSpaceW { space: 8 }.
Item {
    property real space: 0
    implicitWidth: space
    implicitHeight: 0
    Layout.preferredWidth: space
    Layout.minimumWidth: space
    Layout.maximumWidth: space
}

import QtQuick
import QtQuick.Dialogs

// The desktop file dialog that picks a picture for the rich-text editor.
FileDialog {
    signal picked(url file)

    title: qsTrId("charutupian")
    fileMode: FileDialog.OpenFile
    nameFilters: [qsTrId("tupianwenjian") + " (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"]
    onAccepted: picked(selectedFile)
    Component.onCompleted: open()
}

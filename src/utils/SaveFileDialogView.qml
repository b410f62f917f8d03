import QtQuick
import QtQuick.Dialogs
import Pelomar

// The desktop's save-file dialog for SaveFileDialog: made at its first request (with it), then it answers
// every later one itself. It starts in the downloads folder with the proposed name.
FileDialog {
    id: dialog
    objectName: "saveFileDialog"
    property string firstTitle
    property string firstFileName

    function ask(title, fileName) {
        dialog.title = title
        dialog.currentFolder = SaveFileDialog.startFolder()
        dialog.selectedFile = dialog.currentFolder + "/" + fileName
        dialog.open()
    }

    fileMode: FileDialog.SaveFile
    onAccepted: SaveFileDialog.picked(dialog.selectedFile)
    onRejected: SaveFileDialog.picked("")
    Component.onCompleted: ask(firstTitle, firstFileName)

    property Connections requests: Connections {
        target: SaveFileDialog
        function onRequested(title, fileName) { dialog.ask(title, fileName) }
    }
}

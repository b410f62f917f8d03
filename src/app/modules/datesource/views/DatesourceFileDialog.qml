import QtQuick
import QtQuick.Dialogs
import Pelomar

// The desktop's dialog that picks one file to take in as a data source: opens when made and at each later
// request of the page's controller, and answers it.
FileDialog {
    id: dialog
    objectName: "datesourceFileDialog"
    property DatesourceController sources: null

    function ask() {
        dialog.currentFolder = dialog.sources.pickFolder
        dialog.open()
    }

    title: qsTrId("daoru")
    fileMode: FileDialog.OpenFile
    onAccepted: dialog.sources.filePicked(dialog.selectedFile)
    onRejected: dialog.sources.filePicked("")
    Component.onCompleted: ask()

    property Connections requests: Connections {
        target: dialog.sources
        function onPickFileRequested() { dialog.ask() }
    }
}

import QtQuick
import Pelomar

// The note tag sheet: the tag sheet with a NoteTagseditController (NoteTagseditController::show), the
// names of tags not chosen in grey.
TagseditView {
    objectName: "noteTagseditSheet"
    unpickedColor: "#9E9E9E"
}

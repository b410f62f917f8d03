import QtQuick
import QtQuick.Controls

// The popup that tst_lazy_popup's LazyPopup names by its file.
Popup {
    objectName: "sourcePopup"
    width: 80
    height: 40
    Label { text: "by file" }
}

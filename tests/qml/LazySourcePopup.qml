import QtQuick
import QtQuick.Controls

// The popup that tst_lazy_popup's LazyPopup names by its file.
Popup {
    id: popup
    objectName: "sourcePopup"
    required property string caption
    width: 80
    height: 40
    Label { text: popup.caption }
}

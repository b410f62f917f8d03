import QtQuick
import Pelomar
import QtQuick.Controls

// The single-line stock-code field: a search icon before the text and, while the query is not empty, a
// clear button and a small "search" button after it. The owner keeps queryText equal to the field's text.
TextField {
    id: field
    property string queryText
    signal clearRequested()
    signal searchRequested()

    implicitHeight: 44
    leftPadding: 36
    rightPadding: queryText.length > 0 ? trailingRow.width + 12 : 16
    verticalAlignment: TextInput.AlignVCenter
    Accessible.name: placeholderText

    background: Rectangle {
        radius: height / 2
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? field.palette.highlight : "#9E9E9E"
    }

    Label {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: "\uf0d1"
        font.family: RemixIcon.family
        font.pixelSize: 18
        color: "#9E9E9E"
        Accessible.ignored: true
    }

    Row {
        id: trailingRow
        objectName: "searchTrailing"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        visible: field.queryText.length > 0

        ToolButton {
            objectName: "searchClear"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            text: "\ueb99"
            font.family: RemixIcon.family
            font.pixelSize: 18
            Accessible.name: qsTrId("qingkong")
            onClicked: field.clearRequested()
            Accessible.onPressAction: field.clearRequested()
        }
        Button {
            objectName: "searchButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 32
            topInset: 0
            bottomInset: 0
            highlighted: true
            text: qsTrId("search")
            onClicked: field.searchRequested()
            Accessible.onPressAction: field.searchRequested()
        }
    }
}

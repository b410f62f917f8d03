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

    implicitHeight: 44 * ScreenAdapt.factor
    leftPadding: 36 * ScreenAdapt.factor
    rightPadding: queryText.length > 0 ? trailingRow.width + 12 * ScreenAdapt.factor : 16 * ScreenAdapt.factor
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
        anchors.leftMargin: 12 * ScreenAdapt.factor
        anchors.verticalCenter: parent.verticalCenter
        text: "\uf0d1"
        font.family: RemixIcon.family
        font.pixelSize: 18 * ScreenAdapt.factor
        color: "#9E9E9E"
        Accessible.ignored: true
    }

    Row {
        id: trailingRow
        objectName: "searchTrailing"
        anchors.right: parent.right
        anchors.rightMargin: 6 * ScreenAdapt.factor
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4 * ScreenAdapt.factor
        visible: field.queryText.length > 0

        ToolButton {
            objectName: "searchClear"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32 * ScreenAdapt.factor
            implicitHeight: 32 * ScreenAdapt.factor
            text: "\ueb99"
            font.family: RemixIcon.family
            font.pixelSize: 18 * ScreenAdapt.factor
            Accessible.name: qsTrId("qingkong")
            onClicked: field.clearRequested()
            Accessible.onPressAction: field.clearRequested()
        }
        Button {
            objectName: "searchButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 32 * ScreenAdapt.factor
            topInset: 0
            bottomInset: 0
            highlighted: true
            text: qsTrId("search")
            onClicked: field.searchRequested()
            Accessible.onPressAction: field.searchRequested()
        }
    }
}

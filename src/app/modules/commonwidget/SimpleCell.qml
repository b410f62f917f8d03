import QtQuick
import Pelomar
import QtQuick.Controls
import QtQuick.Layouts

// A tappable settings row: title (and subtitle), the value at the far end, then the trailing view, a forward
// arrow or a check mark, the first that applies.
ItemDelegate {
    id: cell
    property string title
    property string value
    property string subtitle
    property real cornerRadius: 0
    property bool check: false
    property bool arrow: false
    property Component trailing: null
    // Trailing items declared inside the cell (a switch bound to its page), drawn at the far end.
    default property alias trailingItems: trailingSlot.data
    // The colours of the theme: its low surface container (the surface when it has none) and its outline.
    property color surfaceColor: AppTheme.colors.surfaceContainerLow
    property color outlineColor: AppTheme.colors.outline

    signal tapped()

    readonly property string trailingKind: trailing ? "view" : (arrow ? "arrow" : (check ? "check" : "none"))

    horizontalPadding: 16 * ScreenAdapt.factor
    rightPadding: trailingSlot.children.length > 0 ? horizontalPadding + trailingSlot.width + 6 * ScreenAdapt.factor : horizontalPadding
    verticalPadding: 12 * ScreenAdapt.factor
    Accessible.name: value.length > 0 ? title + " " + value : title
    Accessible.onPressAction: cell.tapped()
    onClicked: cell.tapped()
    // A Tab stop: Space (the button's own key), Return and Enter tap it.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: cell.tapped()
    Keys.onEnterPressed: cell.tapped()

    Row {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: cell.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
    }

    background: Rectangle {
        color: cell.surfaceColor
        radius: cell.cornerRadius
    }

    contentItem: RowLayout {
        spacing: 0

        ColumnLayout {
            spacing: 2 * ScreenAdapt.factor
            Layout.fillWidth: true

            ElideLabel {
                objectName: "cellTitle"
                text: cell.title
                color: AppTheme.colors.onSurface
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "cellSubtitle"
                visible: cell.subtitle.length > 0
                text: cell.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 12 * ScreenAdapt.factor
                color: cell.outlineColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            objectName: "cellValue"
            text: cell.value
            textFormat: Text.PlainText
            color: AppTheme.colors.onSurface
        }
        Item { implicitWidth: 6 }
        Loader {
            objectName: "cellTrailing"
            active: cell.trailingKind === "view"
            sourceComponent: cell.trailing
        }
        Label {
            objectName: "cellArrow"
            visible: cell.trailingKind === "arrow"
            text: "\uea6e"
            font.family: RemixIcon.family
            font.pixelSize: 16 * ScreenAdapt.factor
        }
        Label {
            objectName: "cellCheck"
            visible: cell.trailingKind === "check"
            text: "\ueb7b"
            font.family: RemixIcon.family
            font.pixelSize: 20 * ScreenAdapt.factor
        }
    }
}

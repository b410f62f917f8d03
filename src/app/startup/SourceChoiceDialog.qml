pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// Which data source to open when the chosen one cannot be read: the message naming the unreadable file,
// one button for each data-source file of the documents folder, and "tuichu".
Rectangle {
    id: content
    objectName: "sourceChoiceDialog"
    property SourceChoice choice: null
    property int dialogId: 0
    readonly property real f: ScreenAdapt.factor

    width: 400 * f
    height: Math.min(layout.implicitHeight + 40 * f, (Overlay.overlay ? Overlay.overlay.height : 700 * content.f) - 48 * content.f)
    radius: 12 * content.f
    color: AppTheme.colors.surfaceContainerHigh

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 20 * content.f
        contentHeight: layout.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: layout
            width: flick.width
            spacing: 10 * content.f

            Label {
                Layout.fillWidth: true
                text: content.choice ? content.choice.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(15 * content.f)
                color: AppTheme.textColor
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Label {
                Layout.fillWidth: true
                visible: content.choice !== null && content.choice.names.length === 0
                text: content.choice ? content.choice.emptyText : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(14 * content.f)
                color: AppTheme.mutedTextColor
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Repeater {
                model: content.choice ? content.choice.names : []
                delegate: Button {
                    id: fileButton
                    required property int index
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    flat: true
                    font.pixelSize: Math.round(14 * content.f)
                    font.capitalization: Font.MixedCase // file names as they are
                    contentItem: ElideLabel {
                        text: fileButton.text
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: fileButton.font
                        color: AppTheme.colors.primary
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                    }
                    Accessible.name: text
                    Accessible.onPressAction: content.choice.choose(index)
                    onClicked: content.choice.choose(index)
                }
            }

            Button {
                id: quitButton
                Layout.alignment: Qt.AlignRight
                text: qsTrId("tuichu")
                flat: true
                font.pixelSize: Math.round(14 * content.f)
                Accessible.name: text
                Accessible.onPressAction: content.choice.quit()
                onClicked: content.choice.quit()
            }
        }
    }
}

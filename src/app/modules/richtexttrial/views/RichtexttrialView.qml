import QtQuick
import QtQuick.Controls
import Pelomar

// The rich-text trial page: the editor over the whole page, its toolbar along the bottom edge, and
// "baochun" storing the document.
RoutePage {
    id: page
    objectName: "richtexttrialPage"

    readonly property RichtexttrialController trial: controller as RichtexttrialController

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: qsTrId("biji")
        ToolButton {
            text: qsTrId("baochun")
            font.capitalization: Font.MixedCase
            // A click leaves the keyboard focus in the editor.
            focusPolicy: Qt.TabFocus
            Accessible.name: text
            onClicked: page.trial.save(editor.documentController.toJson())
            Accessible.onPressAction: page.trial.save(editor.documentController.toJson())
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.bottomMargin: toolbar.height
        contentWidth: width
        contentHeight: Math.max(height, editor.implicitHeight + 52 * ScreenAdapt.factor)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A click below the text puts the caret at its end.
        MouseArea {
            width: scroller.width
            height: scroller.contentHeight
            onClicked: editor.focusAtEnd()
        }

        RichTextEditor {
            id: editor
            x: 16 * ScreenAdapt.factor
            y: 12 * ScreenAdapt.factor
            width: scroller.width - 32 * ScreenAdapt.factor
            onLinkRequested: link => router.handleLinkTap(link)
            onCursorRectangleChanged: {
                const r = editor.cursorRectangle
                if (r.y + editor.y < scroller.contentY)
                    scroller.contentY = r.y + editor.y
                else if (r.y + r.height + editor.y > scroller.contentY + scroller.height)
                    scroller.contentY = r.y + r.height + editor.y - scroller.height
            }
        }
    }

    RichTextToolbar {
        id: toolbar
        editor: editor
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    RichTextLinkRouter { id: router }

    Connections {
        target: page.trial
        function onLoaded() {
            editor.documentController.load(page.trial.note)
            editor.forceActiveFocus()
        }
    }
}

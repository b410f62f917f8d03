pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// A stock's own note: the stock's name (and the price handed over) in the title bar with "baochun", the
// rich-text editor over the page, its toolbar along the bottom edge, and the question before leaving with
// changes. Saving, clearing and the leave check are StocknoteController's.
RoutePage {
    id: page
    objectName: "stocknotePage"

    readonly property StocknoteController stocknote: controller as StocknoteController
    readonly property real s: ScreenAdapt.factor

    // The back key, the back arrow and the window's back button ask the controller first.
    function handleBack() {
        if (leaveQuestion.opened) {
            leaveQuestion.close()
            return true
        }
        return page.stocknote !== null && !page.stocknote.handlePop()
    }
    // Escape outside the editor asks the same question before the page is left.
    function handleEscape() {
        return page.stocknote !== null && !page.stocknote.handlePop()
    }

    Shortcut {
        sequence: "Ctrl+S"
        enabled: page.StackView.status === StackView.Active && page.stocknote !== null && !page.stocknote.saving
        onActivated: page.stocknote.save(true)
    }

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: ""
        Button {
            objectName: "stocknoteSave"
            text: qsTrId("baochun")
            font.capitalization: Font.MixedCase
            highlighted: true
            enabled: page.stocknote !== null && !page.stocknote.saving
            // A click leaves the keyboard focus where it was.
            focusPolicy: Qt.TabFocus
            Accessible.name: text
            onClicked: page.stocknote.save(true)
            Accessible.onPressAction: page.stocknote.save(true)
        }
        // Keeps the button off the window's edge.
        Item {
            width: 12 * page.s
            height: 1
        }
    }

    // The title: the stock's name, and below it the price handed over.
    Column {
        parent: page.header
        z: 1
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 2 * page.s * 120)
        ElideLabel {
            objectName: "stocknoteTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.stocknote ? page.stocknote.titleText : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: AppTheme.appBarTitleSize * page.s
            color: AppTheme.appBarTitleColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ElideLabel {
            objectName: "stocknotePrice"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: page.stocknote ? page.stocknote.priceText : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12 * page.s
            font.weight: Font.Medium
            color: AppTheme.appBarTitleColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Flickable {
        id: scroller
        objectName: "stocknoteBody"
        anchors.fill: parent
        anchors.bottomMargin: toolbar.height
        contentWidth: width
        // The blank below the text keeps its end clear of the toolbar.
        contentHeight: Math.max(height, editor.y + editor.implicitHeight + 52 * page.s)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A click outside the text puts the caret at its end.
        MouseArea {
            width: scroller.width
            height: scroller.contentHeight
            onClicked: editor.focusAtEnd()
        }

        RichTextEditor {
            id: editor
            objectName: "stocknoteEditor"
            x: 16 * page.s
            y: 12 * page.s
            width: scroller.width - 32 * page.s
            // No typing while the note is saved (the saved text is shown then) or a large one comes in.
            readOnly: editor.documentController.loading || (page.stocknote !== null && page.stocknote.saving)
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

    Component.onCompleted: if (stocknote) stocknote.document = editor.documentController

    Connections {
        target: page.stocknote
        function onFocusRequested() { editor.focusAtEnd() }
        function onFocusClearRequested() {
            // The page is a focus scope: it would hand the focus back to the editor it last gave it to.
            if (editor.activeFocus) {
                editor.focus = false
                page.forceActiveFocus()
            }
        }
        function onLeaveQuestionRequested() { leaveQuestion.open() }
    }

    Popup {
        id: leaveQuestion
        objectName: "stocknoteLeaveQuestion"
        parent: Overlay.overlay
        modal: true
        dim: true
        Overlay.modal: DimMask {}
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 * page.s : 360 * page.s, 400 * page.s)
        padding: 20 * page.s
        background: Rectangle {
            radius: 12 * page.s
            color: AppTheme.colors.surface
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 20 * page.s
            Label {
                Layout.fillWidth: true
                text: qsTrId("shifoubaocungenggai")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 16 * page.s
                color: AppTheme.textColor
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8 * page.s
                Button {
                    objectName: "stocknoteLeaveDiscard"
                    flat: true
                    text: Lang.join([qsTrId("bu"), qsTrId("baochun")])
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    function run() {
                        leaveQuestion.close()
                        page.stocknote.leaveWithoutSaving()
                    }
                    onClicked: run()
                    Accessible.onPressAction: run()
                }
                Button {
                    objectName: "stocknoteLeaveSave"
                    highlighted: true
                    text: qsTrId("baochun")
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    function run() {
                        leaveQuestion.close()
                        page.stocknote.saveAndLeave()
                    }
                    onClicked: run()
                    Accessible.onPressAction: run()
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pelomar

// The rich-text editor of a page: a stored document (loaded with documentController.load(json), saved with
// documentController.toJson()), edited with its pictures, videos, timestamps and links. Formats, colours,
// undo, pastes and pictures go through `editing` (RichTextEditorController); the toolbar (RichTextToolbar)
// acts on it. Every paste (Ctrl+V, Shift+Insert, the context menu, a middle click) goes through our own
// paste path. A plain click places the caret; Ctrl+click on a link, or "open link" of the context menu,
// raises linkRequested with the link as stored, for the page's handleLinkTap.
TextEdit {
    id: editor

    readonly property alias documentController: host
    readonly property alias editing: editingController
    property alias assetRoot: host.assetRoot
    property alias linkColor: host.linkColor
    // What screen readers call the editor.
    property string accessibleName: qsTrId("biji")
    // A plain click on a web or stock link opens it (a page's viewing state); otherwise it places the caret.
    property bool linksOnPlainTap: false

    signal linkRequested(string link)

    // The caret goes to the end of the document with the keyboard focus.
    function focusAtEnd() {
        editor.forceActiveFocus()
        editor.cursorPosition = editor.length
    }

    // Editable once its text is all in (a large text loads a part at a time).
    readOnly: host.loading
    selectByMouse: true
    selectByKeyboard: true
    persistentSelection: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    color: AppTheme.textColor
    selectionColor: AppTheme.colors.primary
    selectedTextColor: AppTheme.colors.onPrimary
    font.pixelSize: 15 * ScreenAdapt.factor
    activeFocusOnTab: true

    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName
    Accessible.multiLine: true

    RichTextDocumentController {
        id: host
        textDocument: editor.textDocument
        textColor: editor.color
        onLoaded: editor.cursorPosition = 0
    }

    RichTextEditorController {
        id: editingController
        textDocument: editor.textDocument
        readOnly: editor.readOnly
        normalColor: editor.color
        linkColor: host.linkColor
        onSelectionRequested: (start, end) => editor.select(start, end)
        onLinkRequested: link => editor.linkRequested(link)
    }

    // The host too: a mouse selection on the selection clipboard (X11) carries the export text.
    function tellSelection() {
        editingController.setSelection(editor.selectionStart, editor.selectionEnd)
        host.selectionChanged(editor.selectionStart, editor.selectionEnd)
    }
    onCursorPositionChanged: tellSelection()
    onSelectionStartChanged: tellSelection()
    onSelectionEndChanged: tellSelection()

    Keys.onPressed: event => {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0
        const alt = (event.modifiers & Qt.AltModifier) !== 0
        if (alt)
            return
        if (event.matches(StandardKey.Paste) || (shift && !ctrl && event.key === Qt.Key_Insert)) {
            editingController.paste()
        } else if (event.matches(StandardKey.Copy)) {
            editor.copySelection()
        } else if (event.matches(StandardKey.Cut)) {
            editor.cutSelection()
        } else if (ctrl && !shift && event.key === Qt.Key_B) {
            editingController.toggleBold()
        } else if (ctrl && !shift && event.key === Qt.Key_I) {
            editingController.toggleItalic()
        } else if (ctrl && !shift && event.key === Qt.Key_Z) {
            editingController.undo()
        } else if ((ctrl && shift && event.key === Qt.Key_Z) || (ctrl && !shift && event.key === Qt.Key_Y)) {
            editingController.redo()
        } else if (!ctrl && event.text !== "" && editingController.typeText(event.text)) {
            // Typed with the formats chosen at the caret.
        } else {
            return
        }
        event.accepted = true
    }

    // A link under the pointer shows the hand while Ctrl is held (a plain click places the caret).
    HoverHandler {
        id: hover
        cursorShape: editor.hoveredLink !== "" && (hover.point.modifiers & Qt.ControlModifier)
                     ? Qt.PointingHandCursor : Qt.IBeamCursor
    }

    // A plain click on a link: opened in a viewing state (linksOnPlainTap), else the caret goes where the
    // click was (the text edit itself would put it after the link).
    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.NoModifier
        gesturePolicy: TapHandler.DragThreshold
        onTapped: eventPoint => {
            const x = eventPoint.position.x
            const y = eventPoint.position.y
            const link = editor.linkAt(x, y)
            if (link === "")
                return
            if (editor.linksOnPlainTap && editingController.requestLink(link))
                return
            const position = editor.positionAt(x, y)
            Qt.callLater(() => editor.select(position, position))
        }
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        acceptedModifiers: Qt.ControlModifier
        gesturePolicy: TapHandler.DragThreshold
        onTapped: eventPoint => editingController.requestLink(editor.linkAt(eventPoint.position.x, eventPoint.position.y))
    }

    // The middle click (the X11 selection) and the context menu; the left button stays the text's.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.MiddleButton | Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onPressed: mouse => {
            editor.forceActiveFocus()
            const position = editor.positionAt(mouse.x, mouse.y)
            if (mouse.button === Qt.MiddleButton) {
                editor.select(position, position)
                editingController.pasteSelection()
                return
            }
            // A right click outside the selection moves the caret there.
            if (position < editor.selectionStart || position > editor.selectionEnd)
                editor.select(position, position)
            editor.openContextMenu(mouse.x, mouse.y, editor.linkAt(mouse.x, mouse.y))
        }
    }

    // Copy and cut take the export text (a timestamp gives its text, not the object character).
    function copySelection() {
        host.copyRange(editor.selectionStart, editor.selectionEnd)
    }
    function cutSelection() {
        // Read-only (a save running), a cut only copies.
        if (host.copyRange(editor.selectionStart, editor.selectionEnd) && !editor.readOnly)
            editor.remove(editor.selectionStart, editor.selectionEnd)
    }

    property Menu contextMenu: null

    function openContextMenu(x, y, link) {
        if (!contextMenu)
            contextMenu = menuComponent.createObject(editor) as Menu
        contextMenu.link = host.isTappableLink(link) ? link : ""
        contextMenu.popup(editor, x, y)
    }

    // Shift+F10 and the menu key open the context menu at the caret.
    Keys.onMenuPressed: editor.openContextMenu(editor.cursorRectangle.x, editor.cursorRectangle.bottom,
                                               editor.linkAt(editor.cursorRectangle.x + 1,
                                                             editor.cursorRectangle.y + editor.cursorRectangle.height / 2))

    Component {
        id: menuComponent
        AppMenu {
            id: menu
            property string link: ""
            onClosed: editor.forceActiveFocus()

            MenuItem {
                text: qsTrId("jianqie")
                enabled: editor.selectedText !== ""
                Accessible.name: text
                onTriggered: editor.cutSelection()
                Accessible.onPressAction: {
                    editor.cutSelection()
                    menu.close()
                }
            }
            MenuItem {
                text: qsTrId("fuzhi")
                enabled: editor.selectedText !== ""
                Accessible.name: text
                onTriggered: editor.copySelection()
                Accessible.onPressAction: {
                    editor.copySelection()
                    menu.close()
                }
            }
            MenuItem {
                text: qsTrId("zhantie")
                Accessible.name: text
                onTriggered: editor.editing.paste()
                Accessible.onPressAction: {
                    editor.editing.paste()
                    menu.close()
                }
            }
            MenuItem {
                text: qsTrId("quanxuanwenben")
                Accessible.name: text
                onTriggered: editor.selectAll()
                Accessible.onPressAction: {
                    editor.selectAll()
                    menu.close()
                }
            }
            MenuSeparator {
                visible: menu.link !== ""
                height: visible ? implicitHeight : 0
            }
            MenuItem {
                text: qsTrId("dakailianjie")
                visible: menu.link !== ""
                height: visible ? implicitHeight : 0
                Accessible.name: text
                onTriggered: editor.editing.requestLink(menu.link)
                Accessible.onPressAction: {
                    editor.editing.requestLink(menu.link)
                    menu.close()
                }
            }
        }
    }
}

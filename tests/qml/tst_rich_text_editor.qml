import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

// The editor with its toolbar: the buttons in their order, each giving the focus back to the editor; the
// shortcuts; the colour row with its check mark, a pick applied to the selection, the fifth circle
// removing the colour; Ctrl+click on a link and its context-menu entry.
TestCase {
    id: tc
    name: "RichTextEditor"
    when: windowShown
    visible: true
    width: 480
    height: 400

    Component {
        id: pageComponent
        Item {
            id: page
            property alias editor: editor
            property alias toolbar: toolbar
            width: 480
            height: 400
            RichTextEditor {
                id: editor
                width: 460
                height: 300
            }
            RichTextToolbar {
                id: toolbar
                editor: editor
                width: 480
                anchors.bottom: parent.bottom
            }
        }
    }
    SignalSpy { id: linkSpy; signalName: "linkRequested" }
    Component {
        id: clipboardReader
        TextEdit { width: 200; height: 40 }
    }

    function clipboardText() {
        const reader = createTemporaryObject(clipboardReader, tc)
        reader.paste()
        return reader.text
    }

    // A large note is not editable until it is all in: nothing typed meanwhile goes into half a document.
    function test_largeNoteIsReadOnlyWhileItLoads() {
        const ops = []
        for (let i = 0; i < 4000; ++i)
            ops.push({ insert: "line " + i + "\n" })
        const p = make(ops)
        const e = p.editor
        verify(e.documentController.loading)
        verify(e.readOnly)
        tryVerify(() => !e.documentController.loading, 20000)
        verify(!e.readOnly)
        e.cursorPosition = 0
        keyClick(Qt.Key_Z)
        compare(e.documentController.currentPlainText().slice(0, 8), "zline 0\n")
    }

    // Copy and cut, by keys and by the context menu, put a timestamp's text on the clipboard; cut removes
    // the selection in one undo step.
    function test_copyAndCutTakeTheTimestampText() {
        const p = make([{ insert: "at " }, { insert: { timeStamp: "12:30" } }, { insert: " ok\n" }])
        const e = p.editor
        e.select(0, 4)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(clipboardText(), "at 12:30")
        e.select(3, 4)
        e.copySelection()
        compare(clipboardText(), "12:30")
        e.forceActiveFocus()
        e.select(2, 4)
        keyClick(Qt.Key_X, Qt.ControlModifier)
        compare(clipboardText(), " 12:30")
        compare(e.documentController.currentPlainText(), "at ok\n")
        e.editing.undo()
        compare(e.documentController.currentPlainText(), "at \ufffc ok\n")
    }

    function make(json) {
        const p = createTemporaryObject(pageComponent, tc)
        p.editor.documentController.load(JSON.stringify(json))
        p.editor.forceActiveFocus()
        return p
    }

    function buttons(toolbar) {
        const out = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c instanceof ToolButton)
                    out.push(c)
                else
                    walk(c)
            }
        }
        walk(toolbar)
        return out
    }

    function test_toolbarOrderAndFocus() {
        const p = make([{ insert: "hello world\n" }])
        const names = buttons(p.toolbar).map(b => b.Accessible.name)
        compare(names, ["撤销", "重做", "加粗", "斜体", "清除格式", "插入图片", "文字颜色"])
        p.editor.select(0, 5)
        const bold = buttons(p.toolbar)[2]
        mouseClick(bold)
        verify(p.editor.activeFocus, "the editor has the focus again")
        compare(p.editor.documentController.toJson(),
                JSON.stringify([{ insert: "hello", attributes: { bold: true } }, { insert: " world\n" }]))
        verify(p.editor.editing.bold)
        // Undo through its button, then redo.
        const undo = buttons(p.toolbar)[0]
        verify(undo.enabled)
        mouseClick(undo)
        verify(p.editor.activeFocus)
        compare(p.editor.documentController.toJson(), JSON.stringify([{ insert: "hello world\n" }]))
        mouseClick(buttons(p.toolbar)[1])
        compare(p.editor.documentController.toJson(),
                JSON.stringify([{ insert: "hello", attributes: { bold: true } }, { insert: " world\n" }]))
    }

    function test_shortcuts() {
        const p = make([{ insert: "hello world\n" }])
        p.editor.select(6, 11)
        keyClick(Qt.Key_B, Qt.ControlModifier)
        keyClick(Qt.Key_I, Qt.ControlModifier)
        compare(p.editor.documentController.toJson(),
                JSON.stringify([{ insert: "hello " }, { insert: "world", attributes: { bold: true, italic: true } },
                                { insert: "\n" }]))
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        compare(p.editor.documentController.toJson(), JSON.stringify([{ insert: "hello world\n" }]))
        keyClick(Qt.Key_Y, Qt.ControlModifier)
        keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
        compare(p.editor.documentController.toJson(),
                JSON.stringify([{ insert: "hello " }, { insert: "world", attributes: { bold: true, italic: true } },
                                { insert: "\n" }]))
        // Bold at a caret: typed text carries it.
        p.editor.cursorPosition = 5
        keyClick(Qt.Key_B, Qt.ControlModifier)
        keyClick(Qt.Key_X)
        wait(0)
        compare(p.editor.documentController.toJson(),
                JSON.stringify([{ insert: "hello" }, { insert: "x", attributes: { bold: true } }, { insert: " " },
                                { insert: "world", attributes: { bold: true, italic: true } }, { insert: "\n" }]))
        // Select all.
        keyClick(Qt.Key_A, Qt.ControlModifier)
        compare(p.editor.selectedText, "hellox world")
    }

    function colourRow() {
        let row = null
        const walk = item => {
            for (let i = 0; i < item.children.length && !row; ++i) {
                const c = item.children[i]
                if (c instanceof ColorSelectorRow)
                    row = c
                else
                    walk(c)
            }
        }
        walk(Overlay.overlay)
        return row
    }

    function circles(row) {
        const out = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c instanceof AbstractButton)
                    out.push(c)
                else
                    walk(c)
            }
        }
        walk(row)
        return out
    }

    function test_colourRow() {
        const p = make([{ insert: "red", attributes: { color: "#F44336" } }, { insert: " plain\n" }])
        const colour = buttons(p.toolbar)[6]
        p.editor.cursorPosition = 2
        verify(Qt.colorEqual(p.editor.editing.textColor, "#F44336"))
        verify(Qt.colorEqual(colour.iconColor, "#F44336"), "the button is drawn in the caret's colour")
        p.editor.cursorPosition = 6
        verify(Qt.colorEqual(colour.iconColor, p.editor.color))

        // Opened on a selection of the red word: its circle carries the check.
        p.editor.select(0, 3)
        mouseClick(colour)
        let row = colourRow()
        verify(row !== null, "the colour row is open")
        let list = circles(row)
        compare(list.map(c => c.Accessible.name), ["红色", "黄色", "绿色", "蓝色", "默认颜色"])
        compare(list.map(c => c.selected), [true, false, false, false, false])
        compare(list.map(c => c.width), [36, 36, 36, 36, 36])
        // Blue on the selection.
        mouseClick(list[3])
        tryVerify(() => colourRow() === null, 1000, "the row closes on a pick")
        verify(p.editor.activeFocus)
        compare(p.editor.documentController.toJson(),
                JSON.stringify([{ insert: "red", attributes: { color: "#2196F3" } }, { insert: " plain\n" }]))
        // The fifth circle removes the colour.
        mouseClick(colour)
        row = colourRow()
        list = circles(row)
        compare(list.map(c => c.selected), [false, false, false, true, false])
        mouseClick(list[4])
        tryVerify(() => colourRow() === null, 1000)
        compare(p.editor.documentController.toJson(), JSON.stringify([{ insert: "red plain\n" }]))
        verify(Qt.colorEqual(colour.iconColor, p.editor.color))
        // Escape and a click beside the row close it without a change.
        mouseClick(colour)
        verify(colourRow() !== null)
        keyClick(Qt.Key_Escape)
        tryVerify(() => colourRow() === null, 1000)
        mouseClick(colour)
        mouseClick(tc, 10, 10)
        tryVerify(() => colourRow() === null, 1000)
        compare(p.editor.documentController.toJson(), JSON.stringify([{ insert: "red plain\n" }]))
    }

    function apart() {
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
    }

    function test_linkRequests() {
        const p = make([{ insert: "web", attributes: { link: "https://example.com/x" } }, { insert: " " },
                        { insert: "evil", attributes: { link: "javascript:alert(1)" } }, { insert: " text\n" }])
        linkSpy.target = p.editor
        linkSpy.clear()
        const web = p.editor.positionToRectangle(1)
        // A plain click places the caret and opens nothing.
        mouseClick(p.editor, web.x + 1, web.y + web.height / 2)
        tryCompare(p.editor, "cursorPosition", 1)
        compare(linkSpy.count, 0)
        // Ctrl+click opens it (clicks apart, so that no two make a double click).
        apart()
        mouseClick(p.editor, web.x + 2, web.y + web.height / 2, Qt.LeftButton, Qt.ControlModifier)
        compare(linkSpy.count, 1)
        compare(linkSpy.signalArguments[0][0], "https://example.com/x")
        // Not a link the app opens: nothing.
        const evil = p.editor.positionToRectangle(5)
        apart()
        mouseClick(p.editor, evil.x + 2, evil.y + evil.height / 2, Qt.LeftButton, Qt.ControlModifier)
        compare(linkSpy.count, 1)
        // The context menu offers "open link" on a link.
        apart()
        mouseClick(p.editor, web.x + 2, web.y + web.height / 2, Qt.RightButton)
        const menu = p.editor.contextMenu
        tryVerify(() => menu.opened)
        const entries = []
        for (let i = 0; i < menu.count; ++i) {
            const it = menu.itemAt(i)
            if (it.visible && it.text !== undefined && it.text !== "")
                entries.push(it.text)
        }
        compare(entries, ["剪切", "复制", "粘贴", "全选", "打开链接"])
        menu.itemAt(menu.count - 1).triggered()
        compare(linkSpy.count, 2)
        menu.close()
        tryVerify(() => !menu.opened)
        // In a viewing state a plain click opens a link, and only one the app opens.
        p.editor.linksOnPlainTap = true
        apart()
        mouseClick(p.editor, web.x + 2, web.y + web.height / 2)
        compare(linkSpy.count, 3)
        apart()
        mouseClick(p.editor, evil.x + 2, evil.y + evil.height / 2)
        compare(linkSpy.count, 3)
    }
}

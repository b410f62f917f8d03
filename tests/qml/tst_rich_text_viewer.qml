import QtCore
import QtQuick
import QtTest
import Pelomar

// The read-only viewer: a picture that may not be shown is drawn as a placeholder, a timestamp inline, and
// a tap on a link goes to the router, which opens only web and stock links.
TestCase {
    id: tc
    name: "RichTextViewer"
    when: windowShown
    visible: true
    width: 420
    height: 520

    Component {
        id: viewerComponent
        RichTextViewer { width: 400 }
    }
    Component {
        id: pictureComponent
        Rectangle { width: 300; height: 60; color: "#2196F3" }
    }
    Component {
        id: clipboardReader
        TextEdit { width: 200; height: 40 }
    }
    RichTextLinkRouter { id: router }

    // What a paste into a plain text field gets: the clipboard's text.
    function clipboardText() {
        const reader = createTemporaryObject(clipboardReader, tc)
        reader.paste()
        return reader.text
    }
    SignalSpy { id: webSpy; target: router; signalName: "webLinkOpened" }

    function document() {
        return JSON.stringify([
            { insert: "Pic " }, { insert: { image: "assets/../secret.png" } }, { insert: "\n" },
            { insert: "web", attributes: { link: "https://example.com/x" } }, { insert: " " },
            { insert: "stock", attributes: { link: "pelomar://stock/sh600000" } }, { insert: " " },
            { insert: "evil", attributes: { link: "javascript:alert(1)" } }, { insert: " " },
            { insert: "file", attributes: { link: "file:///etc/passwd" } }, { insert: "\n" },
            { insert: { timeStamp: "12:30" } }, { insert: "\n" }])
    }

    function test_placeholderAndTimestamp() {
        const v = createTemporaryObject(viewerComponent, tc, { json: document() })
        verify(v.valid)
        compare(v.plainText, "Pic \ufffc\nweb stock evil file\n\ufffc\n")
        compare(v.documentController.embedLookAt(4), "placeholder")
        compare(v.documentController.embedLookAt(26), "timeStamp")
        compare(v.documentController.embedLookAt(0), "")
        // The placeholder takes its own room on the first line and is drawn there.
        const before = v.positionToRectangle(4)
        const after = v.positionToRectangle(5)
        verify(after.x - before.x >= 200, "placeholder width " + (after.x - before.x))
        verify(before.height >= 100, "line height " + before.height)
        const image = grabImage(v)
        const inside = image.pixel(before.x + 8, before.y + before.height - 12)
        verify(inside.r < 0.98 || inside.g < 0.98, "placeholder drawn: " + inside)
        compare(v.cursorPosition, 0)
    }

    function test_linkTapsRoutedByScheme() {
        const v = createTemporaryObject(viewerComponent, tc, { json: document() })
        const taps = []
        const outcomes = []
        v.linkTapped.connect(link => { taps.push(link); outcomes.push(router.handleLinkTap(link)) })
        webSpy.clear()
        ignoreWarning(/stock link not opened: Database not initialized/)
        for (const at of [7, 11, 17, 22]) {
            const r = v.positionToRectangle(at)
            mouseClick(v, r.x + 2, r.y + r.height / 2)
        }
        compare(taps, ["https://example.com/x", "pelomar://stock/sh600000", "javascript:alert(1)",
                       "file:///etc/passwd"])
        compare(outcomes, [RichTextLinkRouter.Web, RichTextLinkRouter.Stock, RichTextLinkRouter.Ignored,
                           RichTextLinkRouter.Ignored])
        compare(webSpy.count, 1)
        compare(webSpy.signalArguments[0][0], "https://example.com/x")
        // A tap on plain text is no link tap.
        const plain = v.positionToRectangle(1)
        mouseClick(v, plain.x + 2, plain.y + plain.height - 4)
        compare(taps.length, 4)
    }

    // A local picture replaces its placeholder once read, and the viewer takes its height.
    function test_pictureReplacesPlaceholder() {
        const picture = createTemporaryObject(pictureComponent, tc)
        waitForRendering(picture)
        const folder = String(StandardPaths.writableLocation(StandardPaths.TempLocation)).replace(/^file:\/\//, "")
        const path = folder + "/pelomar_viewer_picture.png"
        const grabbed = grabImage(picture)
        verify(grabbed.width === 300, "grabbed " + grabbed.width + "x" + grabbed.height)
        grabbed.save(path)
        const v = createTemporaryObject(viewerComponent, tc, {
            json: JSON.stringify([{ insert: { image: path } }, { insert: "\n" }]) })
        verify(v.contentHeight >= 135, "placeholder first: " + v.contentHeight)
        tryVerify(() => v.documentController.embedLookAt(0) === "picture", 5000)
        tryVerify(() => v.contentHeight >= 60 && v.contentHeight < 100, 5000, "height " + v.contentHeight)
        const rect = v.positionToRectangle(1)
        verify(rect.x >= 299 && rect.x <= 302, "picture width " + rect.x)
    }

    // A copied timestamp is its text on the clipboard, not the object character.
    function test_copyTakesTheTimestampText() {
        const v = createTemporaryObject(viewerComponent, tc, { json: JSON.stringify([
            { insert: "at " }, { insert: { timeStamp: "12:30" } }, { insert: " ok\n" }]) })
        v.forceActiveFocus()
        v.select(0, 4)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(clipboardText(), "at 12:30")
        v.select(3, 4)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(clipboardText(), "12:30")
    }

    // A note of this many lines is past the size that loads at once.
    function largeNote(lines, word) {
        const ops = []
        for (let i = 0; i < lines; ++i) {
            ops.push({ insert: word + " " + i + " " })
            ops.push({ insert: "bold", attributes: { bold: true } })
            ops.push({ insert: "\n" })
        }
        return ops
    }
    function largeNotePlainText(lines, word) {
        let text = ""
        for (let i = 0; i < lines; ++i)
            text += word + " " + i + " bold\n"
        return text
    }

    // A large note is read off the UI thread and comes in parts: meanwhile the whole text is what toJson()
    // and currentPlainText() answer; at the end the document holds all of it. A second note given while
    // the first still loads wins; an unreadable large text ends empty and invalid.
    function test_largeNoteLoadsInParts() {
        const json = JSON.stringify(largeNote(4000, "line"))
        verify(json.length >= 64 * 1024, "large enough: " + json.length)
        const v = createTemporaryObject(viewerComponent, tc)
        const host = v.documentController
        v.json = json
        verify(host.loading)
        const whole = host.toJson()
        compare(host.currentPlainText(), largeNotePlainText(4000, "line"))
        tryVerify(() => !host.loading, 20000)
        verify(v.valid)
        compare(host.toJson(), whole)
        compare(v.plainText, largeNotePlainText(4000, "line"))
        compare(host.currentPlainText(), v.plainText)
        compare(v.length, v.plainText.length - 1)

        v.json = JSON.stringify(largeNote(3000, "first"))
        verify(host.loading)
        v.json = JSON.stringify(largeNote(3500, "second"))
        tryVerify(() => !host.loading, 20000)
        wait(100)
        compare(host.currentPlainText(), largeNotePlainText(3500, "second"))

        v.json = "[" + "x".repeat(70 * 1024)
        tryVerify(() => !host.loading, 20000)
        verify(!v.valid)
        compare(v.length, 0)
        compare(v.plainText, "\n")
    }

    function test_unreadableTextShowsNothing() {
        const v = createTemporaryObject(viewerComponent, tc, { json: "{not json" })
        verify(!v.valid)
        compare(v.plainText, "\n")
        compare(v.length, 0)
        v.json = document()
        verify(v.valid)
        verify(v.length > 0)
    }
}

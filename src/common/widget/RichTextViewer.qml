import QtQuick
import Pelomar

// A stored rich-text document, read only: its formats, pictures (fitted to the width), videos, timestamps
// and links. A tap on a link is handed to linkTapped with the link as stored; the owner routes it
// (RichTextLinkRouter). Text can be selected and copied.
TextEdit {
    id: viewer

    // The stored JSON text of the document.
    property alias json: host.json
    // Whether the text could be read; an unreadable one shows nothing.
    readonly property alias valid: host.valid
    readonly property alias plainText: host.plainText
    property alias linkColor: host.linkColor
    property alias assetRoot: host.assetRoot
    readonly property alias documentController: host

    signal linkTapped(string link)

    readOnly: true
    selectByMouse: true
    persistentSelection: false
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    color: AppTheme.textColor
    selectionColor: AppTheme.colors.primary
    selectedTextColor: AppTheme.colors.onPrimary
    font.pixelSize: 15 * ScreenAdapt.factor

    Accessible.role: Accessible.StaticText
    // The text itself is read through the text interface; the name is its beginning.
    Accessible.name: host.plainText.trim().slice(0, 200)
    Accessible.readOnly: true

    RichTextDocumentController {
        id: host
        textDocument: viewer.textDocument
        textColor: viewer.color
        onLoaded: viewer.cursorPosition = 0
    }

    // A mouse selection on the selection clipboard (X11) carries the export text too.
    onSelectionStartChanged: host.selectionChanged(viewer.selectionStart, viewer.selectionEnd)
    onSelectionEndChanged: host.selectionChanged(viewer.selectionStart, viewer.selectionEnd)

    // A copy takes the export text (a timestamp gives its text, not the object character).
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            host.copyRange(viewer.selectionStart, viewer.selectionEnd)
            event.accepted = true
        }
    }

    // The text edit's own link activation (a press and release on one link).
    onLinkActivated: link => viewer.linkTapped(link)

    HoverHandler {
        cursorShape: viewer.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}

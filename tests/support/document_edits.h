#pragma once

// Edits of a document as the editor's user makes them, through the editor's own controller (typing,
// formats, undo, paste) or a cursor as the text edit uses one, so that each is an undo step of the
// document. An edit is written as "what[:text]":
//   type:T      T typed at the end             replace:T  everything selected and T typed over it
//   undone:T    T typed at the end, then undone   clear   everything selected and deleted
//   deleted:T   T typed at the end, then deleted again with as many backspaces
//   bold        the first character made bold  paste:T    T pasted at the end (as plain text)
//   ""          nothing
#include "common/richtext/rich_text_editor_controller.h"

#include <QMimeData>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace DocumentEdits {

inline void typeAtEnd(QTextDocument *doc, const QString &text)
{
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

// False when the edit is not known.
inline bool apply(QTextDocument *doc, const QString &edit)
{
    const qsizetype colon = edit.indexOf(u':');
    const QString what = colon < 0 ? edit : edit.left(colon);
    const QString text = colon < 0 ? QString() : edit.mid(colon + 1);
    RichTextEditorController editor;
    editor.setDocument(doc);
    const int end = doc->characterCount() - 1;
    if (what.isEmpty())
        return true;
    if (what == u"type") {
        typeAtEnd(doc, text);
    } else if (what == u"undone") {
        typeAtEnd(doc, text);
        editor.setSelection(end + int(text.size()), end + int(text.size()));
        editor.undo();
    } else if (what == u"deleted") {
        typeAtEnd(doc, text);
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        for (qsizetype i = 0; i < text.size(); ++i)
            c.deletePreviousChar();
    } else if (what == u"replace" || what == u"clear") {
        QTextCursor c(doc);
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.insertText(text);
    } else if (what == u"bold") {
        editor.setSelection(0, 1);
        editor.toggleBold();
    } else if (what == u"paste") {
        QMimeData mime;
        mime.setText(text);
        editor.setSelection(end, end);
        if (!editor.pasteMimeData(&mime))
            return false;
    } else {
        return false;
    }
    return true;
}

} // namespace DocumentEdits

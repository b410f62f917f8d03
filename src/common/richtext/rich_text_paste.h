#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;

// What a paste into the rich-text editor inserts, read from the clipboard's data. Pasted HTML is imported
// into a scratch document that loads nothing (no picture, style sheet or other resource is fetched) and
// kept to what the editor stores: bold, italic, colour, links to web addresses or stocks, line breaks;
// everything else becomes its text.
namespace RichTextPaste {

// HTML larger than this (UTF-8 bytes) is pasted as its plain text.
inline constexpr qsizetype maxHtmlBytes = 4 * 1024 * 1024;

// Writes the picture of a data: address (its decoded bytes) and answers the path to embed, or nullopt
// when it cannot be written.
using PictureWriter = std::function<std::optional<QString>(const QByteArray &bytes)>;

// The operations of pasted HTML, without a final line break: text with the allowed attributes, a picture
// embed for each http(s) picture (of its address) and each data: picture that `writePicture` writes;
// other pictures are dropped.
QJsonArray opsFromHtml(const QString &html, const PictureWriter &writePicture);

// How the clipboard's data is to be pasted.
struct Content
{
    enum Kind { Nothing, Html, PlainText, Picture, Files };
    Kind kind = Nothing;
    QString text;          // Html: the HTML; PlainText: the text
    QByteArray pngBytes;   // Picture: the clipboard's own PNG bytes when it offers them, else the encoded image
    QStringList files;     // Files: local paths
};
// Files (every address a local file) come first, then HTML (when not over maxHtmlBytes, else its plain
// text), then a picture, then plain text (Markdown and all: never read as formats).
Content contentOf(const QMimeData *mime);

} // namespace RichTextPaste

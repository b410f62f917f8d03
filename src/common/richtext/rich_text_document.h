#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <QTextFormat>

#include <memory>
#include <optional>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

Q_DECLARE_LOGGING_CATEGORY(lcRichText)

// Rich-text documents: the stored form and its QTextDocument counterpart.
//
// Stored form: the JSON text of a list of insert operations. An operation is {"insert": text} or
// {"insert": {kind: data}} (an embed: "image", "video", "timeStamp" or any other kind), with an optional
// "attributes" object. The document's text ends with a line break; the attributes of a line break are the
// attributes of its line (header, list, align, ...); adjacent text operations with equal attributes are one.
//
// In the QTextDocument every line is a block. The attributes of a text piece are kept, as written, on its
// character format (AttributesProperty) and the attributes of a line break on its block format
// (BlockAttributesProperty); what the app knows of them is also drawn (bold, colour, links, headers, lists,
// ...). So every attribute, known or not, survives a load and a save unchanged. An embed is one object
// replacement character whose character format carries its kind and data. Pieces that carry no
// AttributesProperty (pasted or typed through plain Qt calls) are read back from their native format.
namespace RichText {

enum Property {
    AttributesProperty = QTextFormat::UserProperty + 0x5100, // QString: the piece's attributes as JSON
    BlockAttributesProperty,                                  // QString, block format: the line's attributes
    EmbedKindProperty,                                        // QString: "image", "video", "timeStamp", ...
    EmbedDataProperty,                                        // QString: the embed's value as JSON
    EmbedRevisionProperty,                                    // int: bumped to redraw an embed in place
};

// The object type of embeds; their handler is registered on the document layout for it.
inline constexpr int EmbedObjectType = QTextFormat::UserObject + 0x51;

inline constexpr QChar embedChar = QChar::ObjectReplacementCharacter;
inline constexpr QLatin1String imageKind{"image"};
inline constexpr QLatin1String videoKind{"video"};
inline constexpr QLatin1String timeStampKind{"timeStamp"};

// How the known attributes are drawn.
struct Style
{
    QColor linkColor{0x21, 0x96, 0xF3};
};

// Reads the stored text. An empty or blank text is the empty document (an empty list). A text that is not
// JSON, or whose top level is not a list, fails: nullopt, with the reason in `error`.
std::optional<QJsonArray> parse(const QString &json, QString *error = nullptr);

// The canonical JSON text of `ops`, as a load and save gives it: operations the reader cannot use are
// skipped, adjacent text with equal attributes joined, a missing final line break added.
QString normalizedJson(const QJsonArray &ops);

// Replaces the content of `doc` with `ops` and leaves it unmodified, without undo steps. Operations that
// cannot be used (not an object, no usable "insert", an embed object without exactly one key) are skipped
// with a diagnostic; attributes that are not an object are dropped with the insert kept.
void decode(const QJsonArray &ops, QTextDocument *doc, const Style &style = {});
// decode() a part at a time, for a large document shown while it loads: each step() adds operations for
// about the time given (whole operations, as one edit of the document, so that a view lays out only what
// came) and tells whether all are in. The document is cleared when the decoder is made; it is unmodified,
// without undo steps, once the last step is done. Nothing else may change the document meanwhile.
class IncrementalDecoder
{
public:
    IncrementalDecoder(QJsonArray ops, QTextDocument *doc, const Style &style = {});
    ~IncrementalDecoder();
    IncrementalDecoder(const IncrementalDecoder &) = delete;
    IncrementalDecoder &operator=(const IncrementalDecoder &) = delete;

    bool step(qint64 budgetNs);
    bool atEnd() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// parse() then decode(); false (and `doc` unchanged) when the text cannot be read.
bool decodeJson(const QString &json, QTextDocument *doc, const Style &style = {}, QString *error = nullptr);

// The operations of `doc`, as a list and as its JSON text.
QJsonArray encode(const QTextDocument *doc);
QString encodeJson(const QTextDocument *doc);

// The content of a document as it is now, taken on the document's thread for about the cost of one copy of
// its text, so that the encoding can run on another thread: toJson() gives what encodeJson() gives for the
// document at the time it was taken, plainText() what plainText() gives. Copies are cheap and may be
// handed between threads.
class Snapshot
{
public:
    // The empty document.
    Snapshot();
    explicit Snapshot(const QTextDocument *doc);
    // A stored text not (yet) in a document: toJson() gives its canonical form, plainText() its plain text
    // (an unreadable text counts as the empty document).
    static Snapshot ofStored(const QString &json);

    QString toJson() const;
    QString plainText() const;
    // Whether `doc` is the document this was taken of and has not been changed since.
    bool isCurrentOf(const QTextDocument *doc) const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

// The plain text: the text, one U+FFFC per embed, ending with a line break.
QString plainText(const QJsonArray &ops);
QString plainText(const QTextDocument *doc);
// The plain text of a stored text; nullopt when it cannot be read.
std::optional<QString> plainTextOfJson(const QString &json);
// The text for copying and export: like plainText(), but a "timeStamp" embed gives its text.
QString exportText(const QJsonArray &ops);
// The same for the characters [from, to) of a document (a selection; line ends as line breaks).
QString exportText(const QTextDocument *doc, int from, int to);

// The colour of a "color" value: "#" removed, six hexadecimal digits are opaque RGB, eight are ARGB;
// nullopt for anything else (other lengths, signs, blanks).
std::optional<QColor> colorFromHex(const QString &text);
// "#RRGGBB", upper case, of an opaque colour.
QString colorToHex(const QColor &color);

// Editing. The editor changes the document through these, so that what it does is saved.

// The inline attributes of a character format (its AttributesProperty, else read from its native format).
QJsonObject attributesOf(const QTextCharFormat &format);
// The attributes of the text at the cursor: of the character before it, or, with a selection, of its first
// character.
QJsonObject attributesAt(const QTextCursor &cursor);
// Sets (`value` not null or undefined) or removes one inline attribute on the selection, or on what is
// typed next at a cursor without a selection; the other attributes stay.
void setInlineAttribute(QTextCursor &cursor, const QString &name, const QJsonValue &value,
                        const Style &style = {});
// Removes every inline attribute from the selection (embeds stay embeds).
void clearInlineAttributes(QTextCursor &cursor, const Style &style = {});
// Inserts an embed at the cursor (replacing the selection).
void insertEmbed(QTextCursor &cursor, const QString &kind, const QJsonValue &data,
                 const QJsonObject &attributes = {}, const Style &style = {});

// The character format that shows `attributes` (and carries them).
QTextCharFormat charFormatFor(const QJsonObject &attributes, const Style &style = {});

// An embed at a position of the document.
struct Embed
{
    QString kind;
    QJsonValue data;
};
std::optional<Embed> embedOf(const QTextFormat &format);
// The text value of an embed's data ("" when it is not a text).
QString embedText(const QTextFormat &format);

// The "link" attribute of the character at `position` (the character after it), or "".
QString linkAt(const QTextDocument *doc, int position);

// Compact JSON text of one value, with keys in sorted order (the form the stored text uses).
QString toJsonText(const QJsonValue &value);

} // namespace RichText

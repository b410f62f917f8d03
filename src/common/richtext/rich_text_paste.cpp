/*
 * Turns clipboard data into what the rich-text editor inserts, in two independent steps. contentOf
 * picks one kind of content from the MIME data, and opsFromHtml turns HTML into insert operations.
 * For the second step Qt parses the HTML into a scratch document, whose blocks and fragments are
 * walked in order. Each fragment's format is cut down by allowedAttributes or, for a picture,
 * handed to pictureOf, and OpList gathers the results and joins neighbouring text of equal format.
 */
#include "common/richtext/rich_text_paste.h"

#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_links.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace RichTextPaste {

namespace {

// A document that loads no resource: pictures, style sheets and the rest of an imported text stay unfetched.
class ScratchDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Builds the attributes from nothing, so a format that isn't named here, such as size, family or
// underline, can't get through. Plain text gives an empty object.
QJsonObject allowedAttributes(const QTextCharFormat &f)
{
    QJsonObject a;
    // The weight is a number, and Bold is 700: text at 600 stays plain, while 700 and 900 both
    // become bold.
    if (f.fontWeight() >= QFont::Bold)
        a.insert(QLatin1String("bold"), true);
    if (f.fontItalic())
        a.insert(QLatin1String("italic"), true);
    // An anchor with an empty or blank address counts as ordinary text, so its colour is still
    // looked at below.
    const QString href = f.isAnchor() ? f.anchorHref().trimmed() : QString();
    if (!href.isEmpty()) {
        // A link is drawn in the link colour: the importer's link colour is not taken for a colour of its own,
        // also when the link itself is dropped.
        if (RichTextLinks::kindOf(href) != RichTextLinks::LinkKind::None)
            a.insert(QLatin1String("link"), href);
    } else if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        // A partly transparent colour is dropped, not made opaque.
        if (c.isValid() && c.alpha() == 255)
            a.insert(QLatin1String("color"), RichText::colorToHex(c));
    }
    return a;
}

// The embed data of an imported picture, or nullopt to drop it.
std::optional<QString> pictureOf(const QString &name, const PictureWriter &writePicture)
{
    const QString source = name.trimmed();
    // The lower-case copy serves only to test the prefix. The returned address keeps its spelling,
    // since paths can be case-sensitive.
    const QString lower = source.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        const RichTextLinks::ImageSource s = RichTextLinks::resolveImageSource(source, QString());
        if (s.kind == RichTextLinks::ImageSource::Web)
            return source;
        return std::nullopt;
    }
    // An empty writePicture is allowed; data: pictures are then dropped instead of calling an
    // empty function, which would throw.
    if (lower.startsWith(QLatin1String("data:image/")) && writePicture) {
        const qsizetype comma = source.indexOf(u',');
        // The part before the comma must end in ";base64", as in "data:image/png;base64". Without
        // a comma, or with percent-encoded data, the picture is dropped.
        if (comma < 0 || !source.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            return std::nullopt;
        // Decoding stops at the first bad character instead of skipping it. A character outside
        // Latin-1 becomes "?" in toLatin1, which is not in the Base64 alphabet either, so it also
        // drops the picture.
        const auto decoded = QByteArray::fromBase64Encoding(source.mid(comma + 1).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return writePicture(*decoded);
    }
    return std::nullopt;
}

// Collects insert operations and keeps them few: text with the same attributes as the text just
// before it is added to that operation. For example, "a" plain, a plain line break and "b" bold
// give two operations, "a\n" and "b".
class OpList
{
public:
    void text(const QString &t, const QJsonObject &a)
    {
        if (t.isEmpty())
            return;
        if (!m_ops.isEmpty() && m_lastText && m_lastAttributes == a) {
            // The array hands out copies of its elements, so the last operation is taken out,
            // extended and put back.
            QJsonObject last = m_ops.last().toObject();
            last.insert(QLatin1String("insert"), last.value(QLatin1String("insert")).toString() + t);
            m_ops.replace(m_ops.size() - 1, last);
            return;
        }
        QJsonObject op{{QLatin1String("insert"), t}};
        // Plain text gets no "attributes" key at all, not an empty object.
        if (!a.isEmpty())
            op.insert(QLatin1String("attributes"), a);
        m_ops.append(op);
        m_lastText = true;
        m_lastAttributes = a;
    }
    void picture(const QString &source)
    {
        m_ops.append(QJsonObject{{QLatin1String("insert"), QJsonObject{{RichText::imageKind, source}}}});
        // Ends the run of text. Otherwise the next text with the old attributes would be joined to
        // the picture's operation, and its string would replace the embed.
        m_lastText = false;
    }
    // Moves the operations out, so it has to be the last call on the list.
    QJsonArray take() { return std::move(m_ops); }

private:
    QJsonArray m_ops;
    bool m_lastText = false;
    // Means something only while m_lastText is true; a picture leaves the old value in place.
    QJsonObject m_lastAttributes;
};

} // namespace

// For example, "<p>a</p><p><b>b</b></p>" becomes two blocks and gives "a\n" without attributes,
// then "b" with bold.
QJsonArray opsFromHtml(const QString &html, const PictureWriter &writePicture)
{
    // Style sheets are not applied: formats come from the elements and their own style attributes only.
    static const QRegularExpression styleElement(QStringLiteral("<style\\b[^>]*>.*?</style\\s*>"),
                                                 QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::DotMatchesEverythingOption);
    QString kept = html;
    kept.remove(styleElement);
    ScratchDocument doc;
    doc.setHtml(kept);
    OpList out;
    bool firstBlock = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The break goes before each block but the first, so the result has no final one. Table
        // cells and list items are blocks too and come out as lines of their own.
        if (!firstBlock)
            out.text(QStringLiteral("\n"), {});
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const auto source = pictureOf(f.toImageFormat().name(), writePicture);
                if (source) {
                    // Qt can join neighbouring pictures of equal format into one fragment with one
                    // character for each, so the length is the number of pictures.
                    for (int i = 0; i < frag.length(); ++i)
                        out.picture(*source);
                }
                continue;
            }
            QString text = frag.text();
            // Qt keeps a <br> as a line separator inside the block, so it has to become "\n"
            // before the text is split below.
            text.replace(QChar::LineSeparator, u'\n');
            text.replace(QChar::ParagraphSeparator, u'\n');
            text.remove(QChar::ObjectReplacementCharacter);
            text.remove(QChar(0xFDD0));
            text.remove(QChar(0xFDD1));
            text.remove(u'\r');
            const QJsonObject a = allowedAttributes(f);
            // Line breaks carry no inline formats.
            QStringView rest(text);
            // Splits at line breaks: a bold "x\ny" gives "x" bold, "\n" plain and "y" bold. Empty
            // pieces, as between two breaks, are ignored by OpList::text.
            while (!rest.isEmpty()) {
                const qsizetype nl = rest.indexOf(u'\n');
                out.text((nl < 0 ? rest : rest.left(nl)).toString(), a);
                if (nl < 0)
                    break;
                out.text(QStringLiteral("\n"), {});
                rest = rest.mid(nl + 1);
            }
        }
    }
    return out.take();
}

// Tries the kinds in a fixed order and returns at the first that fits. A null pointer, or data of
// no known kind, gives Nothing.
Content contentOf(const QMimeData *mime)
{
    Content c;
    if (!mime)
        return c;
    if (mime->hasUrls()) {
        QStringList files;
        for (const QUrl &url : mime->urls()) {
            if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost"))) {
                // A single address that is not a local file gives up the whole list, so a mixed
                // list is never pasted in part; the other formats are tried instead.
                files.clear();
                break;
            }
            files << url.toLocalFile();
        }
        if (!files.isEmpty()) {
            c.kind = Content::Files;
            c.files = files;
            return c;
        }
    }
    if (mime->hasHtml()) {
        // The raw bytes are measured before html() builds a string from them. Exactly maxHtmlBytes
        // still counts as HTML; one byte more falls back to the text.
        const QByteArray bytes = mime->data(QStringLiteral("text/html"));
        if (bytes.size() > maxHtmlBytes) {
            c.kind = mime->hasText() ? Content::PlainText : Content::Nothing;
            c.text = mime->text();
            return c;
        }
        c.kind = Content::Html;
        c.text = mime->html();
        return c;
    }
    if (mime->hasImage()) {
        const QByteArray own = mime->data(QStringLiteral("image/png"));
        // The offered bytes are used as they are only when they start with the PNG signature.
        // Otherwise the image is decoded and encoded anew.
        if (own.startsWith("\x89PNG\r\n\x1a\n")) {
            c.pngBytes = own;
        } else {
            const QImage image = qvariant_cast<QImage>(mime->imageData());
            QBuffer buffer(&c.pngBytes);
            buffer.open(QIODevice::WriteOnly);
            // Encoding can fail after some bytes were written. Clearing them makes the check below
            // fall through to plain text.
            if (image.isNull() || !image.save(&buffer, "PNG"))
                c.pngBytes.clear();
        }
        if (!c.pngBytes.isEmpty()) {
            c.kind = Content::Picture;
            return c;
        }
    }
    if (mime->hasText()) {
        c.kind = Content::PlainText;
        c.text = mime->text();
    }
    return c;
}

} // namespace RichTextPaste

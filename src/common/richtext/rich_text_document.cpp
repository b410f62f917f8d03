/*
 * Converts between a JSON list of insert operations and a QTextDocument. Decoding gives text its
 * native look and also stores the operation's attributes as JSON text in properties of the
 * character and block formats. Encoding reads these properties back and falls back on the native
 * look just where they are absent, so attributes that are not drawn survive a round trip. A line's
 * attributes belong to the line break that ends it, in both directions. The editing functions
 * rebuild look and stored attributes together, because a change to the look alone would not be
 * saved.
 */
#include "common/richtext/rich_text_document.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcRichText, "pelomar.richtext")

namespace RichText {

namespace {

// ---- JSON text ------------------------------------------------------------------------------------------

void writeString(QString &out, QStringView s)
{
    static const char hex[] = "0123456789abcdef";
    out += u'"';
    // Unescaped stretches are copied whole: `run` marks where the current one began, and each
    // escaped character flushes it and moves `run` past itself.
    qsizetype run = 0; // start of the stretch that needs no escape
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out += s.mid(run, i - run);
        run = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            out += QLatin1String("\\u00");
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    out += s.mid(run);
    out += u'"';
}

// Appends compact JSON, calling itself for nested lists and objects. QJsonObject iterates its keys
// in sorted order, so equal objects give equal text; OpWriter and the format cache of Decoder
// compare attributes as text and depend on this.
void writeValue(QString &out, const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        writeString(out, v.toString());
        break;
    case QJsonValue::Bool:
        out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case QJsonValue::Double: {
        // A number held as an integer is written through qlonglong, since a double is exact only
        // up to 2^53. Infinite and NaN values have no JSON form and become null.
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong)
            out += QString::number(n.toLongLong());
        else if (qIsFinite(v.toDouble()))
            out += QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += QLatin1String("null");
        break;
    }
    case QJsonValue::Array: {
        out += u'[';
        bool first = true;
        for (const QJsonValue &e : v.toArray()) {
            if (!first)
                out += u',';
            first = false;
            writeValue(out, e);
        }
        out += u']';
        break;
    }
    case QJsonValue::Object: {
        out += u'{';
        const QJsonObject o = v.toObject();
        bool first = true;
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            if (!first)
                out += u',';
            first = false;
            writeString(out, it.key());
            out += u':';
            writeValue(out, it.value());
        }
        out += u'}';
        break;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += QLatin1String("null");
        break;
    }
}

// Reads back what attributesJson wrote. Empty text stands for no attributes, and text that is not
// a JSON object also gives an empty object.
QJsonObject objectOfJson(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The inverse of toJsonText for a single value: the text 3 is read as [3] and gives 3. Empty or
// unreadable text gives a null value.
QJsonValue valueOfJson(const QString &text)
{
    // A bare value is read as the one element of a list.
    const QJsonDocument d = QJsonDocument::fromJson((u'[' + text + u']').toUtf8());
    return d.array().isEmpty() ? QJsonValue() : d.array().first();
}

// ---- operations ---------------------------------------------------------------------------------------

struct Op
{
    // Tells which fields count: `kind` and `data` when true, `text` when false.
    bool embed = false;
    QString text;    // text insert
    QString kind;    // embed
    QJsonValue data; // embed
    QJsonObject attributes;
};

// One usable operation of the list, or nothing (with a diagnostic).
bool readOp(const QJsonValue &value, qsizetype index, Op &op)
{
    // Fills just the fields it finds, so `op` has to be freshly reset by the caller. `index`
    // serves the diagnostics alone.
    if (!value.isObject()) {
        qCWarning(lcRichText, "operation %lld is not an object: skipped", qlonglong(index));
        return false;
    }
    const QJsonObject o = value.toObject();
    const QJsonValue insert = o.value(QLatin1String("insert"));
    if (insert.isString()) {
        op.text = insert.toString();
        // An empty text adds nothing to the document and is dropped without a diagnostic.
        if (op.text.isEmpty())
            return false;
    } else if (insert.isObject() && insert.toObject().size() == 1) {
        // The single member names the kind and carries the data: {"image":"a.png"} gives kind
        // "image" and data "a.png". The size check before it guarantees that constBegin points at
        // a member.
        const QJsonObject e = insert.toObject();
        op.embed = true;
        op.kind = e.constBegin().key();
        op.data = e.constBegin().value();
    } else {
        qCWarning(lcRichText, "operation %lld has no usable insert: skipped", qlonglong(index));
        return false;
    }
    // Unusable attributes cost the operation its attributes but not its content: the insert is
    // still taken.
    const QJsonValue attributes = o.value(QLatin1String("attributes"));
    if (attributes.isObject())
        op.attributes = attributes.toObject();
    else if (!attributes.isUndefined() && !attributes.isNull())
        qCWarning(lcRichText, "operation %lld: attributes are not an object: dropped", qlonglong(index));
    return true;
}

// Hands the usable operations to `f` in list order. The conversions that run in one go share it,
// so they agree on what is skipped; IncrementalDecoder::step has its own loop because it must be
// able to stop midway.
template<class F>
void forEachOp(const QJsonArray &ops, F f)
{
    Op op;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        // Without the reset, an operation without attributes would inherit those of the one before
        // it.
        op = Op();
        if (readOp(ops.at(i), i, op))
            f(op);
    }
}

// Text the document keeps as it is: a QTextCursor would turn these characters into line breaks.
QString keepableText(QString text)
{
    // A first pass looks for the special characters, so that ordinary text is returned without
    // being rewritten.
    bool special = false;
    for (QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1) {
            special = true;
            break;
        }
    }
    if (!special)
        return text;
    // The pair has to go first: with single returns replaced before it, "a\r\nb" would end up with
    // two line breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    // Qt marks the start and end of text frames with these two code points, so they are removed
    // rather than turned into breaks.
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    return text;
}

// Writes operations as JSON text, joining adjacent text with equal attributes.
class OpWriter
{
public:
    // Holds text back until something different follows, so "a" and "b" with equal attributes
    // become one insert "ab". The comparison is between JSON texts, not parsed objects.
    void text(QStringView t, const QString &attributes)
    {
        if (t.isEmpty())
            return;
        if (m_pending && attributes == m_pendingAttributes) {
            m_pendingText += t;
            m_endsWithBreak = t.endsWith(u'\n');
            return;
        }
        flush();
        m_pending = true;
        m_pendingText = t.toString();
        m_pendingAttributes = attributes;
        m_endsWithBreak = t.endsWith(u'\n');
    }

    // `dataJson` and `attributes` go into the output as they are and must already be valid JSON;
    // just `kind` is escaped here. The flush comes first so that held-back text keeps its place
    // before the embed.
    void embed(const QString &kind, const QString &dataJson, const QString &attributes)
    {
        flush();
        begin();
        m_out += QLatin1String("{\"insert\":{");
        writeString(m_out, kind);
        m_out += u':';
        m_out += dataJson.isEmpty() ? QStringLiteral("null") : dataJson;
        m_out += u'}';
        writeAttributes(attributes);
        m_out += u'}';
        // An embed does not end a line, so a list that stops here still gets its closing break
        // from finish().
        m_endsWithBreak = false;
    }

    // Closes the list, adding a plain line break unless the content already ends in one. An empty
    // writer therefore gives [{"insert":"\n"}], which also means that begin() has run and the
    // opening bracket is there. The text is moved out, so this is the last call on a writer.
    QString finish()
    {
        if (!m_endsWithBreak)
            text(u"\n", QString());
        flush();
        m_out += u']';
        return std::move(m_out);
    }

private:
    void begin()
    {
        // The opening bracket is written with the first entry, so whatever adds an entry has to
        // come through here.
        m_out += m_first ? u'[' : u',';
        m_first = false;
    }

    void writeAttributes(const QString &attributes)
    {
        if (attributes.isEmpty() || attributes == QLatin1String("{}"))
            return;
        m_out += QLatin1String(",\"attributes\":");
        m_out += attributes;
    }

    void flush()
    {
        if (!m_pending)
            return;
        begin();
        m_out += QLatin1String("{\"insert\":");
        writeString(m_out, m_pendingText);
        writeAttributes(m_pendingAttributes);
        m_out += u'}';
        m_pending = false;
        m_pendingText.clear();
    }

    QString m_out;
    bool m_first = true;
    bool m_pending = false;
    // Starts as false so that a writer which received nothing still produces its one line break.
    bool m_endsWithBreak = false;
    QString m_pendingText;
    QString m_pendingAttributes;
};

// No attributes give an empty text rather than "{}", which lets plain pieces from different
// sources compare equal in OpWriter.
QString attributesJson(const QJsonObject &attributes)
{
    return attributes.isEmpty() ? QString() : toJsonText(attributes);
}

// ---- drawing the known attributes -----------------------------------------------------------------------

QColor weakFill()
{
    // A grey with alpha 40 of 255, which tints whatever background lies beneath instead of
    // replacing it.
    return QColor(128, 128, 128, 40);
}

// Named sizes as steps for FontSizeAdjustment. A value that is not a string reads as empty text
// and gives 0, which callers take as "leave the size alone".
int sizeAdjustment(const QJsonValue &size)
{
    const QString s = size.toString();
    if (s == QLatin1String("small"))
        return -1;
    if (s == QLatin1String("large"))
        return 1;
    if (s == QLatin1String("huge"))
        return 2;
    return 0;
}

// Levels outside 1 to 3 get no size step; lineCharVisual still draws such headers in a heavier
// weight.
int headerAdjustment(int level)
{
    switch (level) {
    case 1: return 3;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
    }
}

// Sets the native look of the attributes known here. Unknown names and false values leave the
// format untouched; they are not lost, because the callers store the full attributes beside the
// look.
void drawInline(QTextCharFormat &f, const QJsonObject &a, const Style &style)
{
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const QString &k = it.key();
        const QJsonValue &v = it.value();
        if (k == QLatin1String("bold")) {
            if (v.toBool())
                f.setFontWeight(QFont::Bold);
        } else if (k == QLatin1String("italic")) {
            if (v.toBool())
                f.setFontItalic(true);
        } else if (k == QLatin1String("underline")) {
            if (v.toBool())
                f.setFontUnderline(true);
        } else if (k == QLatin1String("strike")) {
            if (v.toBool())
                f.setFontStrikeOut(true);
        } else if (k == QLatin1String("code")) {
            if (v.toBool()) {
                f.setFontFixedPitch(true);
                f.setFontFamilies(QStringList{QStringLiteral("monospace")});
                f.setBackground(weakFill());
            }
        } else if (k == QLatin1String("script")) {
            if (v.toString() == QLatin1String("sub"))
                f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            else if (v.toString() == QLatin1String("super"))
                f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        } else if (k == QLatin1String("size")) {
            // Numbers strictly between 0 and 400 are pixel sizes cut to whole pixels, so 13.7
            // gives 13. Others are not drawn, and a string counts just when it is one of the named
            // sizes.
            if (v.isDouble() && v.toDouble() > 0 && v.toDouble() < 400)
                f.setProperty(QTextFormat::FontPixelSize, int(v.toDouble()));
            else if (v.isString() && sizeAdjustment(v) != 0)
                f.setProperty(QTextFormat::FontSizeAdjustment, sizeAdjustment(v));
        } else if (k == QLatin1String("background")) {
            if (const auto c = colorFromHex(v.toString()))
                f.setBackground(*c);
        }
    }
    // Link and colour are handled after the loop because the loop runs in key order: "color" comes
    // before "link", and the link colour would overwrite it.
    const QJsonValue link = a.value(QLatin1String("link"));
    if (link.isString() && !link.toString().isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(link.toString());
        f.setFontUnderline(true);
        f.setForeground(style.linkColor);
    }
    // A colour of its own wins over the link colour.
    if (const auto c = colorFromHex(a.value(QLatin1String("color")).toString()))
        f.setForeground(*c);
}

// What the native format of a piece says, for pieces that carry no attributes of ours.
QJsonObject nativeAttributes(const QTextCharFormat &f)
{
    QJsonObject a;
    // The threshold is Bold, so the DemiBold that lineCharVisual gives to headers is not mistaken
    // for a bold attribute.
    if (f.fontWeight() >= QFont::Bold)
        a.insert(QLatin1String("bold"), true);
    if (f.fontItalic())
        a.insert(QLatin1String("italic"), true);
    if (f.fontStrikeOut())
        a.insert(QLatin1String("strike"), true);
    // Underline and colour are part of how a link is drawn. They are not reported for links, or
    // each link would come back with two attributes it did not have.
    if (f.isAnchor() && !f.anchorHref().isEmpty()) {
        a.insert(QLatin1String("link"), f.anchorHref());
    } else {
        if (f.fontUnderline())
            a.insert(QLatin1String("underline"), true);
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            a.insert(QLatin1String("color"), colorToHex(f.foreground().color()));
    }
    return a;
}

// The counterpart of nativeAttributes for lines that carry no stored attributes. Left alignment
// and an absent heading level are the defaults and give no entry.
QJsonObject nativeBlockAttributes(const QTextBlock &block)
{
    QJsonObject a;
    const QTextBlockFormat f = block.blockFormat();
    if (f.headingLevel() >= 1 && f.headingLevel() <= 6)
        a.insert(QLatin1String("header"), f.headingLevel());
    if (QTextList *list = block.textList()) {
        // A list style other than decimal counts as bullets. The marker is looked at afterwards
        // and overrides this, as check lists are drawn with a disc style plus a marker.
        QString kind = list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("ordered")
                                                                               : QStringLiteral("bullet");
        if (f.marker() == QTextBlockFormat::MarkerType::Checked)
            kind = QStringLiteral("checked");
        else if (f.marker() == QTextBlockFormat::MarkerType::Unchecked)
            kind = QStringLiteral("unchecked");
        a.insert(QLatin1String("list"), kind);
    }
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        a.insert(QLatin1String("align"), QStringLiteral("center"));
    else if (h & Qt::AlignRight)
        a.insert(QLatin1String("align"), QStringLiteral("right"));
    else if (h & Qt::AlignJustify)
        a.insert(QLatin1String("align"), QStringLiteral("justify"));
    return a;
}

// Builds the complete format of a line from nothing, so setting it drops what the line had before.
// `json` must be the text of `a`: the look comes from the object, while encoding later reads the
// text.
QTextBlockFormat blockFormatFor(const QJsonObject &a, const QString &json)
{
    QTextBlockFormat f;
    f.setProperty(BlockAttributesProperty, json);
    const QString align = a.value(QLatin1String("align")).toString();
    if (align == QLatin1String("center"))
        f.setAlignment(Qt::AlignHCenter);
    else if (align == QLatin1String("right"))
        f.setAlignment(Qt::AlignRight);
    else if (align == QLatin1String("justify"))
        f.setAlignment(Qt::AlignJustify);
    if (a.value(QLatin1String("direction")).toString() == QLatin1String("rtl"))
        f.setLayoutDirection(Qt::RightToLeft);
    const int header = a.value(QLatin1String("header")).toInt();
    if (header >= 1 && header <= 6)
        f.setHeadingLevel(header);
    // Limited to 0 to 8. In a list the depth goes into the list format instead, see
    // Decoder::endLine; setting it here too would indent the line twice.
    const int indent = qBound(0, a.value(QLatin1String("indent")).toInt(), 8);
    if (indent > 0 && !a.contains(QLatin1String("list")))
        f.setIndent(indent);
    if (a.value(QLatin1String("blockquote")).toBool()) {
        f.setLeftMargin(16);
        f.setBackground(weakFill());
    }
    if (a.value(QLatin1String("code-block")).toBool()) {
        f.setBackground(weakFill());
        f.setNonBreakableLines(true);
    }
    const QString list = a.value(QLatin1String("list")).toString();
    if (list == QLatin1String("checked"))
        f.setMarker(QTextBlockFormat::MarkerType::Checked);
    else if (list == QLatin1String("unchecked"))
        f.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    return f;
}

// The character look a line's attributes give its text (headers, code blocks); empty when none.
QTextCharFormat lineCharVisual(const QJsonObject &a)
{
    QTextCharFormat f;
    const int adjust = headerAdjustment(a.value(QLatin1String("header")).toInt());
    if (adjust != 0)
        f.setProperty(QTextFormat::FontSizeAdjustment, adjust);
    // Applies to any header level, so levels 4 to 6 differ from body text by weight alone.
    if (a.contains(QLatin1String("header")))
        f.setFontWeight(QFont::DemiBold);
    if (a.value(QLatin1String("code-block")).toBool())
        f.setFontFamilies(QStringList{QStringLiteral("monospace")});
    return f;
}

// Merges the look of the line over its text. A merge changes just the properties set in `visual`,
// so stored attributes and embed data in the pieces stay as they are.
void applyLineVisual(QTextDocument *doc, const QTextBlock &block, const QTextCharFormat &visual)
{
    // A block's length includes its separator, so 1 means an empty line with nothing to format.
    if (visual.properties().isEmpty() || block.length() <= 1)
        return;
    QTextCursor c(doc);
    c.setPosition(block.position());
    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    // Bold text of a header stays bold.
    QTextCharFormat v = visual;
    // The weight is taken out of the common merge and applied piece by piece to text lighter than
    // Bold. Left in, the final merge would reduce bold words to DemiBold.
    if (v.hasProperty(QTextFormat::FontWeight)) {
        v.clearProperty(QTextFormat::FontWeight);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().fontWeight() >= QFont::Bold)
                continue;
            QTextCursor w(doc);
            w.setPosition(frag.position());
            w.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            QTextCharFormat weight;
            weight.setFontWeight(visual.fontWeight());
            w.mergeCharFormat(weight);
        }
    }
    if (!v.properties().isEmpty())
        c.mergeCharFormat(v);
}

// Stored attributes win over the native format, even if that was changed later. Code that changes
// a line's look has to rewrite the property as well, or the change is not saved.
QJsonObject blockAttributesOf(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    if (f.hasProperty(BlockAttributesProperty))
        return objectOfJson(f.stringProperty(BlockAttributesProperty));
    return nativeBlockAttributes(block);
}

// The same choice as blockAttributesOf, but handing out the stored text unparsed, which is what a
// snapshot needs.
QString blockAttributesJson(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    if (f.hasProperty(BlockAttributesProperty))
        return f.stringProperty(BlockAttributesProperty);
    return attributesJson(nativeBlockAttributes(block));
}

// It is the presence of the property that counts: an empty stored text means "no attributes" and
// keeps the native look from being read as some.
QString charAttributesJson(const QTextCharFormat &f)
{
    if (f.hasProperty(AttributesProperty))
        return f.stringProperty(AttributesProperty);
    return attributesJson(nativeAttributes(f));
}

// Carries over what makes a character an embed or a picture. A format from charFormatFor lacks all
// of it, and the character would otherwise turn into ordinary text when its format is replaced.
void copyEmbed(QTextCharFormat &to, const QTextCharFormat &from)
{
    to.setObjectType(from.objectType());
    for (int p : {int(EmbedKindProperty), int(EmbedDataProperty), int(EmbedRevisionProperty)}) {
        if (from.hasProperty(p))
            to.setProperty(p, from.property(p));
    }
    if (from.isImageFormat())
        to.setProperty(QTextFormat::ImageName, from.property(QTextFormat::ImageName));
}

// ---- decoding -----------------------------------------------------------------------------------------

class Decoder
{
public:
    // Expects an already cleared document. `style` is kept by reference and has to outlive the
    // decoder.
    Decoder(QTextDocument *doc, const Style &style)
        : m_doc(doc)
        , m_cursor(doc)
        , m_style(style)
    {
    }

    // Inserts text line by line and formats a line when its break arrives. For "Title" followed by
    // a "\n" with header 1, the text is inserted plain first and the break then turns the whole
    // line into a header.
    void add(const Op &op)
    {
        const QString json = attributesJson(op.attributes);
        if (op.embed) {
            openLine();
            // Has to be a copy, since the embed properties set below must not end up in the cached
            // format that ordinary text with the same attributes uses.
            QTextCharFormat f = format(op.attributes, json);
            f.setObjectType(EmbedObjectType);
            f.setProperty(EmbedKindProperty, op.kind);
            f.setProperty(EmbedDataProperty, toJsonText(op.data));
            if (op.kind == timeStampKind)
                f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            m_cursor.insertText(QString(embedChar), f);
            return;
        }
        const QString text = keepableText(op.text);
        QStringView rest(text);
        while (!rest.isEmpty()) {
            const qsizetype nl = rest.indexOf(u'\n');
            const QStringView piece = nl < 0 ? rest : rest.left(nl);
            if (!piece.isEmpty()) {
                openLine();
                m_cursor.insertText(piece.toString(), format(op.attributes, json));
            }
            if (nl < 0)
                break;
            endLine(op.attributes, json);
            rest = rest.mid(nl + 1);
        }
    }

private:
    // A new block is created when something follows a break, not at the break itself. So "a\n"
    // gives one block and "a\n\n" gives two, and the closing break of a list leaves no extra empty
    // line.
    void openLine()
    {
        if (m_lineEnded) {
            // Default formats are passed explicitly, because a new block would otherwise take over
            // the look of the line before it.
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            m_lineEnded = false;
        }
    }

    void endLine(const QJsonObject &a, const QString &json)
    {
        // An empty line has had no text to open it, so its block is created here.
        openLine();
        const QTextBlock block = m_cursor.block();
        if (a.isEmpty()) {
            // A plain line ends the running list; a later list line starts a new one. The block
            // needs no format, having been opened with the default.
            m_list = nullptr;
        } else {
            // List membership is part of the block format, so the format is set before the list is
            // joined; the other way round it would take the line out of its list.
            m_cursor.setBlockFormat(blockFormatFor(a, json));
            applyLineVisual(m_doc, block, lineCharVisual(a));
            const QString list = a.value(QLatin1String("list")).toString();
            if (list.isEmpty()) {
                m_list = nullptr;
            } else {
                const int indent = qBound(0, a.value(QLatin1String("indent")).toInt(), 8);
                // Successive lines with the same kind and depth, such as "ordered/1", share one
                // QTextList and so count on. A line with a different key starts its own list.
                const QString key = list + u'/' + QString::number(indent);
                if (!m_list || key != m_listKey) {
                    QTextListFormat lf;
                    lf.setStyle(list == QLatin1String("ordered") ? QTextListFormat::ListDecimal
                                                                 : QTextListFormat::ListDisc);
                    // Qt's outermost list level is 1, so depth 0 becomes 1.
                    lf.setIndent(indent + 1);
                    m_list = m_cursor.createList(lf);
                    m_listKey = key;
                } else {
                    m_list->add(block);
                }
            }
        }
        m_lineEnded = true;
    }

    // Draws each distinct attribute text once and reuses the result. The reference points into the
    // hash and may not survive the next insertion, so it is used or copied at once.
    const QTextCharFormat &format(const QJsonObject &a, const QString &json)
    {
        auto it = m_formats.find(json);
        if (it == m_formats.end()) {
            QTextCharFormat f;
            drawInline(f, a, m_style);
            f.setProperty(AttributesProperty, json);
            it = m_formats.insert(json, f);
        }
        return it.value();
    }

    QTextDocument *m_doc;
    QTextCursor m_cursor;
    const Style &m_style;
    QHash<QString, QTextCharFormat> m_formats;
    // Owned by the document, not by the decoder. Null means that the last line was not a list
    // line.
    QTextList *m_list = nullptr;
    QString m_listKey;
    bool m_lineEnded = false;
};

} // namespace

// Works for a bare string or number as well as for lists and objects, and writes no white space.
QString toJsonText(const QJsonValue &value)
{
    QString out;
    writeValue(out, value);
    return out;
}

// Blank text counts as an empty list, not as an error. `error` may be null and is written to just
// on failure.
std::optional<QJsonArray> parse(const QString &json, QString *error)
{
    if (json.trimmed().isEmpty())
        return QJsonArray();
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(json.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("not JSON: %1 at %2").arg(e.errorString()).arg(e.offset);
        return std::nullopt;
    }
    if (!d.isArray()) {
        if (error)
            *error = QStringLiteral("not a list of operations");
        return std::nullopt;
    }
    return d.array();
}

// Brings a list into the form that encoding a document gives, so the two can be compared as text:
// [{"insert":"a"},{"insert":"b"}] becomes [{"insert":"ab\n"}].
QString normalizedJson(const QJsonArray &ops)
{
    OpWriter w;
    forEachOp(ops, [&w](const Op &op) {
        const QString json = attributesJson(op.attributes);
        if (op.embed)
            w.embed(op.kind, toJsonText(op.data), json);
        else
            w.text(keepableText(op.text), json);
    });
    return w.finish();
}

// The state that lasts between steps. It keeps its own copy of the style, declared before the
// decoder that refers to it, and notes the undo setting before switching it off.
struct IncrementalDecoder::Private
{
    Private(QJsonArray list, QTextDocument *document, const Style &s)
        : ops(std::move(list))
        , doc(document)
        , style(s)
        , undo(document->isUndoRedoEnabled())
    {
        doc->setUndoRedoEnabled(false);
        doc->clear();
        // Created after the clear, so that its cursor starts in the emptied document.
        decoder.emplace(doc, style);
    }

    QJsonArray ops;
    QTextDocument *doc;
    Style style;
    bool undo;
    // Present while work remains; atEnd() asks for nothing else.
    std::optional<Decoder> decoder;
    qsizetype next = 0;
};

// Clears the document at once. An empty list is finished here, as there would be nothing to step
// through and the undo setting still has to be put back.
IncrementalDecoder::IncrementalDecoder(QJsonArray ops, QTextDocument *doc, const Style &style)
    : d(std::make_unique<Private>(std::move(ops), doc, style))
{
    if (d->ops.isEmpty())
        step(0);
}

// Defined here because destroying the unique_ptr needs the complete Private type.
IncrementalDecoder::~IncrementalDecoder() = default;

bool IncrementalDecoder::atEnd() const
{
    return !d->decoder;
}

bool IncrementalDecoder::step(qint64 budgetNs)
{
    if (atEnd())
        return true;
    QElapsedTimer clock;
    clock.start();
    {
        QTextCursor edit(d->doc);
        // Groups the insertions of one step, so the document is updated once per step rather than
        // once per operation.
        edit.beginEditBlock();
        Op op;
        while (d->next < d->ops.size()) {
            op = Op();
            if (readOp(d->ops.at(d->next), d->next, op))
                d->decoder->add(op);
            ++d->next;
            // The budget is checked after an operation, so each call moves on by at least one,
            // even with a budget of 0. A single long operation is not divided and can exceed it.
            if (clock.nsecsElapsed() >= budgetNs)
                break;
        }
        edit.endEditBlock();
    }
    if (d->next < d->ops.size())
        return false;
    // Undo comes back after the last insertion, so the loading itself cannot be undone. The
    // modified flag is cleared last because the insertions have set it.
    d->decoder.reset();
    d->doc->setUndoRedoEnabled(d->undo);
    d->doc->setModified(false);
    return true;
}

// Does in one go what IncrementalDecoder does in steps, with the same preparation and the same
// closing order; the two have to be kept alike.
void decode(const QJsonArray &ops, QTextDocument *doc, const Style &style)
{
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    {
        Decoder d(doc, style);
        QTextCursor edit(doc);
        edit.beginEditBlock();
        forEachOp(ops, [&d](const Op &op) { d.add(op); });
        edit.endEditBlock();
    }
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
}

bool decodeJson(const QString &json, QTextDocument *doc, const Style &style, QString *error)
{
    // Parsing comes before the document is touched, so a text that cannot be read leaves the
    // document as it was.
    const auto ops = parse(json, error);
    if (!ops)
        return false;
    decode(*ops, doc, style);
    return true;
}

struct Snapshot::Data
{
    // One fragment of a line: the raw text's [from, from + length) with its attributes. An object fragment
    // (an embed or a native picture) gives one embed per object character.
    struct Piece
    {
        // A position in the raw text of the whole document, not an offset within the line.
        qsizetype from = 0;
        qsizetype length = 0;
        QString attributes;
        bool object = false;
        QString kind;
        QString data;
    };
    // A line: its text [from, from + length), its attributes and the end of its pieces.
    struct Line
    {
        qsizetype from = 0;
        qsizetype length = 0;
        QString attributes;
        // An exclusive index into `pieces`; a line's pieces begin where those of the line before
        // end. Lines with 2, 0 and 1 pieces have the ends 2, 2 and 3.
        qsizetype piecesEnd = 0;
    };

    QString text; // the document's raw text; positions are the document's
    QList<Piece> pieces;
    QList<Line> lines;
    // When set, the snapshot stands for this JSON text, and the text, pieces and lines stay empty.
    std::optional<QString> stored;
    // Serves as an identity for isCurrentOf and is compared, not dereferenced, so it may outlast
    // the document.
    const QTextDocument *doc = nullptr;
    int revision = 0;
};

// A snapshot without lines: its JSON is a single line break, its plain text is empty.
Snapshot::Snapshot()
    : d(std::make_shared<Data>())
{
}

// Copies text, ranges and attribute texts out of the document, so toJson and plainText can run
// later without it. Writing the operations is left to toJson.
Snapshot::Snapshot(const QTextDocument *doc)
{
    auto data = std::make_shared<Data>();
    data->doc = doc;
    data->revision = doc->revision();
    // The raw text keeps non-breaking spaces, which toPlainText would turn into ordinary ones, and
    // its indexes match the fragment positions used below.
    data->text = doc->toRawText();
    // What a fragment gives depends only on its format: each format is read once.
    QHash<int, Data::Piece> byFormat;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            auto known = byFormat.find(frag.charFormatIndex());
            if (known == byFormat.end()) {
                const QTextCharFormat f = frag.charFormat();
                Data::Piece look;
                look.attributes = charAttributesJson(f);
                look.object = f.objectType() == EmbedObjectType || f.objectType() == QTextFormat::ImageObject;
                if (look.object) {
                    // A native picture has no embed properties, so its kind is fixed and its data
                    // is the image name as a JSON string.
                    const bool ours = f.objectType() == EmbedObjectType;
                    look.kind = ours ? f.stringProperty(EmbedKindProperty) : QString(imageKind);
                    look.data = ours ? f.stringProperty(EmbedDataProperty) : toJsonText(f.toImageFormat().name());
                }
                known = byFormat.insert(frag.charFormatIndex(), look);
            }
            Data::Piece piece = known.value();
            piece.from = frag.position();
            piece.length = frag.length();
            data->pieces.append(std::move(piece));
        }
        // The block separator is left out of the length. The number of pieces collected so far
        // marks where this line's pieces end.
        data->lines.append({block.position(), std::max(block.length() - 1, 0), blockAttributesJson(block),
                            data->pieces.size()});
    }
    d = std::move(data);
}

// Keeps the text unparsed; the cost of reading it falls on the first use, and again on each later
// one.
Snapshot Snapshot::ofStored(const QString &json)
{
    Snapshot out;
    auto data = std::make_shared<Data>();
    data->stored = json;
    out.d = std::move(data);
    return out;
}

// The document's revision changes with its content, so an equal number means no edit since. A
// snapshot of stored text has no document and is current for none.
bool Snapshot::isCurrentOf(const QTextDocument *doc) const
{
    return doc && d->doc == doc && d->revision == doc->revision();
}

QString Snapshot::toJson() const
{
    // Stored text goes through the same writer as a document, and text that parse refuses is
    // treated as an empty list.
    if (d->stored)
        return normalizedJson(parse(*d->stored).value_or(QJsonArray()));
    OpWriter w;
    const QStringView text(d->text);
    // Runs on across the lines: `pieces` is one list for the whole document, and each line
    // consumes its share up to `piecesEnd`.
    qsizetype next = 0;
    for (const Data::Line &line : d->lines) {
        for (; next < line.piecesEnd; ++next) {
            const Data::Piece &piece = d->pieces.at(next);
            const QStringView part = text.mid(piece.from, piece.length);
            if (!piece.object) {
                w.text(part, piece.attributes);
                continue;
            }
            // Neighbouring embeds with the same format form one fragment, so each object character
            // becomes its own embed. Other characters that took on the format are written as text.
            for (qsizetype i = 0; i < part.size(); ++i) {
                if (part[i] == embedChar)
                    w.embed(piece.kind, piece.data, piece.attributes);
                else
                    w.text(part.mid(i, 1), piece.attributes);
            }
        }
        // The break carries the line's attributes. With none it joins the plain text around it, so
        // the lines "a" and "b" come out as one insert "a\nb\n".
        w.text(u"\n", line.attributes);
    }
    return w.finish();
}

QString Snapshot::plainText() const
{
    if (d->stored)
        return plainTextOfJson(*d->stored).value_or(QStringLiteral("\n"));
    QString out;
    // The raw text has one separator between lines and none after the last; the extra character is
    // for that final break.
    out.reserve(d->text.size() + 1);
    const QStringView text(d->text);
    for (const Data::Line &line : d->lines) {
        out += text.mid(line.from, line.length);
        out += u'\n';
    }
    return out;
}

QString encodeJson(const QTextDocument *doc)
{
    return Snapshot(doc).toJson();
}

QJsonArray encode(const QTextDocument *doc)
{
    // Goes through the JSON text, so the list has the same joins and the same final break as
    // encodeJson.
    return QJsonDocument::fromJson(encodeJson(doc).toUtf8()).array();
}

QString plainText(const QJsonArray &ops)
{
    QString out;
    // An embed counts as one character, as in the document, so offsets into this text also fit the
    // decoded document.
    forEachOp(ops, [&out](const Op &op) { out += op.embed ? QString(embedChar) : keepableText(op.text); });
    if (!out.endsWith(u'\n'))
        out += u'\n';
    return out;
}

QString exportText(const QJsonArray &ops)
{
    QString out;
    forEachOp(ops, [&out](const Op &op) {
        if (!op.embed)
            out += keepableText(op.text);
        else if (op.kind == timeStampKind)
            out += op.data.toString();
        else
            out += embedChar;
    });
    if (!out.endsWith(u'\n'))
        out += u'\n';
    return out;
}

// Exports the half-open range from `from` to `to`, given in either order. A start beyond the
// document finds no block and gives an empty text.
QString exportText(const QTextDocument *doc, int from, int to)
{
    QString out;
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            // Cuts the fragment down to the requested range. A fragment outside it ends up with
            // start >= end and is skipped.
            const int start = std::max(from, frag.position());
            const int end = std::min(to, frag.position() + frag.length());
            if (start >= end)
                continue;
            const QString text = frag.text().mid(start - frag.position(), end - start);
            const QTextCharFormat f = frag.charFormat();
            if (f.objectType() != EmbedObjectType || f.stringProperty(EmbedKindProperty) != timeStampKind) {
                out += text;
                continue;
            }
            const QString stamp = embedText(f);
            // Equal stamps next to each other share a fragment, so the stamp is put in once per
            // object character.
            for (QChar c : text)
                out += c == embedChar ? stamp : QString(c);
        }
        // The position of the line's separator; the break is exported just when the range covers
        // it. For the lines "ab" and "cd" it is 2: the range 0 to 2 gives "ab", 0 to 3 gives
        // "ab\n".
        const int lineEnd = block.position() + block.length() - 1;
        if (lineEnd >= from && lineEnd < to)
            out += u'\n';
    }
    return out;
}

QString plainText(const QTextDocument *doc)
{
    QString out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Embeds stay as their placeholder character, and the last line gets a break too, which
        // matches the plain text made from operations.
        out += block.text();
        out += u'\n';
    }
    return out;
}

std::optional<QString> plainTextOfJson(const QString &json)
{
    const auto ops = parse(json);
    // Nothing means unreadable JSON, while an empty text is valid and gives a single line break.
    if (!ops)
        return std::nullopt;
    return plainText(*ops);
}

// Takes RRGGBB or AARRGGBB. "#336699" becomes "FF336699", an opaque colour; with eight digits the
// first two are the alpha.
std::optional<QColor> colorFromHex(const QString &text)
{
    QString s = text;
    s.remove(u'#');
    // Only six or eight digits are colours: three would read as transparent, nine would overflow.
    if (s.size() == 6)
        s.prepend(QLatin1String("FF"));
    if (s.size() != 8)
        return std::nullopt;
    // toUInt alone would also accept a prefix: "0x123456" has eight characters and would pass for
    // a colour.
    for (QChar ch : std::as_const(s)) {
        const char16_t u = ch.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return std::nullopt;
    }
    bool ok = false;
    const uint argb = s.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

QString colorToHex(const QColor &color)
{
    // The alpha is masked off and the rest padded to six digits, so blue gives "#0000FF" rather
    // than "#FF".
    return u'#' + QStringLiteral("%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// The parsed counterpart of charAttributesJson, with the same preference for stored attributes.
QJsonObject attributesOf(const QTextCharFormat &format)
{
    if (format.hasProperty(AttributesProperty))
        return objectOfJson(format.stringProperty(AttributesProperty));
    return nativeAttributes(format);
}

QJsonObject attributesAt(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return attributesOf(cursor.charFormat());
    QTextCursor first(cursor.document());
    // charFormat describes the character before the cursor, so the first selected character is
    // read from one position further on. Without a selection, the cursor's own format is the one
    // that newly typed text will get.
    first.setPosition(cursor.selectionStart() + 1);
    return attributesOf(first.charFormat());
}

// The counterpart of Decoder::format without its cache. The attributes are stored even when empty,
// so that the look is not read back as native attributes.
QTextCharFormat charFormatFor(const QJsonObject &attributes, const Style &style)
{
    QTextCharFormat f;
    drawInline(f, attributes, style);
    f.setProperty(AttributesProperty, attributesJson(attributes));
    return f;
}

namespace {

// Rewrites the attributes of every piece of the selection with `change`, keeping embeds and line looks.
template<class Change>
void rewriteSelection(QTextCursor &cursor, const Style &style, Change change)
{
    QTextDocument *doc = cursor.document();
    // With nothing selected just the cursor's current format changes, which applies to the text
    // typed next.
    if (!cursor.hasSelection()) {
        QJsonObject a = attributesOf(cursor.charFormat());
        change(a);
        cursor.setCharFormat(charFormatFor(a, style));
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct Piece
    {
        int from;
        int to;
        QTextCharFormat format;
    };
    // The pieces are collected before anything is changed, because setting formats splits and
    // joins the very fragments the loop walks over.
    std::vector<Piece> pieces;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int from = qMax(start, frag.position());
            const int to = qMin(end, frag.position() + frag.length());
            if (from < to)
                pieces.push_back({from, to, frag.charFormat()});
        }
    }
    // Makes the whole rewrite a single undo step.
    cursor.beginEditBlock();
    for (const Piece &p : pieces) {
        QJsonObject a = attributesOf(p.format);
        change(a);
        // A new format that replaces the old one instead of being merged into it; a merge could
        // not take away the look of a removed attribute.
        QTextCharFormat f = charFormatFor(a, style);
        if (p.format.isImageFormat() || p.format.objectType() == EmbedObjectType)
            copyEmbed(f, p.format);
        QTextCursor c(doc);
        c.setPosition(p.from);
        c.setPosition(p.to, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
    // The replaced formats have lost what the line gave them. A word made italic in a level 1
    // header would shrink to body size without this pass.
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next())
        applyLineVisual(doc, b, lineCharVisual(blockAttributesOf(b)));
    cursor.endEditBlock();
}

} // namespace

void setInlineAttribute(QTextCursor &cursor, const QString &name, const QJsonValue &value, const Style &style)
{
    rewriteSelection(cursor, style, [&](QJsonObject &a) {
        // Null or undefined removes the attribute. Other values are stored as given, so false for
        // "bold" stays in the attributes as false, though it draws nothing.
        if (value.isNull() || value.isUndefined())
            a.remove(name);
        else
            a.insert(name, value);
    });
}

void clearInlineAttributes(QTextCursor &cursor, const Style &style)
{
    // Embeds keep their kind and data, and lines keep their own attributes. Native formatting goes
    // as well, since the pieces get new formats.
    rewriteSelection(cursor, style, [](QJsonObject &a) { a = QJsonObject(); });
}

// Builds the same format as Decoder::add does for an embed, so one inserted by hand is encoded
// like a loaded one. A selection of the cursor is replaced by it.
void insertEmbed(QTextCursor &cursor, const QString &kind, const QJsonValue &data, const QJsonObject &attributes,
                 const Style &style)
{
    QTextCharFormat f = charFormatFor(attributes, style);
    f.setObjectType(EmbedObjectType);
    f.setProperty(EmbedKindProperty, kind);
    f.setProperty(EmbedDataProperty, toJsonText(data));
    if (kind == timeStampKind)
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor.insertText(QString(embedChar), f);
}

// Lets callers treat native pictures like embeds, with the image name as data. Formats of ordinary
// text give nothing.
std::optional<Embed> embedOf(const QTextFormat &format)
{
    if (format.objectType() == EmbedObjectType)
        return Embed{format.stringProperty(EmbedKindProperty), valueOfJson(format.stringProperty(EmbedDataProperty))};
    if (format.objectType() == QTextFormat::ImageObject)
        return Embed{QString(imageKind), format.toImageFormat().name()};
    return std::nullopt;
}

QString embedText(const QTextFormat &format)
{
    const auto e = embedOf(format);
    // Data that is not a string, such as a number or an object, gives an empty text.
    return e ? e->data.toString() : QString();
}

QString linkAt(const QTextDocument *doc, int position)
{
    const QTextBlock block = doc->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        // A fragment contains the character that starts at `position`, not the one before it. At
        // the end of a line no fragment does, and the result is empty.
        if (frag.contains(position))
            return attributesOf(frag.charFormat()).value(QLatin1String("link")).toString();
    }
    return {};
}

} // namespace RichText

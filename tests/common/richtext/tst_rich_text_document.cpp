/*
 * Checks the conversion between a JSON list of insert operations and a QTextDocument, and what is
 * built on it: plain and export text, snapshots and edits. A fixture goes through parse() and
 * decode() into a document, and encodeJson() brings it back; normalizedJson() takes the way
 * without a document and must give the same text. Most fixtures are in canonical form, so the
 * expected output is the input itself. The rows of roundTrip_data() also feed the tests of
 * step-by-step decoding and of snapshots, so a row added there runs through all three.
 */
#include "common/richtext/rich_text_document.h"

#include <QFont>
#include <QJsonDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <thread>

using namespace RichText;

namespace {

QJsonArray ops(const QString &json)
{
    QString error;
    const auto parsed = parse(json, &error);
    // A fixture that does not parse is a mistake in the test itself, so the program stops instead
    // of reporting a failed check.
    if (!parsed)
        qFatal("fixture is not a list: %s", qPrintable(error));
    return *parsed;
}

// Fixture JSON writes "/" as "\/" inside addresses (the two slashes would end the line for moc); the
// canonical text has plain slashes.
QString canonical(const QString &json)
{
    // JSON reads both spellings as the same slash, so this matters just where text is compared
    // with encoded output, or is not JSON at all.
    return QString(json).replace(QLatin1String("\\/"), QLatin1String("/"));
}

QString loadAndSave(const QString &json)
{
    QTextDocument doc;
    decode(ops(json), &doc);
    return encodeJson(&doc);
}

// The format of the character after `position`.
QTextCharFormat formatAt(QTextDocument &doc, int position)
{
    QTextCursor c(&doc);
    // charFormat() describes the character before the cursor, so the cursor goes one step past the
    // one asked about.
    c.setPosition(position + 1);
    return c.charFormat();
}

int find(const QTextDocument &doc, const QString &text)
{
    // The raw text has one character per document position, embeds and line ends included, so the
    // index can be used as a position. It is the first occurrence, and -1 if there is none.
    return int(doc.toRawText().indexOf(text));
}

} // namespace

class TestRichTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Decoding then encoding gives the canonical input back, and the plain text of the document is the
    // plain text of the operations.
    void roundTrip_data();
    void roundTrip();
    void incrementalDecode_data();
    void incrementalDecode();
    // A snapshot keeps the document as it was when taken, also once the document has changed, and gives
    // on another thread what encodeJson() and plainText() gave for it then.
    void snapshotKeepsTheDocument_data();
    void snapshotKeepsTheDocument();
    void snapshotOfStoredText_data();
    void snapshotOfStoredText();

    // Input that is not canonical, or partly unusable, comes out in its canonical form; a load and save of
    // it is the same as normalizedJson().
    void lenientReading_data();
    void lenientReading();

    // A text that is not JSON or not a list is a failure for the caller; the document stays as it was.
    void malformedInput_data();
    void malformedInput();

    void plainTextRules_data();
    void plainTextRules();
    void selectionExportText_data();
    void selectionExportText();

    // What the known attributes look like in the document.
    void drawnFormats();

    void colours_data();
    void colours();

    // Editing through the document's own calls and through ours is saved.
    void editing();
};

// The definitions are outside the class: moc does not read raw strings inside function bodies, and a
// fixture of one would hide the slots after it.

void TestRichTextDocument::roundTrip_data()
{
    QTest::addColumn<QString>("json");
    // Even an empty document has its final line break; there is no shorter canonical form.
    QTest::newRow("empty document") << R"([{"insert":"\n"}])";
    QTest::newRow("lines") << R"([{"insert":"abc\n\ndef\n"}])";
    // A new operation starts where the attributes change. The last line break has none, like the
    // "e" before it, so both share one operation.
    QTest::newRow("formatting runs")
        << R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},)"
           R"({"insert":"c","attributes":{"bold":true,"italic":true}},)"
           R"({"insert":"d","attributes":{"strike":true,"underline":true}},{"insert":"e\n"}])";
    // Link text is kept letter by letter: a capital HTTPS stays, and so do the quotes and the &
    // inside an address.
    QTest::newRow("colour and links")
        << R"([{"insert":"red","attributes":{"color":"#F44336"}},{"insert":" "},)"
           R"({"insert":"web","attributes":{"link":"https:\/\/example.com/a?b=1&c=\"2\""}},{"insert":" "},)"
           R"({"insert":"招商银行","attributes":{"link":"pelomar:\/\/stock/sh600036"}},)"
           R"({"insert":"green web","attributes":{"color":"#4CAF50","link":"HTTPS:\/\/A.B"}},{"insert":"\n"}])";
    // The break in the middle is bold and the last one is not, so inline attributes on a line
    // break have to survive as well.
    QTest::newRow("bold across a line break")
        << R"([{"insert":"a\nb","attributes":{"bold":true}},{"insert":"\n"}])";
    // Attributes of a line sit on the line break that ends it, not on its text. The list lines
    // change kind from one to the next, which must not merge them into one list.
    QTest::newRow("block attributes")
        << R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},)"
           R"({"insert":"bold head","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":2}},)"
           R"({"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},)"
           R"({"insert":"two"},{"insert":"\n","attributes":{"list":"bullet"}},)"
           R"({"insert":"first"},{"insert":"\n","attributes":{"list":"ordered"}},)"
           R"({"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},)"
           R"({"insert":"deep"},{"insert":"\n","attributes":{"indent":2,"list":"bullet"}},)"
           R"({"insert":"mid"},{"insert":"\n","attributes":{"align":"center"}},)"
           R"({"insert":"q"},{"insert":"\n","attributes":{"blockquote":true}},)"
           R"({"insert":"x = 1"},{"insert":"\n","attributes":{"code-block":true}},)"
           R"({"insert":"rtl"},{"insert":"\n","attributes":{"align":"right","direction":"rtl"}},)"
           R"({"insert":"end\n"}])";
    // Two equal pictures stand side by side. Qt joins neighbouring characters of equal format into
    // one fragment, so the encoder has to write one operation per character there.
    QTest::newRow("embeds")
        << R"([{"insert":"see "},{"insert":{"image":"assets/images/a.png"}},)"
           R"({"insert":{"image":"assets/images/a.png"}},{"insert":{"video":"https:\/\/v.example/x.mp4"}},)"
           R"({"insert":{"timeStamp":"12:30"}},{"insert":{"mention":{"id":7,"name":"x","tags":[1,2.5,null]}}},)"
           R"({"insert":{"image":"/tmp/p.png"},"attributes":{"style":"width: 100"}},{"insert":"\n"}])";
    QTest::newRow("embed at the end of a line")
        << R"([{"insert":{"image":"/tmp/p.png"}},{"insert":"\n"},{"insert":{"timeStamp":"9:05"}},{"insert":"\n"}])";
    // Attributes the editor does not know must come back unchanged, including nested values, the
    // number -2.5e-07 in this spelling, and size both as a word and as a number.
    QTest::newRow("unknown attributes")
        << R"([{"insert":"x","attributes":{"bold":true,"custom":{"a":[1,-2.5e-07,true]},"font":"serif","size":"large"}},)"
           R"({"insert":"y","attributes":{"background":"#FFEB3B","code":true,"script":"super","size":14}},)"
           R"({"insert":"\n","attributes":{"future-block":"v"}}])";
    // Qt uses some of these itself: U+2028 breaks a line inside a block, and U+FFFC stands for an
    // object. Here both are plain text, so U+FFFC must not be taken for an embed. U+00A0 must not
    // turn into a blank, as toPlainText() would make it.
    QTest::newRow("characters that need care")
        << QStringLiteral(R"([{"insert":"\"q\" \\ \t \u0001 \b 😀 a)") + QChar(0x2028) + QStringLiteral("b ")
               + QChar(0x00A0) + QStringLiteral(" ") + QChar(0xFFFC) + QStringLiteral(R"( end\n"}])");
}

// A document decoded a part at a time (one operation a step here) is the one decode() makes: lists that
// run across steps stay one list, lines keep their formats, and it ends unmodified without undo steps.
void TestRichTextDocument::incrementalDecode_data()
{
    roundTrip_data();
}

void TestRichTextDocument::incrementalDecode()
{
    QFETCH(QString, json);
    QTextDocument whole;
    decode(ops(json), &whole);
    QTextDocument parts;
    // The old content must be gone at the end; the decoder replaces the document and does not
    // append to it.
    parts.setPlainText(QStringLiteral("old text"));
    IncrementalDecoder decoder(ops(json), &parts);
    // Starts at 1 for the last step, the one that returns true and ends the loop without being
    // counted.
    int steps = 1;
    while (!decoder.step(0))
        ++steps;
    QVERIFY(decoder.atEnd());
    // A further call after the end just reports the end again.
    QVERIFY(decoder.step(0));
    // Shows that the work really was divided: the five operations of "formatting runs" need at
    // least four steps.
    QVERIFY(steps >= ops(json).size() - 1);
    QCOMPARE(encodeJson(&parts), encodeJson(&whole));
    QCOMPARE(parts.blockCount(), whole.blockCount());
    // Both documents are walked side by side, which the equal block counts above allow. Comparing
    // item numbers finds a list that was split between steps: its second part would start again at
    // 0.
    for (QTextBlock a = whole.begin(), b = parts.begin(); a.isValid(); a = a.next(), b = b.next()) {
        QCOMPARE(bool(b.textList()), bool(a.textList()));
        if (a.textList())
            QCOMPARE(b.textList()->itemNumber(b), a.textList()->itemNumber(a));
    }
    QVERIFY(!parts.isModified());
    QVERIFY(!parts.isUndoAvailable());
    // Undo may be off while decoding, but it must be on again for the user's edits, with nothing
    // to undo yet.
    QVERIFY(parts.isUndoRedoEnabled());
}

void TestRichTextDocument::snapshotKeepsTheDocument_data()
{
    roundTrip_data();
}

void TestRichTextDocument::snapshotKeepsTheDocument()
{
    QFETCH(QString, json);
    // The text is compared with the snapshot's output below, so it needs the plain slashes.
    json = canonical(json);
    QTextDocument doc;
    decode(ops(json), &doc);
    const QString plain = plainText(&doc);
    const Snapshot snapshot(&doc);
    QVERIFY(snapshot.isCurrentOf(&doc));
    QTextDocument other;
    QVERIFY(!snapshot.isCurrentOf(&other));
    // Typed over, then the document gone: the snapshot still holds what was there.
    QTextCursor c(&doc);
    c.setPosition(0);
    c.insertText(QStringLiteral("typed "));
    QVERIFY(!snapshot.isCurrentOf(&doc));
    doc.clear();
    QString encoded, plainOfCopy;
    // The worker owns a copy of the snapshot and does not touch the QTextDocument, which belongs
    // to this thread.
    std::thread worker([copy = snapshot, &encoded, &plainOfCopy] {
        encoded = copy.toJson();
        plainOfCopy = copy.plainText();
    });
    // The worker writes both strings by reference, so they may be read only after the join.
    worker.join();
    QCOMPARE(encoded, json);
    QCOMPARE(plainOfCopy, plain);
}

void TestRichTextDocument::snapshotOfStoredText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("plain");
    QTest::newRow("canonical") << R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])"
                               << R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])"
                               << "ab\n";
    QTest::newRow("not canonical") << R"([{"insert":"a"},{"insert":"b"}])" << R"([{"insert":"ab\n"}])" << "ab\n";
    QTest::newRow("empty") << "" << R"([{"insert":"\n"}])" << "\n";
    // Unlike parse(), which reports such text as an error, a snapshot of it counts as an empty
    // document.
    QTest::newRow("unreadable") << "{not json" << R"([{"insert":"\n"}])" << "\n";
}

void TestRichTextDocument::snapshotOfStoredText()
{
    QFETCH(QString, stored);
    QFETCH(QString, json);
    QFETCH(QString, plain);
    const Snapshot snapshot = Snapshot::ofStored(stored);
    QCOMPARE(snapshot.toJson(), json);
    QCOMPARE(snapshot.plainText(), plain);
    QTextDocument doc;
    // A snapshot of stored text belongs to no document, not even to an empty one with the same
    // content.
    QVERIFY(!snapshot.isCurrentOf(&doc));
}

void TestRichTextDocument::roundTrip()
{
    QFETCH(QString, json);
    json = canonical(json);
    QCOMPARE(loadAndSave(json), json);
    // The way without a document must agree with the way through one.
    QCOMPARE(normalizedJson(ops(json)), json);
    QTextDocument doc;
    decode(ops(json), &doc);
    QCOMPARE(plainText(&doc), plainText(ops(json)));
    // What is encoded reads back to the same document.
    QCOMPARE(loadAndSave(encodeJson(&doc)), json);
}

void TestRichTextDocument::lenientReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    const QString empty = R"([{"insert":"\n"}])";
    // Nothing stored yet is an empty document, not an error; compare malformedInput_data().
    QTest::newRow("empty text") << "" << empty;
    QTest::newRow("blank text") << " \n " << empty;
    QTest::newRow("empty list") << "[]" << empty;
    QTest::newRow("no final line break") << R"([{"insert":"abc"}])" << R"([{"insert":"abc\n"}])";
    QTest::newRow("embed last") << R"([{"insert":{"image":"a.png"}}])"
                                << R"([{"insert":{"image":"a.png"}},{"insert":"\n"}])";
    // Empty attributes count as none, so the third piece joins the first two.
    QTest::newRow("pieces joined") << R"([{"insert":"a"},{"insert":"b"},{"insert":"c\n","attributes":{}}])"
                                   << R"([{"insert":"abc\n"}])";
    QTest::newRow("keys in any order")
        << R"([{"attributes":{"italic":true,"bold":true},"insert":"a"},{"insert":"\n"}])"
        << R"([{"insert":"a","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])";
    // An embed is an object with exactly one key, so {} and the one with two keys are skipped. The
    // good operation after them is still read.
    QTest::newRow("unusable operations skipped")
        << R"([1,"x",null,[],{"insert":5},{"retain":3},{"delete":1},{"insert":{}},{"insert":{"a":1,"b":2}},)"
           R"({"insert":""},{"insert":"ok\n"}])"
        << R"([{"insert":"ok\n"}])";
    // Just the unusable attributes are dropped; the text they came with stays.
    QTest::newRow("attributes that are not an object")
        << R"([{"insert":"a","attributes":5},{"insert":"b","attributes":null},{"insert":"\n"}])"
        << R"([{"insert":"ab\n"}])";
    // A carriage return with a line feed is one break, and a lone carriage return is one too.
    QTest::newRow("carriage returns") << R"([{"insert":"a\r\nb\rc\n"}])" << R"([{"insert":"a\nb\nc\n"}])";
}

void TestRichTextDocument::lenientReading()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    const auto parsed = parse(json);
    QVERIFY(parsed);
    QCOMPARE(normalizedJson(*parsed), expected);
    QTextDocument doc;
    QVERIFY(decodeJson(json, &doc));
    QCOMPARE(encodeJson(&doc), expected);
}

void TestRichTextDocument::malformedInput_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("not JSON") << "hello";
    QTest::newRow("cut short") << R"([{"insert":"a)";
    QTest::newRow("object") << R"({"insert":"a\n"})";
    QTest::newRow("null") << "null";
    QTest::newRow("number") << "5";
    QTest::newRow("text") << R"("abc")";
    // The list is complete, yet anything after it makes the whole text fail.
    QTest::newRow("trailing garbage") << R"([{"insert":"a\n"}] x)";
}

void TestRichTextDocument::malformedInput()
{
    QFETCH(QString, json);
    QString error;
    QVERIFY(!parse(json, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!plainTextOfJson(json));
    QTextDocument doc;
    // The document has content before the failing call, so a decoder that cleared it first would
    // be noticed.
    decode(ops(R"([{"insert":"kept\n"}])"), &doc);
    QVERIFY(!decodeJson(json, &doc));
    QCOMPARE(encodeJson(&doc), R"([{"insert":"kept\n"}])");
}

void TestRichTextDocument::plainTextRules_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("exported");
    const QString obj(embedChar);
    QTest::newRow("empty") << "" << "\n" << "\n";
    QTest::newRow("final break added") << R"([{"insert":"abc"}])" << "abc\n" << "abc\n";
    QTest::newRow("picture first") << R"([{"insert":{"image":"a.png"}},{"insert":"abc\n"}])"
                                   << obj + "abc\n" << obj + "abc\n";
    QTest::newRow("one character per embed")
        << R"([{"insert":"a"},{"insert":{"video":"v"}},{"insert":{"x":{}}},{"insert":"b\n"}])"
        << "a" + obj + obj + "b\n" << "a" + obj + obj + "b\n";
    // The one row where the two texts differ: an embed is one character in the plain text, so
    // positions match the document, while the export writes the time out in five.
    QTest::newRow("timestamp") << R"([{"insert":{"timeStamp":"12:30"}},{"insert":"\n"}])" << obj + "\n"
                               << "12:30\n";
    QTest::newRow("skipped operations count nothing") << R"([5,{"insert":"a\n"},{"insert":7}])" << "a\n"
                                                      << "a\n";
}

void TestRichTextDocument::plainTextRules()
{
    QFETCH(QString, json);
    QFETCH(QString, plain);
    QFETCH(QString, exported);
    QCOMPARE(plainText(ops(json)), plain);
    QCOMPARE(exportText(ops(json)), exported);
    // A failed read would show up as "none" in the comparison, instead of reading an empty
    // optional.
    QCOMPARE(plainTextOfJson(json).value_or("none"), plain);
    QTextDocument doc;
    QVERIFY(decodeJson(json, &doc));
    QCOMPARE(plainText(&doc), plain);
    // characterCount() includes the last paragraph end, so the range takes in the final line
    // break.
    QCOMPARE(exportText(&doc, 0, doc.characterCount()), exported);
}

// A copied selection takes the export text: a timestamp gives its text, line ends are line breaks.
void TestRichTextDocument::selectionExportText_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("exported");
    // "at " [3]=12:30 " ok" [7]=\n "x" [9]=picture [10]=09:00 [11]=09:00 [12]=\n
    QTest::newRow("the timestamp alone") << 3 << 4 << "12:30";
    QTest::newRow("text around it") << 0 << 7 << "at 12:30 ok";
    // The two ends may come in either order, as with a selection dragged to the left.
    QTest::newRow("backwards") << 7 << 0 << "at 12:30 ok";
    QTest::newRow("across the line end") << 5 << 9 << "ok\nx";
    QTest::newRow("a picture stays its character") << 8 << 10 << "x" + QString(embedChar);
    // Equal neighbours share one fragment in Qt, so the export must write the time per character:
    // two positions give 09:0009:00.
    QTest::newRow("two equal timestamps side by side") << 10 << 12 << "09:0009:00";
    QTest::newRow("empty") << 4 << 4 << "";
    QTest::newRow("everything") << 0 << 13 << "at 12:30 ok\nx" + QString(embedChar) + "09:0009:00\n";
}

void TestRichTextDocument::selectionExportText()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, exported);
    QTextDocument doc;
    decode(ops(R"([{"insert":"at "},{"insert":{"timeStamp":"12:30"}},{"insert":" ok\nx"},)"
               R"({"insert":{"image":"a.png"}},{"insert":{"timeStamp":"09:00"}},{"insert":{"timeStamp":"09:00"}},)"
               R"({"insert":"\n"}])"),
           &doc);
    // 3 for "at ", 1 for the time, 5 for " ok", the break and "x", 3 embeds and the last break
    // make 13.
    QCOMPARE(doc.characterCount(), 13);
    QCOMPARE(exportText(&doc, from, to), exported);
}

void TestRichTextDocument::drawnFormats()
{
    QTextDocument doc;
    decode(ops(R"([{"insert":"B","attributes":{"bold":true}},{"insert":"R","attributes":{"color":"#ff0000"}},)"
               R"({"insert":"L","attributes":{"link":"https:\/\/a.b"}},{"insert":"A","attributes":{"color":"#80112233"}},)"
               R"({"insert":{"image":"p.png"}},{"insert":"\n"},{"insert":"H"},{"insert":"\n","attributes":{"header":1}},)"
               R"({"insert":"i1"},{"insert":"\n","attributes":{"list":"ordered"}},)"
               R"({"insert":"i2"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"p\n"}])"),
           &doc);
    // The first line is B, R, L, A and the picture, at positions 0 to 4.
    QCOMPARE(formatAt(doc, 0).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(doc, 1).foreground().color(), QColor(255, 0, 0));
    QVERIFY(formatAt(doc, 2).isAnchor());
    QCOMPARE(formatAt(doc, 2).anchorHref(), QStringLiteral("https:") + "//a.b");
    // Of eight digits the first two are the alpha value: 0x80 here, then 11, 22, 33.
    QCOMPARE(formatAt(doc, 3).foreground().color(), QColor::fromRgba(0x80112233));
    QCOMPARE(formatAt(doc, 4).objectType(), EmbedObjectType);
    QCOMPARE(embedOf(formatAt(doc, 4))->data.toString(), "p.png");
    QCOMPARE(linkAt(&doc, 2), formatAt(doc, 2).anchorHref());
    QCOMPARE(linkAt(&doc, 1), "");

    const QTextBlock header = doc.findBlock(find(doc, "H"));
    QCOMPARE(header.blockFormat().headingLevel(), 1);
    // The larger heading size is a property of the characters, besides the heading level on the
    // block.
    QVERIFY(formatAt(doc, find(doc, "H")).property(QTextFormat::FontSizeAdjustment).toInt() > 0);
    const QTextBlock i1 = doc.findBlock(find(doc, "i1"));
    const QTextBlock i2 = doc.findBlock(find(doc, "i2"));
    QVERIFY(i1.textList());
    // Both lines must share one list object, otherwise the second would be numbered 1 again.
    QCOMPARE(i1.textList(), i2.textList());
    QCOMPARE(i1.textList()->count(), 2);
    QVERIFY(!doc.findBlock(find(doc, "p")).textList());
    // Loading is no edit: the document must not ask to be saved, and undo must not take the loaded
    // text away.
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.isUndoAvailable());
}

void TestRichTextDocument::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("argb");
    QTest::newRow("stored form") << "#F44336" << true << 0xFFF44336u;
    QTest::newRow("lower case") << "#ff0000" << true << 0xFFFF0000u;
    QTest::newRow("without #") << "2196F3" << true << 0xFF2196F3u;
    QTest::newRow("eight digits keep their alpha") << "#80FF0000" << true << 0x80FF0000u;
    QTest::newRow("not hexadecimal") << "#GG0000" << false << 0u;
    QTest::newRow("empty") << "#" << false << 0u;
    QTest::newRow("too long") << "#123456789" << false << 0u;
    QTest::newRow("three digits") << "#F00" << false << 0u;
    QTest::newRow("seven digits") << "#1234567" << false << 0u;
    // The length after # is right, so just a check of every character rejects it; number parsers
    // commonly accept a sign.
    QTest::newRow("a sign inside") << "#+12345" << false << 0u;
    QTest::newRow("blanks inside") << "# F4433" << false << 0u;
    QTest::newRow("blanks around eight") << "  FF0000" << false << 0u;
    // Eight characters, as many as a colour with alpha has, and number parsers may take the 0x as
    // a prefix. It still has to be refused.
    QTest::newRow("a 0x prefix") << "0x123456" << false << 0u;
}

void TestRichTextDocument::colours()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, argb);
    const auto c = colorFromHex(text);
    QCOMPARE(bool(c), valid);
    if (valid)
        QCOMPARE(c->rgba(), argb);
    QCOMPARE(colorToHex(QColor(0xF4, 0x43, 0x36)), "#F44336");
    // Each part is padded to two capital digits: 10 is written 0A, not A.
    QCOMPARE(colorToHex(QColor(0, 0, 0x0A)), "#00000A");
}

void TestRichTextDocument::editing()
{
    QTextDocument doc;
    decode(ops(R"([{"insert":"hello world","attributes":{"custom":1}},{"insert":"\n"}])"), &doc);
    QTextCursor c(&doc);
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    // Covers "hello", positions 0 to 5. The unknown attribute custom has to stay beside the new
    // one.
    setInlineAttribute(c, "bold", true);
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    setInlineAttribute(c, "color", "#F44336");
    QCOMPARE(encodeJson(&doc),
             R"([{"insert":"hello","attributes":{"bold":true,"custom":1}},{"insert":" ","attributes":{"custom":1}},)"
             R"({"insert":"world","attributes":{"color":"#F44336","custom":1}},{"insert":"\n"}])");
    QCOMPARE(formatAt(doc, 0).fontWeight(), int(QFont::Bold));
    // The cursor still selects "world", so the attributes read are those just set there.
    QCOMPARE(attributesAt(c).value("color").toString(), "#F44336");

    // Removing the colour and clearing all formats.
    setInlineAttribute(c, "color", QJsonValue::Null);
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    // Clears every inline attribute of the selection, also the unknown one; " world" outside it
    // keeps custom.
    clearInlineAttributes(c);
    QCOMPARE(encodeJson(&doc), R"([{"insert":"hello"},{"insert":" world","attributes":{"custom":1}},{"insert":"\n"}])");

    // Typing after a piece takes its attributes; an embed inserted is saved as one.
    c.setPosition(11);
    c.insertText("!");
    c.setPosition(0);
    insertEmbed(c, "image", "/tmp/x.png");
    QCOMPARE(encodeJson(&doc), R"([{"insert":{"image":"/tmp/x.png"}},{"insert":"hello"},)"
                               R"({"insert":" world!","attributes":{"custom":1}},{"insert":"\n"}])");

    // Text with native formats only (pasted) is read from them.
    c.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Default formats are passed in, or the new line would go on with the format before it and
    // carry custom along.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // This bold is a Qt font weight with none of our attributes behind it, as in pasted text, so
    // the encoder has to work it out.
    c.insertText("n", bold);
    // HTML does not know the escaped slash, so it has to be replaced before Qt reads the address.
    c.insertHtml(canonical(R"(<a href="https:\/\/x.y">web</a><span style="color:#00ff00">g</span>)"));
    QCOMPARE(encodeJson(&doc), canonical(R"([{"insert":{"image":"/tmp/x.png"}},{"insert":"hello"},)"
                               R"({"insert":" world!","attributes":{"custom":1}},{"insert":"\n"},)"
                               R"({"insert":"n","attributes":{"bold":true}},)"
                               R"({"insert":"web","attributes":{"link":"https:\/\/x.y"}},)"
                               R"({"insert":"g","attributes":{"color":"#00FF00"}},{"insert":"\n"}])"));
    // The picture counts as one character, and the text and export positions after it stay in step
    // with the document.
    QCOMPARE(plainText(&doc), QString(embedChar) + "hello world!\nnwebg\n");
    QCOMPARE(Snapshot(&doc).plainText(), plainText(&doc));
}

// A GUI application is needed here, because documents work with fonts.
QTEST_MAIN(TestRichTextDocument)
#include "tst_rich_text_document.moc"

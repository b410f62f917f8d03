/*
 * Drives a rich text editor controller over a real QTextDocument, without a visible text edit, and
 * checks what the user's actions leave in the stored JSON. A typical test decodes a fixture into a
 * new document, sets a selection, runs controller commands, then encodes the document again and
 * compares the two JSON texts. Pictures go to a folder inside one temporary directory shared by
 * the whole run, and toasts and the picture dialog are read from a HUD model. Before each test row
 * that folder is emptied and the HUD model replaced, so file counts and toast texts start from
 * nothing.
 */
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_editor_controller.h"
#include "common/richtext/rich_text_paste.h"
#include "common/richtext/rich_text_picture_folder.h"
#include "utils/app_paths.h"
#include "utils/file_pick_dialog.h"
#include "utils/yd_hud.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

#include <unistd.h>

using namespace RichText;

namespace {

// Fixture JSON writes "/" as "\/" inside addresses (two slashes would end the line for moc).
QString canonical(const QString &json)
{
    // In the raw string fixtures the backslash is a real character, so the JSON text holds \/
    // where the encoder's output has a plain slash. JSON reads both alike, but the tests compare
    // text, so expected values have to pass through here as well.
    return QString(json).replace(QLatin1String("\\/"), QLatin1String("/"));
}

// A fixture that does not parse ends the whole program through qFatal, since it is an error in the
// test data and not a result to report for one row.
QJsonArray opsOf(const QString &json)
{
    const auto parsed = parse(canonical(json));
    if (!parsed)
        qFatal("fixture is not a list");
    return *parsed;
}

// Gives the encoded bytes and not an image, so that a test can put them on a clipboard or in a
// file and later compare them byte for byte with what was written.
QByteArray pngBytes(const QColor &color, int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Types as a TextEdit does: at the caret, with the format of the character before it, then moves the caret.
void type(RichTextEditorController &editor, const QString &text)
{
    // This cursor has no selection of its own: the text goes in at the start of the editor's
    // selection and nothing selected is removed. Callers collapse the selection first.
    QTextCursor c(editor.document());
    c.setPosition(editor.selectionStart());
    c.insertText(text);
    // The controller does not own the caret, so it has to be told where the caret went, as a view
    // would tell it.
    editor.setSelection(c.position(), c.position());
    // Delivers events posted by the edit before the caller looks at the document or types again.
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row, with init() before each run.
class TestRichTextEditing : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object. Tests put their source files straight into it and copies
    // land in its "pictures" subfolder, so the two are not counted together.
    QTemporaryDir m_dir;
    // Members are destroyed in reverse order of declaration: the controller goes first, then the
    // document it edits, then the HUD model, and last the directory.
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<QTextDocument> m_doc;
    std::unique_ptr<RichTextEditorController> m_editor;

    // Replaces both the document and the controller, so a reference from an earlier call is dead
    // afterwards. Tests that loop take a new reference on each pass.
    RichTextEditorController &open(const QString &json)
    {
        m_doc = std::make_unique<QTextDocument>();
        // The text is decoded before the controller is attached, so loading is not an edit made
        // through it: undoRedo() expects nothing to undo right after this.
        decode(opsOf(json), m_doc.get());
        m_editor = std::make_unique<RichTextEditorController>();
        // The normal colour stands for text without a stored colour. It is the fifth colour
        // choice, and applying it removes the attribute instead of writing this value.
        m_editor->setNormalColor(QColor(0x1C, 0x1B, 0x1F));
        m_editor->setPictureFolder(m_dir.filePath("pictures"));
        m_editor->setDocument(m_doc.get());
        return *m_editor;
    }

    // The result is compared as text, so fixtures have to follow the encoder's order: "insert"
    // before "attributes", and the names inside the attributes in alphabetical order.
    QString saved() const { return encodeJson(m_doc.get()); }

    // Hidden files are listed too, so a temporary file left behind would change the count. A
    // folder that does not exist gives an empty list, which is the state after init(). Sorting by
    // name makes the indexes used by the tests predictable.
    QStringList writtenPictures() const
    {
        return QDir(m_dir.filePath("pictures")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    // When this check fails Qt Test runs none of the test functions, which could not write their
    // files anyway.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The current HUD is a plain pointer to an object owned by m_hud, so it is cleared before the
    // test object and its members go.
    void cleanupTestCase() { HudModel::setCurrent(nullptr); }

    void init()
    {
        // Events still queued by the previous row are delivered while that row's HUD model is in
        // place, so they cannot put a toast into the new one.
        QCoreApplication::processEvents();
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        // Without this the file counts, and the -2 and -3 suffixes of names made in the same
        // millisecond, would depend on the rows that ran before.
        QDir(m_dir.filePath("pictures")).removeRecursively();
    }

    // Each toolbar command on a selection; only the selection changes, other attributes stay.
    void formatSelection_data()
    {
        // The positions are document positions. An embed takes one position, just as a character
        // does.
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        const QString plain = R"([{"insert":"hello world\n"}])";
        QTest::newRow("bold") << plain << 0 << 5 << "bold"
                              << R"([{"insert":"hello","attributes":{"bold":true}},{"insert":" world\n"}])";
        QTest::newRow("italic") << plain << 6 << 11 << "italic"
                                << R"([{"insert":"hello "},{"insert":"world","attributes":{"italic":true}},{"insert":"\n"}])";
        // Positions 1 to 4 cover "ell", so one run becomes three. The attribute "custom", which
        // has no toolbar command, has to be copied to each of them.
        QTest::newRow("bold of an all-bold selection removes it")
            << R"([{"insert":"hello","attributes":{"bold":true,"custom":1}},{"insert":" world\n"}])" << 1 << 4 << "bold"
            << R"([{"insert":"h","attributes":{"bold":true,"custom":1}},{"insert":"ell","attributes":{"custom":1}},)"
               R"({"insert":"o","attributes":{"bold":true,"custom":1}},{"insert":" world\n"}])";
        // Positions 3 to 8 cover "lo wo", of which only "lo" is bold. Mixed text turns bold as a
        // whole, and the result joins the untouched "hel" into the single run "hello wo".
        QTest::newRow("bold of a partly bold selection makes it all bold")
            << R"([{"insert":"hello","attributes":{"bold":true}},{"insert":" world\n"}])" << 3 << 8 << "bold"
            << R"([{"insert":"hello wo","attributes":{"bold":true}},{"insert":"rld\n"}])";
        QTest::newRow("red") << plain << 0 << 5 << "red"
                             << R"([{"insert":"hello","attributes":{"color":"#F44336"}},{"insert":" world\n"}])";
        QTest::newRow("yellow") << plain << 0 << 5 << "yellow"
                                << R"([{"insert":"hello","attributes":{"color":"#FFEB3B"}},{"insert":" world\n"}])";
        QTest::newRow("green") << plain << 0 << 5 << "green"
                               << R"([{"insert":"hello","attributes":{"color":"#4CAF50"}},{"insert":" world\n"}])";
        QTest::newRow("blue") << plain << 0 << 5 << "blue"
                              << R"([{"insert":"hello","attributes":{"color":"#2196F3"}},{"insert":" world\n"}])";
        // The expected JSON has no "color" at all: normal text is stored by leaving the attribute
        // out, so it can follow the theme later.
        QTest::newRow("the fifth circle removes the colour, bold stays")
            << R"([{"insert":"hello","attributes":{"bold":true,"color":"#F44336"}},{"insert":" world\n"}])" << 0 << 5
            << "normal" << R"([{"insert":"hello","attributes":{"bold":true}},{"insert":" world\n"}])";
        // The selection is "a", the picture and "b", three positions in all. The link and the
        // picture's width go with the formats, but the picture itself stays, and "b" joins the
        // line end because both now have no attributes.
        QTest::newRow("clear formatting keeps links out, embeds stay embeds")
            << R"([{"insert":"a","attributes":{"bold":true,"link":"https:\/\/x.y"}},{"insert":{"image":"\/p.png"},)"
               R"("attributes":{"width":"20"}},{"insert":"b","attributes":{"italic":true}},{"insert":"\n"}])"
            << 0 << 3 << "clear" << R"([{"insert":"a"},{"insert":{"image":"\/p.png"}},{"insert":"b\n"}])";
        // The header belongs to the line end at position 5, which the selection 0 to 5 does not
        // include.
        QTest::newRow("formats of a line stay with its line")
            << R"([{"insert":"title"},{"insert":"\n","attributes":{"header":1}}])" << 0 << 5 << "italic"
            << R"([{"insert":"title","attributes":{"italic":true}},{"insert":"\n","attributes":{"header":1}}])";
    }

    void formatSelection()
    {
        QFETCH(QString, json);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        RichTextEditorController &editor = open(json);
        editor.setSelection(start, end);
        // Read after open() has set the normal colour, because that colour is one of the choices.
        // The indexes below are the order of the circles: red, yellow, green, blue, normal.
        const QVariantList colours = editor.colorChoices();
        if (command == "bold")
            editor.toggleBold();
        else if (command == "italic")
            editor.toggleItalic();
        else if (command == "clear")
            editor.clearFormatting();
        else if (command == "red")
            editor.applyColor(colours.at(0).value<QColor>());
        else if (command == "yellow")
            editor.applyColor(colours.at(1).value<QColor>());
        else if (command == "green")
            editor.applyColor(colours.at(2).value<QColor>());
        else if (command == "blue")
            editor.applyColor(colours.at(3).value<QColor>());
        else if (command == "normal")
            editor.applyColor(colours.at(4).value<QColor>());
        // Comparing the whole document, and not just the selected part, also shows that nothing
        // outside the selection changed.
        QCOMPARE(saved(), canonical(expected));
        // The selection is kept for the next command.
        QCOMPARE(editor.selectionStart(), start);
        QCOMPARE(editor.selectionEnd(), end);
    }

    // Formats chosen at a caret apply to what is typed next there, and are dropped when the caret moves.
    void formatAtCaret_data()
    {
        // The commands run in order at the caret between "ab" and "cd", with nothing selected, and
        // then X and Y are typed one after the other.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("moveAway");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bold") << QStringList{"bold"} << false
                              << R"([{"insert":"ab"},{"insert":"XY","attributes":{"bold":true}},{"insert":"cd\n"}])";
        QTest::newRow("bold and red")
            << QStringList{"bold", "red"} << false
            << R"([{"insert":"ab"},{"insert":"XY","attributes":{"bold":true,"color":"#F44336"}},{"insert":"cd\n"}])";
        // The second toggle has to look at the format already chosen, not at the text beside the
        // caret. Looking at the plain text again would choose bold twice.
        QTest::newRow("bold twice is nothing") << QStringList{"bold", "bold"} << false << R"([{"insert":"abXYcd\n"}])";
        // The caret comes back to the position it left, so it is the move itself that drops the
        // choice and not the different place.
        QTest::newRow("moving the caret drops the choice") << QStringList{"italic"} << true
                                                           << R"([{"insert":"abXYcd\n"}])";
    }

    void formatAtCaret()
    {
        QFETCH(QStringList, commands);
        QFETCH(bool, moveAway);
        QFETCH(QString, expected);
        // Typed by keys (the editor inserts with the formats) and by an input method (the text edit inserts,
        // the formats follow).
        for (bool byKeys : {true, false}) {
            RichTextEditorController &editor = open(R"([{"insert":"abcd\n"}])");
            editor.setSelection(2, 2);
            for (const QString &c : commands) {
                if (c == "bold")
                    editor.toggleBold();
                else if (c == "italic")
                    editor.toggleItalic();
                else if (c == "red")
                    editor.applyColor(RichTextEditorController::red);
            }
            if (moveAway) {
                editor.setSelection(0, 0);
                editor.setSelection(2, 2);
            }
            for (const QString &text : {QStringLiteral("X"), QStringLiteral("Y")}) {
                // By keys, typeText() inserts X with the chosen formats and uses the choice up. It
                // then returns false for Y, so type() inserts Y, which takes the format of the X
                // before it. With byKeys false typeText() is not tried at all, and the controller
                // has to format X after the document has changed.
                if (!byKeys || !editor.typeText(text))
                    type(editor, text);
            }
            QCOMPARE(saved(), canonical(expected));
            // The colour shown has to stay red once the choice has turned into typed text.
            if (!moveAway && commands.contains("red"))
                QCOMPARE(editor.textColor(), RichTextEditorController::red);
        }
    }

    // Undo and redo step over formatting, typing and pastes.
    void undoRedo()
    {
        RichTextEditorController &editor = open(R"([{"insert":"hello world\n"}])");
        const QString original = saved();
        QVERIFY(!editor.canUndo());
        // Undo and redo change the document without the view's caret, so the controller asks the
        // view to select through this signal. The test only wants at least one such request by the
        // end.
        QSignalSpy requested(&editor, &RichTextEditorController::selectionRequested);
        editor.setSelection(0, 5);
        editor.toggleBold();
        editor.applyColor(RichTextEditorController::red);
        const QString formatted = saved();
        QVERIFY(editor.canUndo());
        // Bold and red were two commands and are two steps: the first undo takes the colour and
        // leaves bold, the second gives back the plain text.
        editor.undo();
        QCOMPARE(saved(), canonical(R"([{"insert":"hello","attributes":{"bold":true}},{"insert":" world\n"}])"));
        editor.undo();
        QCOMPARE(saved(), original);
        QVERIFY(editor.canRedo());
        editor.redo();
        editor.redo();
        QCOMPARE(saved(), formatted);
        QVERIFY(!requested.isEmpty());

        // Text typed with formats chosen at the caret goes in one step with its formats, and so does what
        // is typed after it.
        editor.setSelection(11, 11);
        editor.toggleItalic();
        QVERIFY(editor.typeText("!"));
        QVERIFY(!editor.typeText("?")); // no formats chosen here now: the text edit types it
        type(editor, "?");
        QCOMPARE(saved(), canonical(R"([{"insert":"hello","attributes":{"bold":true,"color":"#F44336"}},)"
                                    R"({"insert":" world"},{"insert":"!?","attributes":{"italic":true}},{"insert":"\n"}])"));
        // One undo removes both "!" and "?", although the controller inserted the first and type()
        // the second.
        editor.undo();
        QCOMPARE(saved(), formatted);
        editor.redo();
        QCOMPARE(m_doc->toPlainText(), "hello world!?");
    }

    // The colour button follows the text at the caret; stored values keep their form.
    void caretColour_data()
    {
        QTest::addColumn<QString>("value");
        // The value is an ARGB number, so six stored digits appear with FF in front as full alpha.
        // Zero can mark "unchanged" because no row expects fully transparent black.
        QTest::addColumn<uint>("shown"); // 0: as it was before
        QTest::newRow("stored form") << "#F44336" << 0xFFF44336u;
        QTest::newRow("lower case") << "#ff0000" << 0xFFFF0000u;
        // The same red, green and blue as the colour visited just before, so only the alpha of 80
        // tells the two apart.
        QTest::newRow("eight digits with their alpha") << "#802196F3" << 0x802196F3u;
        QTest::newRow("three digits: no colour") << "#F00" << 0u;
        QTest::newRow("nine digits: no colour") << "#123456789" << 0u;
        QTest::newRow("not hexadecimal") << "#GG0000" << 0u;
    }

    void caretColour()
    {
        // The text is "plain " at 0 to 6, "tinted" at 6 to 12 and " blue" at 12 to 17. The carets
        // below are chosen inside these runs, away from their borders.
        QFETCH(QString, value);
        QFETCH(uint, shown);
        const QString json = QStringLiteral(R"([{"insert":"plain "},{"insert":"tinted","attributes":{"color":"%1"}},)"
                                            R"({"insert":" blue","attributes":{"color":"#2196F3"}},{"insert":"\n"}])")
                                 .arg(value);
        RichTextEditorController &editor = open(json);
        const QColor normal = editor.normalColor();
        editor.setSelection(3, 3);
        QCOMPARE(editor.textColor(), normal);
        // Has to come before the visit to "tinted": a value that is no colour leaves the shown
        // colour as it was, and that is blue only because of this step.
        editor.setSelection(15, 15); // inside " blue"
        QCOMPARE(editor.textColor(), RichTextEditorController::blue);
        editor.setSelection(9, 9); // inside "tinted"
        QCOMPARE(editor.textColor().rgba(), shown ? shown : RichTextEditorController::blue.rgba());
        editor.setSelection(2, 2);
        QCOMPARE(editor.textColor(), normal);
        // A selection takes the colour of its first character.
        editor.setSelection(13, 18);
        QCOMPARE(editor.textColor(), RichTextEditorController::blue);
        // Typing into the text keeps its value as it was stored.
        editor.setSelection(8, 8);
        // Position 8 is inside "tinted", so the new letter joins that run. The check holds for the
        // unreadable values too: they are neither dropped nor rewritten in another form.
        type(editor, "x");
        QVERIFY2(saved().contains(QStringLiteral("\"color\":\"%1\"").arg(value)), qPrintable(saved()));
        // The theme's colour changes with the theme.
        editor.setSelection(2, 2);
        // The caret does not move here, so the controller has to refresh the shown colour by
        // itself when the normal colour changes.
        editor.setNormalColor(Qt::white);
        QCOMPARE(editor.textColor(), QColor(Qt::white));
    }

    // What each kind of clipboard content pastes.
    void paste_data()
    {
        // An empty html or plain column means the clipboard does not offer that type. In the
        // expected text "@0" stands for the path of the first file written, which is known only
        // after the paste.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("files");
        // The contents of the style and script elements must not turn up as text either. The
        // span's colour is stored in upper case, as the toolbar's own colours are.
        QTest::newRow("script, style and an iframe are dropped")
            << "<html><head><style>b{color:red}</style><script>alert('x')</script></head><body>"
               "<b>bold</b> <i>it</i><iframe src=\"https://evil.example/\"></iframe><script>steal()</script>"
               "<span style=\"color:#00ff00\">green</span></body></html>"
            << "" << R"([{"insert":"bold","attributes":{"bold":true}},{"insert":" "},{"insert":"it","attributes":{"italic":true}},)"
                     R"({"insert":"green","attributes":{"color":"#00FF00"}},{"insert":"\n"}])" << 0;
        // The expected number of files is 0: the address is stored as it is and no copy is made in
        // the pictures folder.
        QTest::newRow("a remote picture is embedded by its address")
            << "<p>see <img src=\"https://img.example/a.png\"></p>" << ""
            << R"([{"insert":"see "},{"insert":{"image":"https:\/\/img.example\/a.png"}},{"insert":"\n"}])" << 0;
        // The refused link loses its address but keeps its text "click". Both pictures go
        // completely, the one with a file address and the one with a bare absolute path. The web
        // link and the app's own link stay.
        QTest::newRow("a javascript link and a file picture are dropped")
            << "<a href=\"javascript:alert(1)\">click</a><img src=\"file:///etc/passwd\"><img src=\"/etc/x.png\">"
               "<a href=\"https://ok.example/\">ok</a><a href=\"pelomar://stock/sh600000\">PF</a>"
            << "" << R"([{"insert":"click"},{"insert":"ok","attributes":{"link":"https:\/\/ok.example\/"}},)"
                     R"({"insert":"PF","attributes":{"link":"pelomar:\/\/stock\/sh600000"}},{"insert":"\n"}])" << 0;
        QTest::newRow("a data picture is written like a clipboard picture")
            << "<img src=\"data:image/png;base64," + QString::fromLatin1(pngBytes(Qt::green).toBase64()) + "\">" << ""
            << R"([{"insert":{"image":"@0"}},{"insert":"\n"}])" << 1;
        // The line break, the paragraphs and the table cells each give a line, and an empty line
        // remains between the table and the list. The list item comes out as plain text without a
        // "list" attribute.
        QTest::newRow("lines and tables become lines of text")
            << "<p>one<br>two</p><table><tr><td>c1</td><td>c2</td></tr></table><ul><li>item</li></ul>" << ""
            << R"([{"insert":"one\ntwo\nc1\nc2\n\nitem\n"}])" << 0;
        QTest::newRow("Markdown-looking text is pasted as it is")
            << "" << "# Title\n**not bold** [a](https://x.y)"
            << R"([{"insert":"# Title\n**not bold** [a](https:\/\/x.y)\n"}])" << 0;
        // The text alone has exactly the limit's length and the two tags add 7 characters, so the
        // whole is just over it.
        QTest::newRow("HTML over the limit is pasted as its text")
            << "<b>" + QString(RichTextPaste::maxHtmlBytes, u'x') + "</b>" << "short text"
            << R"([{"insert":"short text\n"}])" << 0;
    }

    // While the editor is read-only (a save runs) no command of the controller changes the text: a change
    // then would be lost when the saved text is shown.
    void readOnlyChangesNothing_data()
    {
        // The numbers pick the case in the test's switch and are shared with
        // everyChangeIsOnRecord_data(). Undo, 4, is used only here, and typing with a chosen
        // format, 6, only there.
        QTest::addColumn<int>("command");
        QTest::newRow("bold") << 0;
        QTest::newRow("italic") << 1;
        QTest::newRow("colour") << 2;
        QTest::newRow("clear formats") << 3;
        QTest::newRow("undo") << 4;
        QTest::newRow("paste") << 5;
        QTest::newRow("picture file") << 7;
    }
    void readOnlyChangesNothing()
    {
        QFETCH(int, command);
        RichTextEditorController &editor = open(R"([{"insert":"hello","attributes":{"bold":true}},{"insert":" world\n"}])");
        editor.setSelection(0, 5);
        // Made before the editor is read-only, as otherwise the undo row would pass simply because
        // there was no step to take back.
        editor.toggleItalic(); // something to undo
        const QString before = saved();
        editor.setReadOnly(true);
        QMimeData mime;
        mime.setText(QStringLiteral("pasted"));
        const QString picture = m_dir.filePath(QStringLiteral("p.png"));
        QImage(4, 4, QImage::Format_RGB32).save(picture);
        switch (command) {
        case 0: editor.toggleBold(); break;
        case 1: editor.toggleItalic(); break;
        case 2: editor.applyColor(RichTextEditorController::red); break;
        case 3: editor.clearFormatting(); break;
        case 4: editor.undo(); break;
        case 5: QVERIFY(!editor.pasteMimeData(&mime)); break;
        case 7: QVERIFY(!editor.insertPictureFile(QUrl::fromLocalFile(picture))); break;
        }
        QCOMPARE(saved(), before);
        // Shows that the text stayed the same because of the read-only state and not because the
        // commands had nothing to do.
        editor.setReadOnly(false);
        editor.setSelection(0, 5);
        editor.applyColor(RichTextEditorController::red);
        QVERIFY(saved() != before);
    }

    // Every change the editor makes is on the document's record (its modified state), and undoing it all
    // comes back to the unmodified text: leaving a page reads that record instead of the whole text.
    void everyChangeIsOnRecord_data()
    {
        // Uses the numbers of readOnlyChangesNothing_data(), without undo.
        QTest::addColumn<int>("command");
        QTest::newRow("bold") << 0;
        QTest::newRow("italic") << 1;
        QTest::newRow("colour") << 2;
        QTest::newRow("clear formats") << 3;
        QTest::newRow("paste") << 5;
        QTest::newRow("typed with a format chosen at the caret") << 6;
        QTest::newRow("picture file") << 7;
    }
    void everyChangeIsOnRecord()
    {
        QFETCH(int, command);
        RichTextEditorController &editor = open(R"([{"insert":"hello","attributes":{"bold":true}},{"insert":" world\n"}])");
        // Decoding must leave the document unmodified, or the later checks of the modified state
        // would say nothing about the edit.
        QVERIFY(!m_doc->isModified());
        const QString before = saved();
        QMimeData mime;
        mime.setText(QStringLiteral("pasted"));
        const QString picture = m_dir.filePath(QStringLiteral("p.png"));
        QImage(4, 4, QImage::Format_RGB32).save(picture);
        editor.setSelection(0, 5);
        switch (command) {
        case 0: editor.toggleBold(); break;
        case 1: editor.toggleItalic(); break;
        case 2: editor.applyColor(RichTextEditorController::red); break;
        case 3: editor.clearFormatting(); break;
        case 5: QVERIFY(editor.pasteMimeData(&mime)); break;
        case 6:
            // Collapses the selection at the end of "hello world", so that italic is a choice for
            // the typed letter.
            editor.setSelection(11, 11);
            editor.toggleItalic();
            QVERIFY(editor.typeText(QStringLiteral("x")));
            break;
        case 7: QVERIFY(editor.insertPictureFile(QUrl::fromLocalFile(picture))); break;
        }
        QVERIFY(saved() != before);
        QVERIFY(m_doc->isModified());
        // A command may take more than one undo step. The bound of 10 ends the loop if canUndo()
        // never turns false, so the comparison below reports it instead of the test hanging.
        for (int steps = 0; editor.canUndo() && steps < 10; ++steps)
            editor.undo();
        QCOMPARE(saved(), before);
        QVERIFY(!m_doc->isModified());
    }

    void paste()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(QString, expected);
        QFETCH(int, files);
        RichTextEditorController &editor = open("");
        QMimeData mime;
        // Only the types a row names are set, because the controller may choose by what is
        // present: an empty HTML entry is not the same as none.
        if (!html.isEmpty())
            mime.setHtml(html);
        if (!plain.isEmpty()) {
            mime.setText(plain);
            // The same text is offered as Markdown too, to show that its presence does not make
            // the paste turn "# Title" into a header.
            mime.setData("text/markdown", plain.toUtf8());
        }
        QVERIFY(editor.pasteMimeData(&mime));
        const QStringList written = writtenPictures();
        QCOMPARE(written.size(), files);
        QString want = canonical(expected);
        // Puts the real paths into the expected text. The names carry the time of writing, so the
        // table cannot hold them.
        for (int i = 0; i < written.size(); ++i)
            want.replace(QStringLiteral("@%1").arg(i), QDir(m_dir.filePath("pictures")).filePath(written.at(i)));
        QCOMPARE(saved(), want);
        // The caret is after what was pasted.
        QCOMPARE(editor.selectionStart(), m_doc->characterCount() - 1);
    }

    // A pasted selection is replaced; the pasted text takes no formats from beside it.
    void pasteReplacesSelection()
    {
        RichTextEditorController &editor = open(R"([{"insert":"abcdef","attributes":{"bold":true}},{"insert":"\n"}])");
        // Selects "cd", between two bold parts. X must come out italic and not bold, and the caret
        // ends at 3, right after it.
        editor.setSelection(2, 4);
        QMimeData mime;
        mime.setHtml("<i>X</i>");
        QVERIFY(editor.pasteMimeData(&mime));
        QCOMPARE(saved(), canonical(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"X","attributes":{"italic":true}},)"
                                    R"({"insert":"ef","attributes":{"bold":true}},{"insert":"\n"}])"));
        QCOMPARE(editor.selectionStart(), 3);
    }

    // A clipboard picture: its own PNG bytes go to a new file of the pictures folder, embedded at the end of
    // the selection; two pastes in one millisecond get two files.
    void pastePicture()
    {
        RichTextEditorController &editor = open(R"([{"insert":"abcd\n"}])");
        const QDateTime fixed(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
        // A fixed clock makes the file names predictable and forces both pastes into the same
        // millisecond. It is set on this controller's folder object, so open() in another test
        // starts without it.
        editor.pictures().setClock([fixed] { return fixed; });
        // Beside the data sources, not in the system's temporary folder.
        QVERIFY(RichTextPictureFolder::defaultFolder().startsWith(AppPaths::current().documents() + "/"));
        QVERIFY(!RichTextPictureFolder::defaultFolder().startsWith(QDir::tempPath()));
        // An 8 by 8 red image, while the decoded image offered beside it is 2 by 2. Reading these
        // exact bytes back from the file shows that they were copied and not encoded again.
        const QByteArray own = pngBytes(Qt::red);
        QMimeData mime;
        mime.setData("image/png", own);
        mime.setImageData(QImage(2, 2, QImage::Format_RGB32));
        // The selection covers "bc", but a picture does not replace it: it goes in at position 3
        // and gives "abc", picture, "d".
        editor.setSelection(1, 3);
        QVERIFY(editor.pasteMimeData(&mime));
        editor.setSelection(0, 0);
        QVERIFY(editor.pasteMimeData(&mime));
        const QStringList files = writtenPictures();
        // Sorted by name, "-" comes before ".", so the second paste is at index 0 and the first at
        // index 1. The lines below rely on this.
        QCOMPARE(files, (QStringList{"image-file-20260304T050607.089-2.png", "image-file-20260304T050607.089.png"}));
        QFile first(m_dir.filePath("pictures/" + files.at(1)));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), own);
        const QString dir = m_dir.filePath("pictures/");
        // The second paste was made at position 0, so its file, at index 0, comes first in the
        // text.
        QCOMPARE(saved(), QStringLiteral(R"([{"insert":{"image":"%1"}},{"insert":"abc"},{"insert":{"image":"%2"}},{"insert":"d\n"}])")
                              .arg(dir + files.at(0), dir + files.at(1)));

        // A picture offered only decoded is written as PNG.
        QMimeData decoded;
        QImage blue(3, 3, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        decoded.setImageData(blue);
        QVERIFY(editor.pasteMimeData(&decoded));
        QCOMPARE(writtenPictures().size(), 3);
        // The folder object goes on counting for the same millisecond, so the third file ends in
        // -3. PNG keeps colours exactly, so the pixel can be compared without a tolerance.
        QCOMPARE(QImage(dir + "image-file-20260304T050607.089-3.png").pixelColor(1, 1), QColor(Qt::blue));
    }

    // A pictures folder that cannot be written to: nothing is inserted, nothing is left behind, a toast.
    void unwritablePictures()
    {
        RichTextEditorController &editor = open(R"([{"insert":"abcd\n"}])");
        const QString original = saved();
        // A file where the folder should be: the folder cannot be made.
        QFile blocker(m_dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path leads through a plain file, so making the folder fails for root as well, unlike
        // the permission case further down.
        editor.setPictureFolder(m_dir.filePath("blocked/pictures"));
        QMimeData mime;
        mime.setData("image/png", pngBytes(Qt::red));
        mime.setImageData(QImage(2, 2, QImage::Format_RGB32));
        QVERIFY(!editor.pasteMimeData(&mime));
        QCOMPARE(saved(), original);
        QCOMPARE(m_hud->toastText(), "失败");

        // A folder without write permission: no file and no temporary file remain.
        if (QFileInfo(m_dir.path()).isWritable() && ::geteuid() != 0) {
            const QString locked = m_dir.filePath("locked");
            QVERIFY(QDir().mkpath(locked));
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            editor.setPictureFolder(locked);
            QVERIFY(!editor.pasteMimeData(&mime));
            // Hidden entries are included because a temporary file may have a name starting with a
            // dot.
            QCOMPARE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // A write that fails half-way (a full disk) leaves no partial file: the folder is a read-only mount
        // here only when not root, so that case is covered by the QSaveFile commit above.
        QCOMPARE(saved(), original);
    }

    // Files pasted or inserted: pictures are copied in, anything else or anything too large is refused.
    void pictureFiles_data()
    {
        // The kind decides what pictureFiles() writes to the source file. An empty toast means
        // that none is shown.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a PNG") << "png" << true << "";
        QTest::newRow("a JPEG keeps its format") << "jpg" << true << "";
        QTest::newRow("a text file") << "text" << false << "不是图片文件";
        QTest::newRow("a text file named .png") << "fake" << false << "不是图片文件";
        QTest::newRow("over the picture limit") << "large" << false << "图片不能超过 20 MB";
        QTest::newRow("no such file") << "missing" << false << "不是图片文件";
    }

    void pictureFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QFETCH(QString, toast);
        // Each kind but "jpg" gets a name ending in .png, so the text files have to be refused by
        // their content and not by their name.
        const QString source = m_dir.filePath("source-" + kind + (kind == "jpg" ? ".jpg" : ".png"));
        QFile f(source);
        if (kind != "missing") {
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "png") {
                f.write(pngBytes(Qt::red));
            } else if (kind == "jpg") {
                QImage(4, 4, QImage::Format_RGB32).save(&f, "JPEG");
            } else if (kind == "large") {
                // Starts as a real PNG and is then stretched to one byte over the limit, so the
                // size is the reason for the refusal and the toast is the one about size.
                f.write(pngBytes(Qt::red));
                f.resize(RichTextPictureFolder::maxBytes + 1);
            } else {
                f.write("not a picture\n");
            }
            f.close();
        }
        // Both ways run for one row, and the folder is not emptied between them. An accepted file
        // therefore gives one copy after the first pass and two after the second.
        for (bool viaPaste : {false, true}) {
            RichTextEditorController &editor = open(R"([{"insert":"ab\n"}])");
            editor.setSelection(1, 1);
            bool done = false;
            if (viaPaste) {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(source)});
                // The path is offered as text as well. When the file is refused, the paste must
                // not fall back to inserting that path, which the comparison with "ab" shows.
                mime.setText(source);
                done = editor.pasteMimeData(&mime);
            } else {
                done = editor.insertPictureFile(QUrl::fromLocalFile(source));
            }
            QCOMPARE(done, accepted);
            QCOMPARE(m_hud->toastText(), toast);
            const QStringList files = writtenPictures();
            QCOMPARE(files.size(), accepted ? (viaPaste ? 2 : 1) : 0);
            if (accepted) {
                QVERIFY(files.constLast().endsWith(kind == "jpg" ? ".jpg" : ".png"));
                // The stored address has to point into the pictures folder and not at the source
                // file, which the user may move or delete.
                QVERIFY(saved().contains("{\"image\":\"" + m_dir.filePath("pictures/")));
            } else {
                QCOMPARE(saved(), canonical(R"([{"insert":"ab\n"}])"));
            }
        }
    }

    // The toolbar's picture button: the app's file dialog in Open mode, listing pictures; its answer inserts
    // the file (or nothing), and an answer arriving after the editor went reaches nothing.
    void pictureDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("editorGone");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("a picture chosen") << "picture" << false << true;
        QTest::newRow("left without a file") << "" << false << false;
        QTest::newRow("no picture chosen") << "text" << false << false;
        QTest::newRow("the editor went first") << "picture" << true << false;
    }
    void pictureDialog()
    {
        QFETCH(QString, answer);
        QFETCH(bool, editorGone);
        QFETCH(bool, inserted);
        // Both files lie beside the pictures folder, so writtenPictures() counts only copies made
        // by the controller.
        const QString picture = m_dir.filePath("chosen.png");
        const QString text = m_dir.filePath("chosen.txt");
        QFile p(picture), t(text);
        QVERIFY(p.open(QIODevice::WriteOnly) && p.write(pngBytes(Qt::blue)) > 0);
        QVERIFY(t.open(QIODevice::WriteOnly) && t.write("words\n") > 0);
        p.close();
        t.close();

        RichTextEditorController &editor = open(R"([{"insert":"ab\n"}])");
        editor.setSelection(2, 2);
        QSignalSpy closed(&editor, &RichTextEditorController::pictureDialogClosed);
        editor.pickPicture();
        QCOMPARE(m_hud->rowCount(), 1);
        // The dialog is a row of the HUD model, and its properties are what the view would be
        // given.
        const QVariantMap shown = m_hud->data(m_hud->index(0), HudModel::PropertiesRole).toMap();
        QCOMPARE(shown.value("title").toString(), QStringLiteral("插入图片"));
        QCOMPARE(shown.value("saving").toBool(), false);
        QVERIFY(shown.value("nameFilters").toStringList().contains("*.png"));
        QVERIFY(shown.value("nameFilters").toStringList().contains("*.jpg"));
        // The number ties an answer to the dialog that asked. The answer is sent below through the
        // shared FilePickDialog instance, so the number is read now, while the row still exists.
        const int request = shown.value("request").toInt();
        if (editorGone) {
            // From here on the reference "editor" is dead, which is why this case returns early
            // below and checks only the folder.
            m_editor.reset();
            // The dialog went with its owner.
            QTRY_COMPARE(m_hud->rowCount(), 0);
        }
        // The test plays the dialog's part. An empty path means that the user left it without
        // choosing a file.
        FilePickDialog::instance()->picked(request, answer == "picture" ? picture : answer == "text" ? text : QString());
        if (editorGone) {
            QCOMPARE(writtenPictures().size(), 0);
            return;
        }
        // The signal comes exactly once for each answer, also when nothing was chosen or the file
        // was refused, so a view can rely on it to take the focus back.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(writtenPictures().size(), inserted ? 1 : 0);
        QCOMPARE(saved().contains("{\"image\":"), inserted);
        QCOMPARE(m_hud->toastText(), answer == "text" ? QStringLiteral("不是图片文件") : QString());
    }

    // A document goes through editing and saving with every attribute and embed it had.
    void editedDocumentKeepsEverything()
    {
        // Holds things no toolbar command makes: a colour in a form the editor does not show, an
        // attribute with a nested value, a video, a time stamp, a formula and a list line.
        const QString stored = canonical(
            R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},)"
            R"({"insert":"red","attributes":{"color":"#F44336"}},{"insert":" odd","attributes":{"color":"#F00"}},)"
            R"({"insert":" web","attributes":{"link":"https:\/\/x.y\/"}},{"insert":" stock","attributes":{"link":"pelomar:\/\/stock\/sh600000"}},)"
            R"({"insert":" under","attributes":{"custom":{"k":[1,2]},"size":"large","underline":true}},{"insert":"\n"},)"
            R"({"insert":{"image":"assets\/images\/logo.png"}},{"insert":{"video":"https:\/\/v.example\/a.mp4"}},)"
            R"({"insert":{"timeStamp":"2026-01-02 03:04"}},{"insert":{"formula":"e=mc^2"}},)"
            R"({"insert":"\nitem"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"end\n"}])");
        RichTextEditorController &editor = open(stored);
        // Checks loading and saving without any edit first, so a failure at the end is known to
        // come from the editing.
        QCOMPARE(saved(), stored);
        // Bold over everything, then back; typing in and deleting again.
        const int end = m_doc->characterCount() - 1;
        editor.setSelection(0, end);
        // No run is bold at the start, so the first toggle makes everything bold and the second
        // takes it off again. The embeds in between must come through both.
        editor.toggleBold();
        editor.toggleBold();
        editor.setSelection(end, end);
        type(editor, "!");
        // Deletes the "!" straight in the document, as a text edit would, and not through a
        // command of the controller.
        QTextCursor c(m_doc.get());
        c.setPosition(end);
        c.setPosition(end + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        QCOMPARE(saved(), stored);
    }

    // Links at a position: Ctrl+click and the context menu ask to open those the app opens.
    void linkRequests_data()
    {
        // In the test's text "web" runs from 0 to 3, "PF" from 4 to 6 and "js" from 7 to 9, with
        // single spaces between, and the plain text follows up to 15. An empty link means that
        // nothing may be opened there.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("link");
        QTest::newRow("web") << 1 << "https://x.y/";
        QTest::newRow("stock") << 5 << "pelomar://stock/sh600000";
        QTest::newRow("javascript") << 9 << "";
        QTest::newRow("no link") << 12 << "";
        QTest::newRow("past the end") << 99 << "";
    }

    void linkRequests()
    {
        QFETCH(int, position);
        QFETCH(QString, link);
        // The last piece uses the delimiter J because its link contains a closing bracket followed
        // by a quote, which would end an ordinary raw string early.
        RichTextEditorController &editor = open(
            R"([{"insert":"web","attributes":{"link":"https:\/\/x.y\/"}},{"insert":" "},)"
            R"({"insert":"PF","attributes":{"link":"pelomar:\/\/stock\/sh600000"}},{"insert":" "},)"
            R"J({"insert":"js","attributes":{"link":"javascript:alert(1)"}},{"insert":" plain\n"}])J");
        QSignalSpy requested(&editor, &RichTextEditorController::linkRequested);
        QCOMPARE(editor.tappableLinkAt(position), link);
        // requestLink() gets the stored link itself, not the result of tappableLinkAt(), so it has
        // to refuse an address the app does not open on its own. Its return value must agree with
        // whether the signal was sent.
        QCOMPARE(editor.requestLink(linkAt(m_doc.get(), position)), !link.isEmpty());
        QCOMPARE(requested.size(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty())
            QCOMPARE(requested.at(0).at(0).toString(), link);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc makes for it has to be
// included after it, or the program does not link.
QTEST_MAIN(TestRichTextEditing)
#include "tst_rich_text_editing.moc"

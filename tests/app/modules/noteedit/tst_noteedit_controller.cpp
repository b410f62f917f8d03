// The note editor on a fixture file, with a real editor document: the title rule, the leave check, saving
// (stock links, one save at a time, awaited writes, the held row after a save, a new note's side records),
// an unreadable stored text, the bottom bar's flags and the asset dialog.
#include "app/modules/noteedit/controllers/noteedit_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/note_item_ext.h"
#include "common/langs/langs.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"
#include "common/database/database_connection.h"
#include "support/app_database_internals.h"
#include "support/document_edits.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/yd_hud.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {

const char *const kStocks[] = {
    "INSERT INTO stock_items (id, market_type, name, code, op_delete, update_at) VALUES (1, 'sh', '浦发银行', "
    "'sh600000', 0, 3000), (2, 'sz', '万科A', 'sz000002', 1, 2000)",
};

// Fixture texts write "/" as "\/" inside addresses (two slashes would end the line for moc).
QString canonical(const char *json)
{
    return QString::fromUtf8(json).replace(QLatin1String("\\/"), QLatin1String("/"));
}

QString text(const char16_t *key)
{
    return Langs::text(key);
}

} // namespace

class TestNoteeditController : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_f;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_edit;
    RichTextDocumentController *m_doc = nullptr;

    std::shared_ptr<AppDatabase> db() const { return m_f->db(); }
    void exec(const QString &sql) { QVERIFY2(m_f->exec(sql), qPrintable(sql)); }
    QString toast() const { return m_f->hud().toastVisible() ? m_f->hud().toastText() : QString(); }

    // A TextEdit as the page has it, with the document controller the page hands to its controller.
    RichTextDocumentController *makeDocument()
    {
        QQmlComponent c(&m_engine);
        c.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }", QUrl());
        m_edit.reset(c.create());
        if (!m_edit)
            qFatal("%s", qPrintable(c.errorString()));
        auto *doc = new RichTextDocumentController(m_edit.get());
        doc->setTextDocument(m_edit->property("textDocument").value<QQuickTextDocument *>());
        return doc;
    }
    // Opens the page for a stored note (by id) or a new one, with its editor; with settle, once its asset
    // list is read.
    NoteeditController *open(qint64 noteId = 0, bool settle = true)
    {
        QVariant argument;
        if (noteId) {
            const std::optional<NoteItem> note = db()->getNoteItem(noteId).result();
            if (!note)
                return nullptr;
            argument = QVariant::fromValue(*note);
        }
        m_f->navigator().offAllNamed(QStringLiteral("/tabs"));
        m_f->navigator().toNamed(QStringLiteral("/noteedit"), argument);
        auto *c = qobject_cast<NoteeditController *>(m_f->navigator().currentController());
        if (!c)
            return nullptr;
        m_doc = makeDocument();
        c->setDocument(m_doc);
        if (settle)
            waitForFuture(c->refreshAssets());
        return c;
    }
    bool onPage() const { return m_f->navigator().currentRoute() == QLatin1String("/noteedit"); }
    QList<int> dialogs() const { return m_f->hud().dialogIds(); }
    // Everything selected and `plain` typed over it, as the user does.
    void typeBody(const QString &plain) { QVERIFY(DocumentEdits::apply(m_doc->document(), "replace:" + plain)); }
    // The pool's threads wait until release() (or the end of the scope), so a save's text is not worked
    // out (nor a large text read) meanwhile. The gate is shared with the tasks: one that starts only after
    // the test returned still finds it.
    struct PoolHold
    {
        std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
        int held = QThreadPool::globalInstance()->maxThreadCount();
        PoolHold()
        {
            for (int i = 0; i < held; ++i)
                QThreadPool::globalInstance()->start([gate = gate] { gate->acquire(); });
        }
        PoolHold(const PoolHold &) = delete;
        PoolHold &operator=(const PoolHold &) = delete;
        ~PoolHold() { release(); }
        void release()
        {
            if (gate)
                gate->release(held);
            gate.reset();
        }
    };
    // One value read on the data source: a number or a text as text, NULL as "NULL".
    QString value(const QString &sql) const
    {
        return AppDatabaseInternals::run<QString>(*db(), [sql](DatabaseConnection &c) {
                   const SqlValue v = c.scalar(sql);
                   return v.isNull() ? QStringLiteral("NULL") : v.isInteger() ? QString::number(v.toInteger()) : v.toText();
               })
            .result();
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StockListFixture>(QStringList(std::begin(kStocks), std::end(kStocks)));
        QVERIFY(m_f->isReady());
        exec("INSERT INTO note_items (id, created_at, update_at, title, content, op_top, op_collect, op_delete) "
             "VALUES (1, 100, 1000, 'Plan', '[{\"insert\":\"buy more\\n\"}]', 0, 0, 0), "
             "(2, 100, 1000, '', NULL, 0, 0, 0), "
             "(3, 100, 1000, 'Broken', '{\"insert\": oops', 0, 0, 0), "
             "(4, 100, 1000, 'Binned', '[{\"insert\":\"old\\n\"}]', 0, 1, 1)");
    }
    void cleanup()
    {
        Langs::setCurrent(AppLang::Zh);
        m_edit.reset();
        m_f.reset();
    }

    // ---- rules ----

    void titleRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QVariant>("expected"); // a text, or nothing when saving stops

        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
        QTest::newRow("typed title, trimmed") << " Plan " << "body\n" << QVariant("Plan");
        QTest::newRow("empty title takes the body") << "" << "abc\n" << QVariant("abc");
        QTest::newRow("long body cut at 18 and trimmed") << "" << " 123456789012345678901234567890\n"
                                                        << QVariant("12345678901234567");
        QTest::newRow("body of exactly 18 kept") << "" << "12345678901234567\n" << QVariant("12345678901234567");
        QTest::newRow("spaces only give an empty title") << "   " << "abc\n" << QVariant("");
        QTest::newRow("pair across the cut: cut at 17") << "" << QString("1234567890123456") + "x" + pair + "tail\n"
                                                        << QVariant("1234567890123456x");
        QTest::newRow("pair before the cut stays whole") << "" << QString("123456789012345") + pair + "tail\n"
                                                         << QVariant(QString("123456789012345") + pair + "t");
        QTest::newRow("line breaks inside the first 18") << "" << "ab\ncd\nefghijklmnopqrstu\n"
                                                         << QVariant("ab\ncd\nefghijklmnop");
        QTest::newRow("body starting with a picture") << "" << QString(QChar(0xFFFC)) + "pic\n"
                                                      << QVariant(QString(QChar(0xFFFC)) + "pic");
        QTest::newRow("empty title and body") << "" << "\n" << QVariant();
        QTest::newRow("body of spaces and breaks") << "" << "  \n \n\n" << QVariant();
    }
    void titleRule()
    {
        QFETCH(QString, title);
        QFETCH(QString, plain);
        QFETCH(QVariant, expected);
        const std::optional<QString> got = NoteeditController::titleFor(title, plain);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected.toString());
    }

    void profitTexts_data()
    {
        QTest::addColumn<QString>("buy");
        QTest::addColumn<QString>("sell");
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("tone");

        QTest::newRow("gain") << "10" << "12.5" << "2.50" << "+25.0%" << 1;
        QTest::newRow("loss") << "10" << "8" << "-2.00" << "-20.0%" << -1;
        QTest::newRow("even") << "10" << "10" << "0.00" << "0.0%" << -1;
        QTest::newRow("empty") << "" << "" << "-" << "-" << 0;
        QTest::newRow("blank buy") << "  " << "12" << "-" << "-" << 0;
        QTest::newRow("zero buy") << "0" << "12" << "-" << "-" << 0;
        QTest::newRow("buy not a number") << "abc" << "12" << "-" << "-" << 0;
        QTest::newRow("negative buy") << "-10" << "5" << "15.00" << "-150.0%" << 1;
        QTest::newRow("many decimals") << "0.1" << "0.3" << "0.20" << "+200.0%" << 1;
        QTest::newRow("blanks around") << "3" << " 3.006 " << "0.01" << "+0.2%" << 1;
    }
    void profitTexts()
    {
        QFETCH(QString, buy);
        QFETCH(QString, sell);
        QFETCH(QString, profit);
        QFETCH(QString, rate);
        QFETCH(int, tone);
        QCOMPARE(NoteeditController::profitTexts(buy, sell), (NoteeditController::ProfitTexts{profit, rate, tone}));
    }

    // ---- the leave check ----

    // What the page holds against the stored note: the title as typed, the text as edited (see
    // DocumentEdits). The text is compared by the editor's own record of its changes, so a change of
    // formats asks, a change undone does not, and a text typed over by hand asks even when it ends the same.
    void leaveCheck_data()
    {
        QTest::addColumn<qint64>("noteId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("leaves");

        QTest::newRow("new, nothing typed") << qint64(0) << "" << "" << true;
        QTest::newRow("new, body of blanks") << qint64(0) << "" << "type: \n\n " << true;
        QTest::newRow("new, a title") << qint64(0) << "T" << "" << false;
        QTest::newRow("new, a body") << qint64(0) << "" << "type:x" << false;
        QTest::newRow("new, typed and undone") << qint64(0) << "" << "undone:x" << true;
        QTest::newRow("new, pasted") << qint64(0) << "" << "paste:pasted words" << false;
        QTest::newRow("stored, unchanged") << qint64(1) << "Plan" << "" << true;
        QTest::newRow("stored, title changed") << qint64(1) << "Plan!" << "" << false;
        QTest::newRow("stored, title with a space") << qint64(1) << "Plan " << "" << false;
        QTest::newRow("stored, body changed") << qint64(1) << "Plan" << "replace:buy less" << false;
        QTest::newRow("stored, typed and undone") << qint64(1) << "Plan" << "undone:x" << true;
        QTest::newRow("stored, pasted") << qint64(1) << "Plan" << "paste:more" << false;
        QTest::newRow("stored, formats only") << qint64(1) << "Plan" << "bold" << false;
        QTest::newRow("stored, typed and deleted by hand") << qint64(1) << "Plan" << "deleted:x" << false;
        QTest::newRow("stored without content, untouched") << qint64(2) << "" << "" << true;
        QTest::newRow("stored without content, title typed") << qint64(2) << "T" << "" << false;
        QTest::newRow("stored without content, typed") << qint64(2) << "" << "type:x" << false;
        QTest::newRow("stored with an empty text, untouched") << qint64(5) << "Empty" << "" << true;
        QTest::newRow("stored with an empty text, typed") << qint64(5) << "Empty" << "type:x" << false;
        QTest::newRow("stored with an empty text, title changed") << qint64(5) << "Empty!" << "" << false;
        QTest::newRow("stored, unreadable, untouched") << qint64(3) << "Broken" << "" << true;
        QTest::newRow("stored, unreadable, typed") << qint64(3) << "Broken" << "type:new" << false;
        // The empty editor stands for the stored text it could not show.
        QTest::newRow("stored, unreadable, typed and deleted") << qint64(3) << "Broken" << "deleted:new" << true;
    }
    void leaveCheck()
    {
        QFETCH(qint64, noteId);
        QFETCH(QString, title);
        QFETCH(QString, edit);
        QFETCH(bool, leaves);
        exec("INSERT INTO note_items (id, created_at, update_at, title, content, op_top, op_collect, op_delete) "
             "VALUES (5, 100, 1000, 'Empty', '', 0, 0, 0)");
        NoteeditController *c = open(noteId);
        QVERIFY(c);
        c->setTitleText(title);
        QVERIFY(DocumentEdits::apply(m_doc->document(), edit));
        const int before = dialogs().size();
        QCOMPARE(c->handlePop(), leaves);
        QCOMPARE(c->hasUnsavedChanges(), !leaves);
        QCOMPARE(dialogs().size(), before + (leaves ? 0 : 1));
        if (!leaves) {
            // A second back while the question shows asks nothing more.
            QVERIFY(!c->handlePop());
            QCOMPARE(dialogs().size(), before + 1);
        }
    }

    // Save, then back without a further change: no question, unless the typed title was trimmed.
    void leaveAfterSave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("plain title") << "Plan B" << true;
        QTest::newRow("trailing space") << "Plan B " << false;
    }
    void leaveAfterSave()
    {
        QFETCH(QString, title);
        QFETCH(bool, leaves);
        NoteeditController *c = open(1);
        QVERIFY(c);
        c->setTitleText(title);
        QVERIFY(waitForFuture(c->saveOnly()));
        QCOMPARE(c->handlePop(), leaves);
    }

    void leaveDialogChoices()
    {
        NoteeditController *c = open(1);
        QVERIFY(c);
        c->setTitleText("Changed");
        QVERIFY(!c->handlePop());
        // "bu baochun": the page goes, the stored note stays as it was.
        m_f->hud().pressButton(dialogs().last(), 0);
        QVERIFY(!onPage());
        QCOMPARE(db()->getNoteItem(1).result()->title, QString("Plan"));

        c = open(1);
        c->setTitleText("Changed");
        QVERIFY(!c->handlePop());
        m_f->hud().pressButton(dialogs().last(), 1); // "baochun"
        QTRY_VERIFY(!onPage());
        QCOMPARE(db()->getNoteItem(1).result()->title, QString("Changed"));
    }

    // ---- saving ----

    void newNoteWithStockLinks()
    {
        NoteeditController *c = open();
        QVERIFY(c);
        QVERIFY(!c->hasSaved());
        m_doc->load(canonical(R"([{"insert":"see "},{"insert":"bold","attributes":{"bold":true}},)"
                              R"({"insert":" 600000 and 万科A, not 6000001\n"}])"));
        c->setTitleText("Watch");
        QFuture<bool> saved = c->saveOnly();
        QVERIFY(waitForFuture(saved));
        QVERIFY(saved.result());
        QVERIFY(c->hasSaved());
        QCOMPARE(toast(), text(u"baochun") + text(u"success"));
        QVERIFY(onPage());

        const qint64 id = c->noteId();
        const std::optional<NoteItem> stored = db()->getNoteItem(id).result();
        QVERIFY(stored);
        QCOMPARE(stored->title, QString("Watch"));
        // Both stocks, the one in the recycle bin too, are linked; the bold word stays bold.
        QCOMPARE(RichText::parse(*stored->content),
                 RichText::parse(canonical(R"([{"insert":"see "},{"attributes":{"bold":true},"insert":"bold"},{"insert":" "},)"
                           R"({"attributes":{"link":"pelomar:\/\/stock\/sh600000"},"insert":"600000"},{"insert":" and "},)"
                           R"({"attributes":{"link":"pelomar:\/\/stock\/sz000002"},"insert":"万科A"},)"
                           R"({"insert":", not 6000001\n"}])")));
        // The editor shows what was stored, and the held row is the stored one.
        QCOMPARE(m_doc->toJson(), *stored->content);
        QCOMPARE(*c->note(), *stored);
        // The page leaves the editing state once the focus has gone.
        QSignalSpy cleared(c, &NoteeditController::focusClearRequested);
        QTRY_VERIFY(!c->editing());
        QVERIFY(cleared.count() >= 1);
        c->setEditorFocused(true);
        QVERIFY(c->editing());
    }

    void blankNoteStoresNothing()
    {
        NoteeditController *c = open();
        QVERIFY(c);
        typeBody("  \n ");
        QFuture<bool> saved = c->complete();
        QVERIFY(waitForFuture(saved));
        QVERIFY(!saved.result());
        QCOMPARE(toast(), text(u"shuruneirongtishi"));
        QVERIFY(onPage());
        QCOMPARE(value("SELECT count(*) FROM note_items"), QString("4"));
    }

    // A second Save while a save runs writes nothing more.
    void oneSaveAtATime()
    {
        NoteeditController *c = open();
        QVERIFY(c);
        typeBody("first words");
        PoolHold held;
        QFuture<bool> first = c->saveOnly();
        QVERIFY(c->saving());
        QFuture<bool> second = c->saveOnly();
        QVERIFY(second.isFinished() && !second.result());
        held.release();
        QVERIFY(waitForFuture(first));
        QVERIFY(first.result());
        QCOMPARE(value("SELECT count(*) FROM note_items"), QString("5"));
        QVERIFY(onPage());
    }

    // Done while a Save runs waits for it: once it has stored the note the page is left as Done leaves it
    // (one write, what was pressed stored); a Save that fails or stops keeps the page and its text.
    void doneWhileSaving_data()
    {
        QTest::addColumn<qint64>("noteId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // a trigger that makes the write fail, or none
        QTest::addColumn<QString>("titleMeanwhile"); // put into the title while the save runs, or none
        QTest::addColumn<QString>("back"); // back pressed during the wait too: "before" or "after" Done, or none
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("toast");

        const QString saved = Langs::joined({text(u"baochun"), text(u"success")});
        QTest::newRow("new note") << qint64(0) << "first words" << "" << "" << "" << true << "Watch" << saved;
        QTest::newRow("stored note") << qint64(1) << "rewritten" << "" << "" << "" << true << "Watch" << saved;
        QTest::newRow("new note, the insert refused")
            << qint64(0) << "first words" << "BEFORE INSERT" << "" << "" << false << "" << text(u"fails");
        QTest::newRow("stored note, the update refused")
            << qint64(1) << "rewritten" << "BEFORE UPDATE" << "" << "" << false << "Plan" << text(u"fails");
        QTest::newRow("blank new note") << qint64(0) << "  " << "" << "" << "" << false << "" << text(u"shuruneirongtishi");
        QTest::newRow("title changed during the save, stored before leaving")
            << qint64(1) << "rewritten" << "" << "Later" << "" << true << "Later" << saved;
        // Done leaves after the save, whichever was pressed first; back adds no question.
        QTest::newRow("title changed during the save, back before Done")
            << qint64(1) << "rewritten" << "" << "Later" << "before" << true << "Later" << saved;
        QTest::newRow("title changed during the save, back after Done")
            << qint64(1) << "rewritten" << "" << "Later" << "after" << true << "Later" << saved;
        QTest::newRow("stored note, the update refused, back after Done")
            << qint64(1) << "rewritten" << "BEFORE UPDATE" << "" << "after" << false << "Plan" << text(u"fails");
    }
    void doneWhileSaving()
    {
        QFETCH(qint64, noteId);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, titleMeanwhile);
        QFETCH(QString, back);
        QFETCH(bool, leaves);
        QFETCH(QString, storedTitle);
        QFETCH(QString, toast);
        NoteeditController *c = open(noteId);
        QVERIFY(c);
        c->setTitleText(typed.trimmed().isEmpty() ? QString() : QStringLiteral("Watch"));
        typeBody(typed);
        if (!refusal.isEmpty())
            exec("CREATE TRIGGER refuse " + refusal + " ON note_items BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const int count = value("SELECT count(*) FROM note_items").toInt();

        PoolHold held;
        QFuture<bool> save = c->saveOnly();
        QVERIFY(c->saving());
        if (back == QLatin1String("before"))
            QVERIFY(!c->handlePop());
        QFuture<bool> done = c->complete();
        QVERIFY(!done.isFinished());
        QFuture<bool> again = c->complete(); // pressed twice: the same wait
        if (back == QLatin1String("after"))
            QVERIFY(!c->handlePop());
        if (!titleMeanwhile.isEmpty())
            c->setTitleText(titleMeanwhile);
        held.release();
        QVERIFY(waitForFuture(done));
        QCOMPARE(done.result(), leaves);
        QVERIFY(waitForFuture(again));
        QCOMPARE(again.result(), leaves);
        QVERIFY(save.isFinished());
        QCOMPARE(onPage(), !leaves);
        QCOMPARE(this->toast(), toast);
        QVERIFY(dialogs().isEmpty());
        const int added = noteId == 0 && refusal.isEmpty() && leaves ? 1 : 0;
        QCOMPARE(value("SELECT count(*) FROM note_items"), QString::number(count + added));
        const qint64 id = noteId ? noteId : (added ? 5 : 0);
        if (id) {
            const std::optional<NoteItem> stored = db()->getNoteItem(id).result();
            QCOMPARE(stored->title, storedTitle);
            QCOMPARE(RichText::plainTextOfJson(*stored->content).value_or(QString()),
                     leaves ? typed + "\n" : QString("buy more\n"));
        }
        if (!leaves) {
            // Nothing typed is lost, and the page still asks before it is left.
            QCOMPARE(m_doc->currentPlainText(), typed + "\n");
            QVERIFY(!c->saving());
            QCOMPARE(c->handlePop(), typed.trimmed().isEmpty());
        }
    }

    // Back while a Save runs stays, without a question, until the save is over; then the leave check runs:
    // nothing changed since (or nothing to keep after a blank save), the page is left; a change since asks,
    // once for any number of presses. The window's close asks the page the same way.
    void backWhileSaving_data()
    {
        QTest::addColumn<qint64>("noteId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("titleMeanwhile"); // put into the title while the save runs, or none
        QTest::addColumn<QString>("how"); // "back", or "close" (the window's close asks the pages)
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QString>("toast");

        const QString saved = Langs::joined({text(u"baochun"), text(u"success")});
        QTest::newRow("new note") << qint64(0) << "first words" << "" << "back" << true << saved;
        QTest::newRow("stored note") << qint64(1) << "rewritten" << "" << "back" << true << saved;
        QTest::newRow("stored note, the window closed") << qint64(1) << "rewritten" << "" << "close" << true << saved;
        QTest::newRow("blank new note, nothing to keep")
            << qint64(0) << "  " << "" << "back" << true << text(u"shuruneirongtishi");
        QTest::newRow("title changed during the save, asked")
            << qint64(1) << "rewritten" << "Later" << "back" << false << saved;
        QTest::newRow("title changed during the save, the window closed, asked")
            << qint64(1) << "rewritten" << "Later" << "close" << false << saved;
    }
    void backWhileSaving()
    {
        QFETCH(qint64, noteId);
        QFETCH(QString, typed);
        QFETCH(QString, titleMeanwhile);
        QFETCH(QString, how);
        QFETCH(bool, leaves);
        QFETCH(QString, toast);
        NoteeditController *c = open(noteId);
        QVERIFY(c);
        c->setTitleText(typed.trimmed().isEmpty() ? QString() : QStringLiteral("Watch"));
        typeBody(typed);
        const int count = value("SELECT count(*) FROM note_items").toInt();

        PoolHold held;
        QFuture<bool> save = c->saveOnly();
        QVERIFY(c->saving());
        for (int press = 0; press < 2; ++press) {
            if (how == QLatin1String("back"))
                QVERIFY(!c->handlePop());
            else
                QVERIFY(!m_f->navigator().confirmLeaveAll());
        }
        QVERIFY(dialogs().isEmpty());
        QVERIFY(onPage());
        if (!titleMeanwhile.isEmpty())
            c->setTitleText(titleMeanwhile);
        held.release();
        QVERIFY(waitForFuture(save));
        QTRY_COMPARE(onPage(), !leaves);
        QCOMPARE(this->toast(), toast);
        const bool blank = typed.trimmed().isEmpty();
        QCOMPARE(value("SELECT count(*) FROM note_items"), QString::number(count + (noteId == 0 && !blank ? 1 : 0)));
        if (!blank) {
            const std::optional<NoteItem> stored = db()->getNoteItem(noteId ? noteId : 5).result();
            QCOMPARE(stored->title, QString("Watch"));
            QCOMPARE(RichText::plainTextOfJson(*stored->content).value_or(QString()), typed + "\n");
        }
        if (!leaves) {
            // The question is the leave check's own: once, and "baochun" stores what was put in since.
            QCOMPARE(dialogs().size(), 1);
            QCOMPARE(c->titleText(), titleMeanwhile);
            m_f->hud().pressButton(dialogs().last(), 1);
            QTRY_VERIFY(!onPage());
            QCOMPARE(db()->getNoteItem(noteId).result()->title, titleMeanwhile);
        } else {
            QVERIFY(dialogs().isEmpty());
        }
    }

    // The text is read when Save is pressed and worked out off the UI thread: until that is done and
    // written the save is under way (a second Save does nothing), and what is stored is the
    // text as it was pressed; a text whose links did not change is shown as it stands, and the leave check
    // then counts the page as saved.
    void saveWhileTheTextIsWorkedOut_data()
    {
        QTest::addColumn<qint64>("noteId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedPlain");
        QTest::addColumn<bool>("linked");
        QTest::newRow("new note") << qint64(0) << "first words" << "first words\n" << false;
        QTest::newRow("new note with a stock code") << qint64(0) << "buy 600000 now" << "buy 600000 now\n" << true;
        QTest::newRow("stored note changed") << qint64(1) << "rewritten" << "rewritten\n" << false;
    }
    void saveWhileTheTextIsWorkedOut()
    {
        QFETCH(qint64, noteId);
        QFETCH(QString, typed);
        QFETCH(QString, storedPlain);
        QFETCH(bool, linked);
        NoteeditController *c = open(noteId);
        QVERIFY(c);
        c->setTitleText("Watch");
        typeBody(typed);
        const QString count = value("SELECT count(*) FROM note_items");
        const QString before = noteId ? value(QStringLiteral("SELECT content FROM note_items WHERE id = %1").arg(noteId))
                                      : QString();

        // The pool's threads wait, so the text has not been worked out yet.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int held = pool->maxThreadCount();
        auto gate = std::make_shared<QSemaphore>();
        auto letGo = qScopeGuard([gate, held] { gate->release(held); });
        for (int i = 0; i < held; ++i)
            pool->start([gate] { gate->acquire(); });

        QFuture<bool> saved = c->saveOnly();
        QVERIFY(c->saving());
        QVERIFY(!c->saveOnly().result());
        QTest::qWait(50);
        QVERIFY(!saved.isFinished());
        // A save that lasts shows that the page takes no input meanwhile.
        QTRY_VERIFY(m_f->hud().loadingVisible());
        QCOMPARE(m_f->hud().loadingText(), text(u"baocunzhong"));
        QCOMPARE(value("SELECT count(*) FROM note_items"), count);
        if (noteId)
            QCOMPARE(value(QStringLiteral("SELECT content FROM note_items WHERE id = %1").arg(noteId)), before);

        gate->release(held);
        letGo.dismiss();
        QVERIFY(waitForFuture(saved));
        QVERIFY(saved.result());
        QVERIFY(!c->saving());
        QVERIFY(!m_f->hud().loadingVisible());
        QCOMPARE(toast(), Langs::joined({text(u"baochun"), text(u"success")}));
        QCOMPARE(value("SELECT count(*) FROM note_items"), noteId ? count : QString::number(count.toInt() + 1));
        const std::optional<NoteItem> stored = db()->getNoteItem(c->noteId()).result();
        QVERIFY(stored && stored->content);
        QCOMPARE(RichText::plainTextOfJson(*stored->content), std::optional<QString>(storedPlain));
        QCOMPARE(stored->content->contains(QLatin1String("pelomar://stock/sh600000")), linked);
        // The editor shows what was stored, and holds no changes to ask about.
        QCOMPARE(m_doc->toJson(), *stored->content);
        QCOMPARE(m_doc->json(), *stored->content);
        QCOMPARE(m_doc->plainText(), storedPlain);
        QVERIFY(c->handlePop());
        QVERIFY(dialogs().isEmpty());
    }

    void doubleTapOnTheLeaveDialog()
    {
        NoteeditController *c = open();
        QVERIFY(c);
        typeBody("words");
        QVERIFY(!c->handlePop());
        const int dialog = dialogs().last();
        m_f->hud().pressButton(dialog, 1);
        QVERIFY(c->saving());
        QVERIFY(!c->saveOnly().result());
        QTRY_VERIFY(!onPage());
        QCOMPARE(value("SELECT count(*) FROM note_items"), QString("5"));
    }

    // A write the database refuses: "fails", the page and its text stay, and a later save still works.
    void refusedUpdateKeepsThePage()
    {
        NoteeditController *c = open(1);
        QVERIFY(c);
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON note_items BEGIN SELECT RAISE(ABORT, 'refused'); END");
        c->setTitleText("Kept");
        typeBody("kept text");
        QFuture<bool> saved = c->complete();
        QVERIFY(waitForFuture(saved));
        QVERIFY(!saved.result());
        QCOMPARE(toast(), text(u"fails"));
        QVERIFY(onPage());
        QCOMPARE(c->titleText(), QString("Kept"));
        QCOMPARE(m_doc->currentPlainText(), QString("kept text\n"));
        QCOMPARE(db()->getNoteItem(1).result()->title, QString("Plan"));
        QVERIFY(!c->saving());
        QVERIFY(!c->handlePop()); // still unsaved
        m_f->hud().closeDialog(dialogs().last());

        // Back while a Save that fails runs: the page stays with its text, says "fails", asks nothing.
        m_f->hud().showToast(QStringLiteral("-"));
        PoolHold held;
        QFuture<bool> failing = c->saveOnly();
        QVERIFY(c->saving());
        QVERIFY(!c->handlePop());
        held.release();
        QVERIFY(waitForFuture(failing));
        QVERIFY(!failing.result());
        QCOMPARE(toast(), text(u"fails"));
        QVERIFY(onPage());
        QVERIFY(dialogs().isEmpty());
        QCOMPARE(c->titleText(), QString("Kept"));
        QCOMPARE(m_doc->currentPlainText(), QString("kept text\n"));

        exec("DROP TRIGGER refuse");
        QFuture<bool> again = c->complete();
        QVERIFY(waitForFuture(again));
        QVERIFY(again.result());
        QCOMPARE(db()->getNoteItem(1).result()->title, QString("Kept"));
    }

    void refusedInsertKeepsTheNewNote()
    {
        NoteeditController *c = open();
        QVERIFY(c);
        exec("CREATE TRIGGER refuse BEFORE INSERT ON note_items BEGIN SELECT RAISE(ABORT, 'refused'); END");
        typeBody("fresh");
        QFuture<bool> saved = c->complete();
        QVERIFY(waitForFuture(saved));
        QVERIFY(!saved.result());
        QCOMPARE(toast(), text(u"fails"));
        QVERIFY(onPage());
        QVERIFY(!c->hasSaved());
        QCOMPARE(m_doc->currentPlainText(), QString("fresh\n"));
    }

    // The held row carries the edit time of the save, so later flag writes and the list order use it.
    void editTimeAfterSave()
    {
        NoteeditController *c = open(1);
        QVERIFY(c);
        QCOMPARE(c->note()->updateAt.toSecsSinceEpoch(), 1000);
        c->setTitleText("Plan 2");
        QVERIFY(waitForFuture(c->saveOnly()));
        const std::optional<NoteItem> stored = db()->getNoteItem(1).result();
        QVERIFY(stored->updateAt.toSecsSinceEpoch() > 1000);
        QCOMPARE(c->note()->updateAt, stored->updateAt);
        QCOMPARE(c->note()->createdAt.toSecsSinceEpoch(), 100);
        c->clickOpCollect();
        QTRY_COMPARE(value("SELECT op_collect FROM note_items WHERE id = 1"), QString("1"));
        QCOMPARE(db()->getNoteItem(1).result()->updateAt, stored->updateAt);
        QCOMPARE(c->note()->updateAt, stored->updateAt);
    }

    // A new note's side records are read again after its insert: lists kept for the same id by another data
    // source never show.
    void newNoteSideRecordsReadAgain()
    {
        NoteItem stranger;
        stranger.id = 5; // the id the next insert takes
        NoteAsset asset;
        asset.id = 77;
        asset.noteId = 5;
        asset.name = "elsewhere";
        NoteItemExt::setAssetList(stranger, {asset});
        NoteItemTag tag;
        tag.id = 9;
        tag.name = "elsewhere";
        NoteItemExt::setTagList(stranger, {tag});

        NoteeditController *c = open();
        QVERIFY(c);
        typeBody("mine");
        QCOMPARE(NoteItemExt::assetList(stranger).size(), 1);
        QVERIFY(waitForFuture(c->saveOnly()));
        QCOMPARE(c->noteId(), qint64(5));
        QVERIFY(!c->hasAssets());
        QVERIFY(!c->hasTags());
        QVERIFY(c->assets().isEmpty());
    }

    // A stored text the converter cannot read: the editor opens empty with "fails"; the bytes stay unless
    // the user saves.
    void unreadableText()
    {
        NoteeditController *c = open(3);
        QVERIFY(c);
        QCOMPARE(toast(), text(u"fails"));
        QCOMPARE(m_doc->currentPlainText(), QString("\n"));
        QVERIFY(c->handlePop());
        m_f->navigator().back();
        QCOMPARE(*db()->getNoteItem(3).result()->content, QString("{\"insert\": oops"));

        c = open(3);
        typeBody("rewritten");
        QVERIFY(waitForFuture(c->complete()));
        QCOMPARE(RichText::parse(*db()->getNoteItem(3).result()->content),
                 RichText::parse(canonical(R"([{"insert":"rewritten\n"}])")));
    }

    // An unreadable stored text that the user did not change stays byte for byte, whichever way the page
    // is saved; a changed title alone is written without touching it.
    void untouchedUnreadableTextKept_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<bool>("written");

        QTest::newRow("Done") << "Broken" << true << "Broken" << false;
        QTest::newRow("Save") << "Broken" << false << "Broken" << false;
        QTest::newRow("title changed, Done") << "Mended" << true << "Mended" << true;
        QTest::newRow("title changed, Save") << "Mended" << false << "Mended" << true;
    }
    void untouchedUnreadableTextKept()
    {
        QFETCH(QString, title);
        QFETCH(bool, leave);
        QFETCH(QString, storedTitle);
        QFETCH(bool, written);
        NoteeditController *c = open(3);
        QVERIFY(c);
        c->setTitleText(title);
        typeBody("gone again");
        typeBody(""); // typed and taken back: the text is as opened
        QFuture<bool> saved = leave ? c->complete() : c->saveOnly();
        QVERIFY(waitForFuture(saved));
        QVERIFY(saved.result());
        QCOMPARE(onPage(), !leave);
        const std::optional<NoteItem> stored = db()->getNoteItem(3).result();
        QCOMPARE(*stored->content, QString("{\"insert\": oops"));
        QCOMPARE(stored->title, storedTitle);
        QCOMPARE(value("SELECT update_at > 1000 FROM note_items WHERE id = 3"), QString(written ? "1" : "0"));
        QCOMPARE(toast() == Langs::joined({text(u"baochun"), text(u"success")}), written);
        if (!leave) {
            // Still unreadable and untouched: leaving asks nothing, and the text is still kept.
            QVERIFY(c->handlePop());
            QVERIFY(waitForFuture(c->complete()));
            QCOMPARE(*db()->getNoteItem(3).result()->content, QString("{\"insert\": oops"));
        }
    }

    // A large stored text is read on the document's worker: the page reports on it once it is in, and a
    // Done while it loads keeps the stored text.
    void largeStoredText_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("doneWhileLoading");
        QTest::newRow("readable") << true << false;
        QTest::newRow("unreadable") << false << false;
        QTest::newRow("readable, Done while loading") << true << true;
        QTest::newRow("unreadable, Done while loading") << false << true;
    }
    void largeStoredText()
    {
        QFETCH(bool, readable);
        QFETCH(bool, doneWhileLoading);
        QString words;
        while (words.size() < RichTextDocumentController::largeText)
            words += QStringLiteral("many words ");
        const QString json = readable ? RichText::normalizedJson({QJsonObject{{"insert", words + "\n"}}})
                                      : QStringLiteral("[{\"insert\":\"") + words;
        exec(QStringLiteral("UPDATE note_items SET content = '%1' WHERE id = 1").arg(json));

        // The pool's threads wait until the end of the test, so the document's reader has not run yet.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int held = pool->maxThreadCount();
        // Shared with the tasks: one that starts only after the test has returned still finds it.
        auto gate = std::make_shared<QSemaphore>();
        auto letGo = qScopeGuard([gate, held] { gate->release(held); });
        for (int i = 0; i < held; ++i)
            pool->start([gate] { gate->acquire(); });

        NoteeditController *c = open(1, false);
        QVERIFY(c);
        QVERIFY(m_doc->isLoading());
        QVERIFY(toast().isEmpty());
        if (doneWhileLoading) {
            QFuture<bool> done = c->complete();
            QVERIFY(waitForFuture(done));
            QVERIFY(done.result());
            QVERIFY(!onPage());
            QCOMPARE(*db()->getNoteItem(1).result()->content, json);
            return;
        }
        gate->release(held);
        letGo.dismiss();
        QTRY_VERIFY(!m_doc->isLoading());
        QCOMPARE(toast(), readable ? QString() : text(u"fails"));
        QCOMPARE(m_doc->currentPlainText(), readable ? words + "\n" : QString("\n"));
        QVERIFY(c->handlePop());
        QVERIFY(DocumentEdits::apply(m_doc->document(), "undone:x"));
        QVERIFY(c->handlePop());
        typeBody("short now");
        QVERIFY(!c->handlePop());
    }

    // Share while a large text is still read on the worker: a note without a title waits for the plain
    // text the worker reads (nothing is read on this thread meanwhile), then shares once however often it
    // was tapped; a note with a title shares at once.
    void shareWhileALargeTextLoads_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no title: from the text read") << "" << true << true << "many words many wo";
        QTest::newRow("no title, unreadable text") << "  " << false << true << text(u"biji");
        QTest::newRow("a title: at once") << "Plan" << true << false << "Plan";
    }
    void shareWhileALargeTextLoads()
    {
        QFETCH(QString, title);
        QFETCH(bool, readable);
        QFETCH(bool, waits);
        QFETCH(QString, expected);
        QString words;
        while (words.size() < RichTextDocumentController::largeText)
            words += QStringLiteral("many words ");
        const QString json = readable ? RichText::normalizedJson({QJsonObject{{"insert", words + "\n"}}})
                                      : QStringLiteral("[{\"insert\":\"") + words;
        exec(QStringLiteral("UPDATE note_items SET content = '%1' WHERE id = 1").arg(json));

        PoolHold held;
        NoteeditController *c = open(1, false);
        QVERIFY(c);
        QVERIFY(m_doc->isLoading());
        c->setTitleText(title);
        QSignalSpy share(c, &NoteeditController::shareRequested);
        c->clickShare();
        c->clickShare();
        QCOMPARE(share.size(), waits ? 0 : 2);
        held.release();
        QTRY_VERIFY(!m_doc->isLoading());
        QTRY_COMPARE(share.size(), waits ? 1 : 2);
        QCOMPARE(share.first().value(0).toString(), QString("note_share_1"));
        QCOMPARE(share.first().value(1).toString(), expected);
        // Once it is in, a tap shares at once again.
        c->clickShare();
        QCOMPARE(share.size(), waits ? 2 : 3);
        QCOMPARE(share.last().value(1).toString(), expected);
    }

    // A change that gets into a large text while it still comes in (the editor takes no typing then, but
    // anything else may write to the document) counts once the text is in: leaving asks.
    void changeWhileALargeTextLoads()
    {
        QJsonArray ops;
        for (int i = 0; i < 30000; ++i) {
            ops.append(i % 2 ? QJsonObject{{"insert", "plain words "}}
                             : QJsonObject{{"insert", "bold"}, {"attributes", QJsonObject{{"bold", true}}}});
        }
        ops.append(QJsonObject{{"insert", "\n"}});
        const QString json = RichText::normalizedJson(ops);
        QVERIFY(json.size() >= RichTextDocumentController::largeText);
        exec(QStringLiteral("UPDATE note_items SET content = '%1' WHERE id = 1").arg(json));

        NoteeditController *c = open(1, false);
        QVERIFY(c);
        QVERIFY(m_doc->isLoading());
        QTextDocument *doc = m_doc->document();
        // Once the first part is in (the rest waits for the frame that shows it), a word gets in.
        bool posted = false;
        bool typedWhileLoading = false;
        const QMetaObject::Connection watch = connect(doc, &QTextDocument::contentsChange, this, [&] {
            if (posted || doc->characterCount() <= 1)
                return;
            posted = true;
            QTimer::singleShot(0, this, [&] {
                typedWhileLoading = m_doc->isLoading();
                DocumentEdits::typeAtEnd(doc, QStringLiteral("typed"));
            });
        });
        const auto unwatch = qScopeGuard([watch] { disconnect(watch); });
        QTRY_VERIFY(posted && !m_doc->isLoading());
        QVERIFY(typedWhileLoading);
        QVERIFY(RichText::plainText(doc).contains(QLatin1String("typed")));
        QVERIFY(c->hasUnsavedChanges());
        QVERIFY(!c->handlePop());
    }

    // The focus the page gives (to the text of a new note) or takes (after a Save) moves only when the user
    // has not put it into the title or the text meanwhile.
    void focusTimerLeavesTheUsersFocus_data()
    {
        QTest::addColumn<bool>("afterSave");
        QTest::addColumn<bool>("userFocused");
        QTest::newRow("new note, untouched") << false << false;
        QTest::newRow("new note, title focused first") << false << true;
        QTest::newRow("after a save, untouched") << true << false;
        QTest::newRow("after a save, title focused again") << true << true;
    }
    void focusTimerLeavesTheUsersFocus()
    {
        QFETCH(bool, afterSave);
        QFETCH(bool, userFocused);
        // A new note's page made here, so that its timer cannot run before the spies listen.
        std::unique_ptr<NoteeditController> made;
        NoteeditController *c = afterSave ? open(1)
                                          : (made = std::make_unique<NoteeditController>(
                                                 db(), m_f->registry(), &m_f->navigator(), QVariant()))
                                                .get();
        QVERIFY(c);
        QSignalSpy given(c, &NoteeditController::editorFocusRequested);
        QSignalSpy taken(c, &NoteeditController::focusClearRequested);
        if (afterSave) {
            c->setTitleText("Plan 2");
            QFuture<bool> saved = c->saveOnly();
            QCOMPARE(taken.count(), 1); // the save's own release
            if (userFocused)
                c->setEditorFocused(true); // while it writes
            QVERIFY(waitForFuture(saved));
        } else if (userFocused) {
            c->setEditorFocused(true);
        }
        QTest::qWait(NoteeditController::focusDelayMs * 2);
        QCOMPARE(given.count(), !afterSave && !userFocused ? 1 : 0);
        QCOMPARE(taken.count(), afterSave ? (userFocused ? 1 : 2) : 0);
        QCOMPARE(c->editing(), !afterSave || userFocused);
    }

    // Texts of two keys: a space between them in English, none in Chinese.
    void joinedTexts_data()
    {
        QTest::addColumn<int>("lang"); // AppLang
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("dontSave");
        QTest::addColumn<QString>("noAssetName");
        QTest::newRow("zh") << int(AppLang::Zh) << QString("保存成功") << QString("不保存") << QString("请输入资产名");
        QTest::newRow("en") << int(AppLang::En) << QString("Save success") << QString("No Save")
                            << QString("Please enter Asset Name");
    }
    void joinedTexts()
    {
        QFETCH(int, lang);
        QFETCH(QString, saved);
        QFETCH(QString, dontSave);
        QFETCH(QString, noAssetName);
        Langs::setCurrent(AppLang(lang));
        NoteeditController *c = open(1);
        QVERIFY(c);
        c->setTitleText("Changed");
        QVERIFY(!c->handlePop());
        const HudModel &hud = m_f->hud();
        QCOMPARE(hud.data(hud.index(hud.rowCount() - 1), HudModel::ButtonsRole).toStringList().value(0), dontSave);
        m_f->hud().closeDialog(dialogs().last());
        QVERIFY(waitForFuture(c->saveOnly()));
        QCOMPARE(toast(), saved);
        c->clickPushAsset();
        QVERIFY(!c->saveAsset().result());
        QCOMPARE(toast(), noAssetName);
    }

    // ---- the bottom bar ----

    void collectDeleteRestore()
    {
        NoteeditController *c = open(1);
        QVERIFY(c);
        c->clickOpCollect();
        QVERIFY(c->opCollect());
        QTRY_COMPARE(value("SELECT op_collect FROM note_items WHERE id = 1"), QString("1"));
        QVERIFY(toast().isEmpty());
        c->clickOpCollect();
        QTRY_COMPARE(value("SELECT op_collect FROM note_items WHERE id = 1"), QString("0"));

        c->clickOpDelete();
        QCOMPARE(toast(), text(u"yidaoshanchuliebiao"));
        QVERIFY(!onPage());
        QTRY_COMPARE(value("SELECT op_delete FROM note_items WHERE id = 1"), QString("1"));
        QCOMPARE(db()->getNoteItem(1).result()->title, QString("Plan"));

        c = open(4);
        c->clickRestore();
        QVERIFY(!c->opDelete());
        QCOMPARE(toast(), text(u"huifu") + text(u"success"));
        QVERIFY(onPage());
        QTRY_COMPARE(value("SELECT op_delete || ',' || op_collect FROM note_items WHERE id = 4"), QString("0,1"));

        c = open(1); // in the recycle bin since the first delete
        QVERIFY(c);
        QVERIFY(c->opDelete());
        c->clickOpDelete(); // out for good
        QCOMPARE(toast(), text(u"delete") + text(u"success"));
        QVERIFY(!onPage());
        QTRY_VERIFY(!db()->getNoteItem(1).result());
    }

    void actionsOnlyOnceStored()
    {
        NoteeditController *c = open();
        QVERIFY(c);
        QSignalSpy sheet(c, &NoteeditController::tagSheetRequested);
        QSignalSpy share(c, &NoteeditController::shareRequested);
        c->clickPushTag();
        c->clickShare();
        c->clickPushAsset();
        c->clickOpCollect();
        c->clickOpDelete();
        QCOMPARE(sheet.count(), 0);
        QCOMPARE(share.count(), 0);
        QVERIFY(!c->assetDialogOpen());
        QVERIFY(onPage());
        QVERIFY(!c->openTagSheet());
    }

    void shareTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << " Plan " << "body" << "Plan";
        QTest::newRow("body cut") << "" << "  123456789012345678901234" << "123456789012345678";
        QTest::newRow("nothing") << "  " << "  " << text(u"biji");
    }
    void shareTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        NoteeditController *c = open(2);
        QVERIFY(c);
        c->setTitleText(title);
        typeBody(body);
        QSignalSpy share(c, &NoteeditController::shareRequested);
        c->clickShare();
        QCOMPARE(share.count(), 1);
        QCOMPARE(share.first().value(0).toString(), QString("note_share_2"));
        QCOMPARE(share.first().value(1).toString(), expected);
    }

    // ---- the asset dialog ----

    void assetDialog()
    {
        NoteeditController *c = open(1);
        QVERIFY(c);
        c->clickPushAsset();
        QVERIFY(c->assetDialogOpen());
        QVERIFY(!c->assetDialogAssetId());
        QCOMPARE(c->assetProfitText(), QString("-"));

        // A new asset without a name stays open with the toast.
        c->setAssetBuy("10");
        QVERIFY(!c->saveAsset().result());
        QCOMPARE(toast(), text(u"qingshuru") + text(u"zichanming"));
        QVERIFY(c->assetDialogOpen());

        c->setAssetName(" Fund ");
        c->setAssetSell(" 12.5 ");
        QCOMPARE(c->assetProfitText(), QString("2.50"));
        QCOMPARE(c->assetRateText(), QString("+25.0%"));
        QFuture<bool> first = c->saveAsset();
        QVERIFY(!c->saveAsset().result()); // a second tap while it stores
        QVERIFY(waitForFuture(first));
        QVERIFY(first.result());
        QVERIFY(!c->assetDialogOpen());
        QCOMPARE(value("SELECT count(*) || ',' || name || ',' || buy_amount || ',' || sell_amount FROM note_assets "
                       "WHERE note_id = 1"),
                 QString("1,Fund,10,12.5"));
        QVERIFY(c->hasAssets());
        QCOMPARE(c->assets().first().toMap().value("rate").toString(), QString("+25.0%"));
        QCOMPARE(c->assets().first().toMap().value("tone").toInt(), 1);

        // The first asset again: an emptied amount is stored as none.
        c->clickPushAsset();
        QVERIFY(c->assetDialogAssetId());
        QCOMPARE(c->assetName(), QString("Fund"));
        c->setAssetSell("  ");
        QVERIFY(waitForFuture(c->saveAsset()));
        QCOMPARE(value("SELECT count(*) || ',' || (sell_amount IS NULL) FROM note_assets WHERE note_id = 1"),
                 QString("1,1"));
        QCOMPARE(c->assets().first().toMap().value("sell").toString(), QString("-"));
        QCOMPARE(c->assets().first().toMap().value("rate").toString(), QString("-"));

        // Its name cleared: the asset goes.
        c->clickPushAsset();
        c->setAssetName("   ");
        QFuture<bool> gone = c->saveAsset();
        QVERIFY(waitForFuture(gone));
        QVERIFY(gone.result());
        QCOMPARE(toast(), text(u"delete") + text(u"success"));
        QCOMPARE(value("SELECT count(*) FROM note_assets"), QString("0"));
        QVERIFY(!c->hasAssets());
    }

    void refusedAssetKeepsTheDialog()
    {
        NoteeditController *c = open(1);
        QVERIFY(c);
        exec("CREATE TRIGGER refuse BEFORE INSERT ON note_assets BEGIN SELECT RAISE(ABORT, 'refused'); END");
        c->clickPushAsset();
        c->setAssetName("Fund");
        QFuture<bool> saved = c->saveAsset();
        QVERIFY(waitForFuture(saved));
        QVERIFY(!saved.result());
        QCOMPARE(toast(), text(u"fails"));
        QVERIFY(c->assetDialogOpen());
        QCOMPARE(c->assetName(), QString("Fund"));
    }
};

QTEST_MAIN(TestNoteeditController)
#include "tst_noteedit_controller.moc"

// The stock note page's controller over a real rich-text document on a fixture file: opening, saving with
// the stock links wrapped, clearing, the leave check and its answers, failures, one save at a time, and a
// quote refresh written while the page is open surviving its save.
#include "app/modules/stocknote/controllers/stocknote_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/langs/langs.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"
#include "support/app_database_internals.h"
#include "support/document_edits.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/yd_hud.h"

#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <memory>

namespace {

const char *kStocks = R"sql(
INSERT INTO stock_items (id, market_type, name, code, current_price, r_note, update_at) VALUES
 (1, 'sh', 'Alpha Bank', 'sh600000', '10', NULL, 1000),
 (2, 'sz', 'Beta', 'sz000002', '20', '[{"insert":"old note\n"}]', 1000),
 (3, 'sh', 'Gamma', 'sh600003', NULL, '{broken', 1000),
 (4, 'sh', '', 'sh600004', NULL, '', 1000)
)sql";

const QString kSaved = QStringLiteral("保存成功");
const QString kEnterContent = QStringLiteral("请输入内容");
const QString kFails = QStringLiteral("失败");

} // namespace

class TestStocknoteController : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_f;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_edit; // a TextEdit, whose document the page edits
    std::unique_ptr<RichTextDocumentController> m_doc;
    StocknoteController *m_c = nullptr;

    void exec(const QString &sql) { QVERIFY(m_f->exec(sql)); }
    StockItem stored(qint64 id) const { return m_f->db()->getStockItemsByIds({id}).result().value(0); }
    QTextDocument *document() const { return m_doc->document(); }

    // Opens the page of a stored stock as the stock editor does: over the tab shell, with a copy of the row.
    void openPage(qint64 id, const std::optional<QString> &price = std::nullopt)
    {
        m_f->navigator().offAllNamed(QStringLiteral("/tabs"));
        StockItem stock = stored(id);
        QCOMPARE(stock.id, id);
        if (price)
            stock.currentPrice = price;
        QVERIFY(m_f->navigator().toNamed(QStringLiteral("/stocknote"), QVariant::fromValue(stock)));
        m_c = qobject_cast<StocknoteController *>(m_f->navigator().currentController());
        QVERIFY(m_c);
        m_c->setDocument(m_doc.get());
    }
    bool onPage() const { return m_f->navigator().currentRoute() == QLatin1String("/stocknote"); }
    void type(const QString &text)
    {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }
    void clearText()
    {
        QTextCursor c(document());
        c.select(QTextCursor::Document);
        c.removeSelectedText();
    }
    QString plain() const { return RichText::plainText(document()); }
    bool save()
    {
        QFuture<bool> done = m_c->save(true);
        return waitForFuture(done) && done.result();
    }
    int noteWrites() const
    {
        return AppDatabaseInternals::run<int>(*m_f->db(), [](DatabaseConnection &c) {
                   return int(c.scalar(QStringLiteral("SELECT count(*) FROM note_writes")).toInteger());
               })
            .result();
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<StockListFixture>(QStringList{QString::fromLatin1(kStocks)});
        QVERIFY(m_f->isReady());
        // Counts the writes of the note column.
        exec(QStringLiteral("CREATE TABLE note_writes (n INTEGER)"));
        exec(QStringLiteral("CREATE TRIGGER count_note AFTER UPDATE OF r_note ON stock_items "
                            "BEGIN INSERT INTO note_writes VALUES (1); END"));
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nTextEdit {}", QUrl());
        m_edit.reset(component.create());
        QVERIFY(m_edit);
        m_doc = std::make_unique<RichTextDocumentController>();
        m_doc->setTextDocument(m_edit->property("textDocument").value<QQuickTextDocument *>());
        QVERIFY(m_doc->document());
    }
    void cleanup()
    {
        m_f->navigator().offAllNamed(QStringLiteral("/tabs"));
        m_c = nullptr;
        m_doc.reset();
        m_edit.reset();
        m_engine.reset();
        m_f.reset();
    }

    void opening_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("focus");
        QTest::newRow("no note: empty, focus after a while") << qint64(1) << "Alpha Bank" << "\n" << true;
        QTest::newRow("a note") << qint64(2) << "Beta" << "old note\n" << false;
        QTest::newRow("an unreadable note opens empty") << qint64(3) << "Gamma" << "\n" << false;
        QTest::newRow("no name") << qint64(4) << "笔记" << "\n" << true;
    }
    void opening()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, plain);
        QFETCH(bool, focus);
        openPage(id, QStringLiteral("12.34"));
        QSignalSpy focused(m_c, &StocknoteController::focusRequested);
        QCOMPARE(m_c->titleText(), title);
        // The latest price handed over, not the stored one.
        QCOMPARE(m_c->priceText(), QStringLiteral("12.34"));
        QCOMPARE(this->plain(), plain);
        QCOMPARE(focused.wait(StocknoteController::focusDelayMs + 300), focus);
        // Opened and left unchanged: no question.
        QVERIFY(m_c->handlePop());
    }

    void saving_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("storedPlain"); // "none": the column is NULL

        QTest::newRow("no note, nothing typed") << qint64(1) << false << "" << kEnterContent << false << "none";
        QTest::newRow("no note, blanks typed") << qint64(1) << false << "  \n " << kEnterContent << false << "none";
        QTest::newRow("no note, a text") << qint64(1) << false << "hello" << kSaved << true << "hello\n";
        QTest::newRow("a note changed") << qint64(2) << false << " more" << kSaved << true << "old note more\n";
        QTest::newRow("a note cleared") << qint64(2) << true << "" << kSaved << true << "none";
        QTest::newRow("an unreadable note saved empty is removed") << qint64(3) << false << "" << kSaved << true << "none";
    }
    void saving()
    {
        QFETCH(qint64, id);
        QFETCH(bool, clear);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        QFETCH(bool, left);
        QFETCH(QString, storedPlain);

        openPage(id);
        const std::optional<QString> before = stored(id).rNote;
        if (clear)
            clearText();
        type(typed);
        const bool ok = save();
        QCOMPARE(ok, left);
        QCOMPARE(m_f->hud().toastText(), toast);
        QCOMPARE(onPage(), !left);
        const std::optional<QString> note = stored(id).rNote;
        if (storedPlain == QLatin1String("none")) {
            QCOMPARE(note, left ? std::optional<QString>() : before);
        } else {
            QVERIFY(note);
            QCOMPARE(RichText::plainTextOfJson(*note), std::optional<QString>(storedPlain));
        }
        QCOMPARE(noteWrites(), left ? 1 : 0);
    }

    // The text is read when Save is pressed and worked out off the UI thread: until the write is done the
    // save is under way (a second tap joins it), nothing is written before, and what is stored is the text
    // as it was pressed, shown in the editor afterwards (linked or as it stands) with nothing left to ask.
    void savingWhileTheTextIsWorkedOut_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("linked");
        QTest::newRow("no stock named") << " kept" << false;
        QTest::newRow("a stock named") << " and Beta" << true;
    }
    void savingWhileTheTextIsWorkedOut()
    {
        QFETCH(QString, typed);
        QFETCH(bool, linked);
        openPage(2);
        type(typed);
        const std::optional<QString> before = stored(2).rNote;

        // The pool's threads wait, so the text has not been worked out yet.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int held = pool->maxThreadCount();
        auto gate = std::make_shared<QSemaphore>();
        auto letGo = qScopeGuard([gate, held] { gate->release(held); });
        for (int i = 0; i < held; ++i)
            pool->start([gate] { gate->acquire(); });

        QFuture<bool> saving = m_c->save(false);
        QVERIFY(m_c->isSaving());
        QFuture<bool> again = m_c->save(true);
        QTest::qWait(50);
        QVERIFY(!saving.isFinished() && !again.isFinished());
        QCOMPARE(stored(2).rNote, before);
        QCOMPARE(noteWrites(), 0);

        gate->release(held);
        letGo.dismiss();
        QVERIFY(waitForFuture(saving));
        QVERIFY(saving.result() && again.result());
        QVERIFY(!m_c->isSaving());
        QCOMPARE(noteWrites(), 1);
        const std::optional<QString> note = stored(2).rNote;
        QVERIFY(note);
        QCOMPARE(RichText::plainTextOfJson(*note), std::optional<QString>("old note" + typed + "\n"));
        QCOMPARE(note->contains(QLatin1String("pelomar://stock/sz000002")), linked);
        QCOMPARE(m_doc->toJson(), *note);
        QCOMPARE(m_doc->json(), *note);
        QVERIFY(m_c->handlePop());
    }

    void savingWrapsStockMentions()
    {
        openPage(1);
        type(QStringLiteral("watch Beta and sh600003"));
        QVERIFY(save());
        const std::optional<QJsonArray> ops = RichText::parse(*stored(1).rNote);
        QVERIFY(ops);
        QStringList links;
        for (const QJsonValue &op : *ops) {
            const QString link = op.toObject().value("attributes").toObject().value("link").toString();
            if (!link.isEmpty())
                links << op.toObject().value("insert").toString() + "=" + link;
        }
        QCOMPARE(links, QStringList({"Beta=pelomar://stock/sz000002", "sh600003=pelomar://stock/sh600003"}));
        // The editor holds the linked document too.
        QCOMPARE(m_doc->toJson(), *stored(1).rNote);
    }

    // The text as edited (see DocumentEdits) against the stored note: the editor's own record of its
    // changes decides, so a change of formats asks and a change undone does not; blanks over no note ask
    // nothing.
    void leaveCheck_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("asks");
        QTest::newRow("a note, unchanged") << qint64(2) << "" << false;
        QTest::newRow("a note, one more character") << qint64(2) << "type:x" << true;
        QTest::newRow("a note, cleared") << qint64(2) << "clear" << true;
        QTest::newRow("a note, typed and undone") << qint64(2) << "undone:x" << false;
        QTest::newRow("a note, formats only") << qint64(2) << "bold" << true;
        QTest::newRow("a note, pasted") << qint64(2) << "paste:more" << true;
        QTest::newRow("no note, nothing typed") << qint64(1) << "" << false;
        QTest::newRow("no note, blanks typed") << qint64(1) << "type:   " << false;
        QTest::newRow("no note, a text") << qint64(1) << "type:x" << true;
        QTest::newRow("no note, a text typed and deleted") << qint64(1) << "deleted:x" << false;
        QTest::newRow("an unreadable note counts as empty") << qint64(3) << "" << false;
        QTest::newRow("an unreadable note, blanks typed") << qint64(3) << "type:  " << false;
        QTest::newRow("an unreadable note, a text") << qint64(3) << "type:x" << true;
    }
    void leaveCheck()
    {
        QFETCH(qint64, id);
        QFETCH(QString, edit);
        QFETCH(bool, asks);

        openPage(id);
        QVERIFY(DocumentEdits::apply(document(), edit));
        QSignalSpy questions(m_c, &StocknoteController::leaveQuestionRequested);
        QCOMPARE(m_c->handlePop(), !asks);
        QCOMPARE(questions.size(), asks ? 1 : 0);
        // A link that closes every page asks the same.
        QCOMPARE(m_f->navigator().confirmLeaveAll(), !asks);
        if (!asks)
            return;
        // "Do not save" leaves without writing.
        const std::optional<QString> before = stored(id).rNote;
        m_c->leaveWithoutSaving();
        QVERIFY(!onPage());
        QCOMPARE(stored(id).rNote, before);
        QCOMPARE(noteWrites(), 0);
    }

    void leaveQuestionSaves()
    {
        openPage(2);
        type(QStringLiteral(" kept"));
        QVERIFY(!m_c->handlePop());
        m_c->saveAndLeave();
        QTRY_VERIFY(!onPage());
        QCOMPARE(RichText::plainTextOfJson(*stored(2).rNote), std::optional<QString>(QStringLiteral("old note kept\n")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("typed");
        QTest::newRow("the stock was deleted meanwhile") << "DELETE FROM stock_items WHERE id = 2" << false << " unsaved";
        QTest::newRow("the stocks cannot be read for their links")
            << "ALTER TABLE stock_items RENAME TO gone" << false << " unsaved";
        QTest::newRow("clearing a deleted stock's note") << "DELETE FROM stock_items WHERE id = 2" << true << "";
    }
    void failures()
    {
        QFETCH(QString, sql);
        QFETCH(bool, clear);
        QFETCH(QString, typed);
        openPage(2);
        if (clear)
            clearText();
        type(typed);
        const QString text = plain();
        exec(sql);
        QVERIFY(!save());
        QCOMPARE(m_f->hud().toastText(), kFails);
        // The page stays with its text, ready to try again.
        QVERIFY(onPage());
        QCOMPARE(plain(), text);
        QVERIFY(!m_c->isSaving());
        QVERIFY(!m_c->handlePop());
    }

    // Back (or the window's close) while a save runs: no question about a text on its way into the file;
    // once the save is over the leave check runs: a save that leaves has left, one that stays is left when
    // nothing changed since, a failed one keeps the page with its text ("fails"), and after a blank save
    // over no note there is nothing to keep.
    void backWhileSaving_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isBack"); // the save leaves once stored, as the page's button does
        QTest::addColumn<QString>("sql"); // run before the save, to make it fail
        QTest::addColumn<QString>("how"); // "back", or "close" (the window's close asks the pages)
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a save that leaves, back") << qint64(2) << " kept" << true << "" << "back" << true << kSaved;
        QTest::newRow("a save that leaves, the window closed") << qint64(2) << " kept" << true << "" << "close" << true << kSaved;
        QTest::newRow("a save that stays, back") << qint64(2) << " kept" << false << "" << "back" << true << kSaved;
        QTest::newRow("a failed save, back")
            << qint64(2) << " kept" << true << "DELETE FROM stock_items WHERE id = 2" << "back" << false << kFails;
        QTest::newRow("a failed save, the window closed")
            << qint64(2) << " kept" << true << "DELETE FROM stock_items WHERE id = 2" << "close" << false << kFails;
        QTest::newRow("blanks over no note") << qint64(1) << "   " << true << "" << "back" << true << kEnterContent;
    }
    void backWhileSaving()
    {
        QFETCH(qint64, id);
        QFETCH(QString, typed);
        QFETCH(bool, isBack);
        QFETCH(QString, sql);
        QFETCH(QString, how);
        QFETCH(bool, leaves);
        QFETCH(QString, toast);
        openPage(id);
        type(typed);
        const QString text = plain();
        if (!sql.isEmpty())
            exec(sql);
        QSignalSpy questions(m_c, &StocknoteController::leaveQuestionRequested);

        // The pool's threads wait, so the save is under way while back is pressed.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int held = pool->maxThreadCount();
        auto gate = std::make_shared<QSemaphore>();
        auto letGo = qScopeGuard([gate, held] { gate->release(held); });
        for (int i = 0; i < held; ++i)
            pool->start([gate] { gate->acquire(); });
        QFuture<bool> saving = m_c->save(isBack);
        QVERIFY(m_c->isSaving());
        for (int press = 0; press < 2; ++press) {
            if (how == QLatin1String("back"))
                QVERIFY(!m_c->handlePop());
            else
                QVERIFY(!m_f->navigator().confirmLeaveAll());
        }
        QVERIFY(onPage());
        gate->release(held);
        letGo.dismiss();
        QVERIFY(waitForFuture(saving));
        QTRY_COMPARE(onPage(), !leaves);
        QCOMPARE(questions.size(), 0);
        QCOMPARE(m_f->hud().toastText(), toast);
        QCOMPARE(noteWrites(), sql.isEmpty() && !typed.trimmed().isEmpty() ? 1 : 0);
        if (leaves)
            return;
        // Nothing typed is lost: the text stays, and back now asks.
        QCOMPARE(plain(), text);
        QVERIFY(!m_c->handlePop());
        QCOMPARE(questions.size(), 1);
    }

    void oneSaveAtATime()
    {
        openPage(1);
        type(QStringLiteral("once"));
        QSignalSpy saving(m_c, &StocknoteController::savingChanged);
        QFuture<bool> first = m_c->save(false);
        QVERIFY(m_c->isSaving());
        QFuture<bool> second = m_c->save(false);
        QVERIFY(waitForFuture(first));
        QVERIFY(waitForFuture(second));
        QCOMPARE(first.resultCount(), 1);
        QCOMPARE(second.resultCount(), 1);
        QVERIFY(first.result());
        QVERIFY(second.result());
        QCOMPARE(noteWrites(), 1);
        QCOMPARE(saving.size(), 2);
        // Saved without leaving: the page stays, and there is nothing left to ask about.
        QVERIFY(onPage());
        QVERIFY(m_c->handlePop());
    }

    void quoteRefreshWhileOpenSurvivesTheSave()
    {
        openPage(1);
        type(QStringLiteral("note"));
        // The stock list's quote refresh writes the row while the page is open.
        exec(QStringLiteral("UPDATE stock_items SET current_price = '12.5', pe_ratio_ttm = '7.1', "
                            "c_price_condition = 4, name = 'Alpha Bank New' WHERE id = 1"));
        QVERIFY(save());
        const StockItem row = stored(1);
        QCOMPARE(row.currentPrice, std::optional<QString>(QStringLiteral("12.5")));
        QCOMPARE(row.peRatioTtm, std::optional<QString>(QStringLiteral("7.1")));
        QCOMPARE(row.cPriceCondition, qint64(4));
        QCOMPARE(row.name, QStringLiteral("Alpha Bank New"));
        QCOMPARE(RichText::plainTextOfJson(*row.rNote), std::optional<QString>(QStringLiteral("note\n")));
    }
};

QTEST_MAIN(TestStocknoteController)
#include "tst_stocknote_controller.moc"

// Saving a large note in a shown window: how long the UI thread is held while the note editor saves an
// edited 1 MB note (Save, the page staying), against the same save done as it was before, with the JSON,
// the stock links and the reload of the document on the UI thread. The longest stall is measured with a
// 1 ms timer that does not get its turn; "busy" adds up every stretch over 2 ms it did not get.
//
// The case "leave" times the leave check (back on the page: is anything to ask about?) on the same note,
// untouched, with a word typed and with that word undone, against the check as it was: the editor's plain
// text read from the document and compared with the stored text's.
//
//   bench_note_save [rounds] [cases...]   cases: typed (a word typed, no new stock code: default),
//                                         code (a stock code typed, so the saved text gains a link),
//                                         leave (the leave check)
#include "app/modules/noteedit/controllers/noteedit_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"
#include "utils/future_utils.h"
#include "utils/stock_link_utils.h"

#include "bench_report.h"
#include "support/document_edits.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char *const kStocks[] = {
    "INSERT INTO stock_items (id, market_type, name, code, op_delete, update_at) VALUES (1, 'sh', '浦发银行', "
    "'sh600000', 0, 3000), (2, 'sz', '万科A', 'sz000002', 0, 2000)",
};

const char16_t *const kWords[] = {u"招商银行", u"市盈率", u"分红", u"buy point ", u"the quarter ", u"现金流",
                                  u"毛利率上升，", u"valuation ", u"长期持有。", u"position "};

// About 1 MB of text in short paragraphs, with bold and coloured runs, web links and stock links.
QString noteOfOneMegabyte()
{
    QJsonArray ops;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 1024 * 1024; ++i) {
        QString plain;
        for (int w = 0; w < 12; ++w)
            plain += QString::fromUtf16(kWords[(i + w * 7) % 10]);
        ops.append(QJsonObject{{"insert", plain}});
        bytes += plain.toUtf8().size();
        if (i % 3 == 0) {
            ops.append(QJsonObject{{"insert", u"重点"_qs}, {"attributes", QJsonObject{{"bold", true}}}});
            ops.append(QJsonObject{{"insert", u"红色"_qs}, {"attributes", QJsonObject{{"color", "#F44336"}}}});
        }
        if (i % 5 == 0) {
            const QString href = QStringLiteral("https://example.com/page/%1").arg(i);
            ops.append(QJsonObject{{"insert", u"链接"_qs}, {"attributes", QJsonObject{{"link", href}}}});
        }
        if (i % 40 == 0) {
            ops.append(QJsonObject{{"insert", u"万科A"_qs},
                                   {"attributes", QJsonObject{{"link", StockLinkUtils::stockLink(u"sz000002"_qs)}}}});
        }
        if (i % 2 == 1)
            ops.append(QJsonObject{{"insert", "\n"}});
    }
    ops.append(QJsonObject{{"insert", "\n"}});
    return RichText::normalizedJson(ops);
}

struct Saving
{
    double stallMs = 0; // the longest time the UI thread did not come back to its event loop
    double busyMs = 0;  // every stretch over 2 ms it did not, added up
    double doneMs = -1; // stored, shown and drawn
};

class Bench
{
public:
    Bench()
        : m_fixture(QStringList(std::begin(kStocks), std::end(kStocks)))
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    bool ready() const { return m_fixture.isReady(); }

    qint64 storeNote(const QString &json)
    {
        NoteItemsCompanion row = NoteItemsCompanion::insert(QStringLiteral("Large"));
        row.content = json;
        QFuture<qint64> added = m_fixture.db()->addNote(row);
        waitForFuture(added, 60000);
        return added.result();
    }

    // A shown window holding a rich-text editor in a Flickable, as the note editor lays it out.
    std::unique_ptr<QQuickWindow> showEditorWindow(const QString &name)
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            import Pelomar
            Window { Flickable { anchors.fill: parent; contentHeight: edit.height
                RichTextEditor { id: edit; objectName: "edit"; width: 780 } } })",
                          QUrl(QStringLiteral("qrc:/bench/%1.qml").arg(name)));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        window->resize(800, 900);
        window->show();
        return window;
    }

    // Opens the stored note in the editor of a shown window, types `typed` at its end, then runs `save`
    // from the event loop and measures until `done` says it is stored and shown, and one more frame is drawn.
    Saving measure(qint64 noteId, const QString &typed,
                   const std::function<void(RichTextDocumentController *, std::function<void()>)> &save)
    {
        std::unique_ptr<QQuickWindow> window = showEditorWindow(QStringLiteral("Save"));
        QQuickItem *edit = window->findChild<QQuickItem *>(QStringLiteral("edit"));
        auto *document = edit->property("documentController").value<RichTextDocumentController *>();
        m_fixture.navigator().offAllNamed(QStringLiteral("/tabs"));
        m_fixture.navigator().toNamed(QStringLiteral("/noteedit"),
                                      QVariant::fromValue(*m_fixture.db()->getNoteItem(noteId).result()));
        auto *page = qobject_cast<NoteeditController *>(m_fixture.navigator().currentController());
        m_page = page;
        page->setDocument(document);
        settle([&] { return !document->isLoading(); });
        // The typed text drawn (its frame can take long on a large note) before the save is measured.
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&frames] { ++frames; });
        QTextCursor cursor(document->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(typed);
        window->update();
        settle([&frames] { return frames > 0; });
        QObject::disconnect(counting);

        Saving out;
        QElapsedTimer clock;
        bool stored = false;
        bool finished = false;
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
            if (stored && !document->isLoading() && !finished) {
                out.doneMs = clock.nsecsElapsed() / 1e6;
                finished = true;
            }
        });
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        qint64 last = 0;
        const auto gap = [&](qint64 now) {
            const double ms = (now - last) / 1e6;
            out.stallMs = std::max(out.stallMs, ms);
            if (ms > 2)
                out.busyMs += ms - 1;
            last = now;
        };
        QObject::connect(&beat, &QTimer::timeout, &beat, [&] { gap(clock.nsecsElapsed()); });
        clock.start();
        beat.start();
        QTimer::singleShot(0, window.get(), [&] {
            save(document, [&] {
                stored = true;
                window->update();
            });
        });
        while (!finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            if (clock.elapsed() > 600000) {
                std::printf("  (gave up after 600 s)\n");
                break;
            }
        }
        gap(clock.nsecsElapsed());
        m_page = nullptr;
        m_fixture.navigator().offAllNamed(QStringLiteral("/tabs"));
        settle([] { return true; });
        return out;
    }

    // Opens the stored note in the editor of a shown window, makes `change` (DocumentEdits), draws it, then
    // times the page's leave check and the two checks as they were, `calls` times each, alternately; the
    // medians.
    struct Leave
    {
        double ours = 0;
        double editorBefore = 0; // the note editor's: the plain text walked, the stored one kept from the load
        double stockBefore = 0;  // the stock note page's: the plain text walked, the stored JSON parsed for its own
    };
    Leave measureLeave(qint64 noteId, const QString &change, int calls)
    {
        std::unique_ptr<QQuickWindow> window = showEditorWindow(QStringLiteral("Leave"));
        QQuickItem *edit = window->findChild<QQuickItem *>(QStringLiteral("edit"));
        auto *document = edit->property("documentController").value<RichTextDocumentController *>();
        m_fixture.navigator().offAllNamed(QStringLiteral("/tabs"));
        const NoteItem note = *m_fixture.db()->getNoteItem(noteId).result();
        m_fixture.navigator().toNamed(QStringLiteral("/noteedit"), QVariant::fromValue(note));
        auto *page = qobject_cast<NoteeditController *>(m_fixture.navigator().currentController());
        page->setDocument(document);
        settle([&] { return !document->isLoading(); });
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&frames] { ++frames; });
        if (!DocumentEdits::apply(document->document(), change))
            std::exit(1);
        window->update();
        settle([&frames] { return frames > 0; });
        QObject::disconnect(counting);

        // The plain text of the stored text, as the load worked it out (the earlier check kept it).
        const QString storedPlain = document->plainText();
        std::vector<double> ours, before, stock;
        bool oursAsks = false, beforeAsks = false, stockAsks = false;
        for (int i = 0; i < calls; ++i) {
            QElapsedTimer t;
            t.start();
            oursAsks = page->hasUnsavedChanges();
            ours.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            beforeAsks = !(page->titleText() == note.title && storedPlain == document->currentPlainText());
            before.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            stockAsks = RichText::plainTextOfJson(*note.content).value_or(QString()) != document->currentPlainText();
            stock.push_back(t.nsecsElapsed() / 1e6);
        }
        if (stockAsks != beforeAsks)
            std::printf("  (the earlier checks differ)\n");
        if (oursAsks != beforeAsks)
            std::printf("  (the checks differ: ours %s, before %s)\n", oursAsks ? "asks" : "leaves",
                        beforeAsks ? "asks" : "leaves");
        m_fixture.navigator().offAllNamed(QStringLiteral("/tabs"));
        settle([] { return true; });
        return {bench::spread(ours).median, bench::spread(before).median, bench::spread(stock).median};
    }

    NoteeditController *page() const { return m_page; }
    std::shared_ptr<AppDatabase> db() const { return m_fixture.db(); }

private:
    // Runs the event loop until `until` holds, then 300 ms more (the frames drawn).
    template<class F>
    void settle(F until)
    {
        QElapsedTimer t;
        t.start();
        while (!until() && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        t.restart();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    StockListFixture m_fixture;
    QQmlEngine m_engine;
    NoteeditController *m_page = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int rounds = 5;
    QStringList cases;
    for (int i = 1; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0)
            rounds = std::atoi(argv[i]);
        else
            cases << QString::fromLatin1(argv[i]);
    }
    if (cases.isEmpty())
        cases << QStringLiteral("typed");

    Bench bench;
    if (!bench.ready()) {
        std::fprintf(stderr, "the fixture could not be made\n");
        return 1;
    }
    const QString json = noteOfOneMegabyte();
    const qint64 ours = bench.storeNote(json);
    const qint64 before = bench.storeNote(json);

    for (const QString &which : std::as_const(cases)) {
        if (which == u"leave"_qs) {
            std::printf("case leave: the leave check on a %lld-byte note, 9 calls a round\n",
                        qlonglong(json.toUtf8().size()));
            const char *baseline = "the note editor's check as it was: the title compared, the editor's plain text "
                                   "read from the document (one walk of its paragraphs) and compared with the stored "
                                   "text's plain text, which the load worked out";
            const char *stockBaseline = "the stock note page's check as it was: the stored JSON parsed for its plain "
                                        "text and compared with the editor's plain text read from the document";
            const std::pair<const char *, const char *> edits[] = {
                {"untouched", ""}, {"a word typed", "type: one more word"}, {"a word typed and undone", "undone: one more word"}};
            for (const auto &[name, edit] : edits) {
                bench::Comparison check(std::string("leave check, ") + name + ", median of the calls", baseline);
                bench::Comparison stockCheck(std::string("leave check, ") + name + ", against the stock note page's",
                                             stockBaseline);
                for (int round = 0; round < rounds; ++round) {
                    const Bench::Leave l = bench.measureLeave(ours, QString::fromUtf8(edit), 9);
                    check.add(l.ours, l.editorBefore);
                    stockCheck.add(l.ours, l.stockBefore);
                    std::printf("  %s, round %d: ours %.3f ms, the editor's before %.3f ms, the stock page's before "
                                "%.3f ms\n", name, round + 1, l.ours, l.editorBefore, l.stockBefore);
                    std::fflush(stdout);
                }
                check.print();
                stockCheck.print();
            }
            std::printf("target: the check holds the UI thread for no time that grows with the note\n\n");
            std::fflush(stdout);
            continue;
        }
        const QString typed = which == u"code"_qs ? u" 浦发银行"_qs : u" one more word"_qs;
        std::printf("case %s: a %lld-byte note, \"%s\" typed at its end\n", qPrintable(which),
                    qlonglong(json.toUtf8().size()), qPrintable(typed));
        std::fflush(stdout);
        const char *baseline =
            "the same edited note saved as the editor did before, on the UI thread: its JSON read from the "
            "document, the stock codes linked, the linked text loaded into the document again, then the same "
            "awaited write";
        bench::Comparison stall("longest UI-thread stall from Save until the note is stored and drawn", baseline);
        bench::Comparison busy("UI-thread time held in stretches over 2 ms, Save to stored and drawn", baseline);
        bench::Comparison done("Save to stored, shown and drawn (wall time)", baseline);
        for (int round = 0; round < rounds; ++round) {
            const Saving o = bench.measure(ours, typed, [&](RichTextDocumentController *, std::function<void()> stored) {
                FutureUtils::onDone(bench.page()->saveOnly(), bench.page(), [stored](const QFuture<bool> &f) {
                    if (!f.result())
                        std::printf("  (the save failed)\n");
                    stored();
                });
            });
            const Saving b = bench.measure(before, typed, [&](RichTextDocumentController *doc, std::function<void()> stored) {
                // The title rule read the plain text, then the JSON was read and parsed.
                const QString plain = doc->currentPlainText();
                const QJsonArray ops = RichText::parse(doc->toJson()).value_or(QJsonArray());
                std::shared_ptr<AppDatabase> db = bench.db();
                FutureUtils::onDone(db->select(db->stockItems), doc, [db, doc, ops, before, stored](const QFuture<QList<StockItem>> &stocks) {
                    const QString content =
                        RichText::normalizedJson(StockLinkUtils::wrapStockCodesInDelta(ops, stocks.result()));
                    doc->load(content);
                    NoteItemsCompanion row{.id = before, .title = QStringLiteral("Large")};
                    row.content = std::optional<QString>(content);
                    FutureUtils::onDone(db->addNoteOnConflictUpdate(row), doc, [stored](const QFuture<void> &) { stored(); });
                });
                Q_UNUSED(plain);
            });
            stall.add(o.stallMs, b.stallMs);
            busy.add(o.busyMs, b.busyMs);
            done.add(o.doneMs, b.doneMs);
            std::printf("  round %d: ours stall %.1f ms, busy %.1f ms, done %.0f ms; before: stall %.1f ms, busy "
                        "%.1f ms, done %.0f ms\n",
                        round + 1, o.stallMs, o.busyMs, o.doneMs, b.stallMs, b.busyMs, b.doneMs);
            std::fflush(stdout);
        }
        stall.print();
        busy.print();
        done.print();
        std::printf("target: longest stall of ours <= 50 ms\n\n");
        std::fflush(stdout);
    }
    return 0;
}

// Opening large notes in a shown window: how soon the first screen of the note is drawn and how long the
// UI thread is held at most while the note opens (a 1 ms timer that does not get its turn measures the
// stall), against Qt's own HTML import of the same text without pictures into a bare TextEdit.
//
//   bench_large_notes [rounds] [cases...]     cases: note (1 MB, default), word (256 KB without a break),
//                                               runs (100,000 format runs)
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>
#include <QTimer>

#include "bench_report.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Content
{
    QString json;
    QString html;
};

const char16_t *const kWords[] = {u"招商银行", u"市盈率", u"分红", u"buy point ", u"the quarter ", u"现金流",
                                  u"毛利率上升，", u"valuation ", u"长期持有。", u"position "};

// About 1 MB of text in short paragraphs, with bold and coloured runs and links.
Content noteOfOneMegabyte()
{
    QJsonArray ops;
    QString html = QStringLiteral("<html><body><p>");
    qsizetype bytes = 0;
    for (int i = 0; bytes < 1024 * 1024; ++i) {
        QString plain;
        for (int w = 0; w < 12; ++w)
            plain += QString::fromUtf16(kWords[(i + w * 7) % 10]);
        ops.append(QJsonObject{{"insert", plain}});
        html += plain.toHtmlEscaped();
        bytes += plain.toUtf8().size();
        if (i % 3 == 0) {
            ops.append(QJsonObject{{"insert", u"重点"_qs}, {"attributes", QJsonObject{{"bold", true}}}});
            html += QStringLiteral("<b>重点</b>");
            ops.append(QJsonObject{{"insert", u"红色"_qs}, {"attributes", QJsonObject{{"color", "#F44336"}}}});
            html += QStringLiteral("<span style=\"color:#f44336;\">红色</span>");
        }
        if (i % 5 == 0) {
            const QString href = QStringLiteral("https://example.com/page/%1").arg(i);
            ops.append(QJsonObject{{"insert", u"链接"_qs}, {"attributes", QJsonObject{{"link", href}}}});
            html += QStringLiteral("<a href=\"%1\">链接</a>").arg(href);
        }
        if (i % 2 == 1) {
            ops.append(QJsonObject{{"insert", "\n"}});
            html += QStringLiteral("</p><p>");
        }
    }
    ops.append(QJsonObject{{"insert", "\n"}});
    html += QStringLiteral("</p></body></html>");
    return {RichText::toJsonText(ops), html};
}

// One paragraph: a 256 KB word with no place to break it.
Content wordWithoutBreaks()
{
    QString word;
    for (int i = 0; i < 256 * 1024; ++i)
        word += QChar(u'a' + i % 26);
    const QJsonArray ops{QJsonObject{{"insert", word + u'\n'}}};
    return {RichText::toJsonText(ops), QStringLiteral("<html><body><p>%1</p></body></html>").arg(word)};
}

// 100,000 runs of alternating formats, 50 to a paragraph.
Content formatRuns()
{
    QJsonArray ops;
    QString html = QStringLiteral("<html><body><p>");
    for (int i = 0; i < 100000; ++i) {
        const QString text = QStringLiteral("run%1 ").arg(i % 1000);
        if (i % 2) {
            ops.append(QJsonObject{{"insert", text}, {"attributes", QJsonObject{{"bold", true}}}});
            html += QStringLiteral("<b>%1</b>").arg(text);
        } else {
            ops.append(QJsonObject{{"insert", text}});
            html += text;
        }
        if (i % 50 == 49) {
            ops.append(QJsonObject{{"insert", "\n"}});
            html += QStringLiteral("</p><p>");
        }
    }
    ops.append(QJsonObject{{"insert", "\n"}});
    html += QStringLiteral("</p></body></html>");
    return {RichText::toJsonText(ops), html};
}

struct Opening
{
    double firstScreenMs = -1; // the first frame that shows text of the note
    double allInMs = -1;       // the whole note in the document and drawn
    double maxStallMs = 0;     // the longest time the UI thread did not come back to its event loop
};

// Shows `qml` (a Window with an item named "edit"), then opens the note with `open` and runs the event loop
// until `done` says the note is all in and one more frame is drawn.
template<class Open, class Done, class HasText>
Opening measure(QQmlEngine &engine, const QByteArray &qml, Open open, Done done, HasText hasText)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Note.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    window->resize(800, 900);
    window->show();
    QQuickItem *edit = window->findChild<QQuickItem *>(QStringLiteral("edit"));
    QTextDocument *doc = edit->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    // Settle: the empty window drawn.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    Opening out;
    QElapsedTimer clock;
    bool finished = false;
    bool opened = false;
    bool allIn = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        if (out.firstScreenMs < 0 && hasText(doc))
            out.firstScreenMs = now;
        if (allIn && !finished) {
            out.allInMs = now;
            finished = true;
        }
    });
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    qint64 last = 0;
    QObject::connect(&beat, &QTimer::timeout, &beat, [&] {
        const qint64 now = clock.nsecsElapsed();
        out.maxStallMs = std::max(out.maxStallMs, (now - last) / 1e6);
        last = now;
    });
    clock.start();
    beat.start();
    // The opening itself runs from the event loop, as a tap would start it.
    QTimer::singleShot(0, window.get(), [&] {
        open(edit, doc);
        opened = true;
        window->update();
    });
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (opened && !allIn && done(edit)) {
            allIn = true;
            window->update();
        }
        if (clock.elapsed() > 600000) {
            std::printf("  (gave up after 600 s)\n");
            break;
        }
    }
    // The last stretch up to now counts as well.
    out.maxStallMs = std::max(out.maxStallMs, (clock.nsecsElapsed() - last) / 1e6 - 50);
    return out;
}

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
        cases << QStringLiteral("note");

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QByteArray oursQml = R"(
        import QtQuick
        import Pelomar
        Window { Flickable { anchors.fill: parent; contentHeight: edit.height
            RichTextViewer { id: edit; objectName: "edit"; width: 780 } } })";
    const QByteArray bareQml = R"(
        import QtQuick
        Window { Flickable { anchors.fill: parent; contentHeight: edit.height
            TextEdit { id: edit; objectName: "edit"; width: 780; readOnly: true; wrapMode: TextEdit.Wrap
                       textFormat: TextEdit.RichText; font.pixelSize: 15 } } })";
    const auto hasText = [](QTextDocument *doc) { return doc->characterCount() > 1; };

    for (const QString &which : std::as_const(cases)) {
        const Content content = which == u"word"_qs ? wordWithoutBreaks()
                                : which == u"runs"_qs ? formatRuns()
                                                     : noteOfOneMegabyte();
        std::printf("case %s: %lld bytes of JSON, %lld of HTML\n", qPrintable(which),
                    qlonglong(content.json.toUtf8().size()), qlonglong(content.html.toUtf8().size()));
        std::fflush(stdout);
        bench::Comparison first(
            "first screen: the first frame showing the note, from the tap (ours: RichTextViewer.load)",
            "a bare TextEdit (textFormat RichText) given the same text as HTML without pictures, Qt's own import "
            "and layout on the UI thread, to its first frame");
        bench::Comparison stall("longest UI-thread stall while the note opens",
                                "the same bare TextEdit's longest stall (its whole import and layout)");
        std::vector<double> oursAll, bareAll;
        for (int round = 0; round < rounds; ++round) {
            const Opening ours = measure(
                engine, oursQml,
                [&](QQuickItem *edit, QTextDocument *) {
                    edit->property("documentController").value<RichTextDocumentController *>()->load(content.json);
                },
                [](QQuickItem *edit) {
                    return !edit->property("documentController").value<RichTextDocumentController *>()->isLoading();
                },
                hasText);
            const Opening bare = measure(
                engine, bareQml, [&](QQuickItem *, QTextDocument *doc) { doc->setHtml(content.html); },
                [](QQuickItem *) { return true; }, hasText);
            first.add(ours.firstScreenMs, bare.firstScreenMs);
            stall.add(ours.maxStallMs, bare.maxStallMs);
            oursAll.push_back(ours.allInMs);
            bareAll.push_back(bare.allInMs);
            std::printf("  round %d: ours first %.0f ms, all in %.0f ms, stall %.1f ms; baseline first %.0f ms, "
                        "stall %.1f ms\n",
                        round + 1, ours.firstScreenMs, ours.allInMs, ours.maxStallMs, bare.firstScreenMs,
                        bare.maxStallMs);
            std::fflush(stdout);
        }
        first.print(1.2);
        stall.print();
        const bench::Spread all = bench::spread(oursAll), bareSpread = bench::spread(bareAll);
        std::printf("whole note in and drawn, ours ms: min %.0f median %.0f max %.0f (baseline min %.0f median %.0f "
                    "max %.0f)\n",
                    all.min, all.median, all.max, bareSpread.min, bareSpread.median, bareSpread.max);
        std::printf("target: longest stall of ours <= 50 ms\n\n");
        std::fflush(stdout);
    }
    return 0;
}

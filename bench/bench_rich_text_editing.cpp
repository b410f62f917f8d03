// Editing a large rich-text document: 1,000 characters typed at the caret into a 1.6 MB document with 500
// pictures and 2,000 links, in the app's editor (a TextEdit with our document and editing controllers; the
// keys' handling, not the drawing), and the save conversion of the edited document to its stored JSON. Baselines on the
// same content in the same run: a bare TextEdit (no controllers of ours) whose document holds the same
// content imported from HTML by Qt, typed into the same way, and Qt's own HTML export of that document.
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_document_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(PelomarPlugin)

namespace {

constexpr int kPictures = 500;
constexpr int kLinks = 2000;
constexpr qsizetype kTextBytes = 1600 * 1024;
int kKeys = 1000; // or the first argument

const char16_t *const kWords[] = {u"招商银行", u"市盈率", u"分红", u"buy point ", u"the quarter ", u"现金流",
                                  u"毛利率上升，", u"valuation ", u"长期持有。", u"position "};

struct Content
{
    QString json;
    QString html;
};

Content makeContent()
{
    QJsonArray ops;
    // One paragraph per line, as the stored form has one block per line (a <br> would keep it all in one).
    QString html = QStringLiteral("<html><body><p>");
    qsizetype bytes = 0;
    int pictures = 0;
    int links = 0;
    int i = 0;
    while (bytes < kTextBytes || pictures < kPictures || links < kLinks) {
        QString plain;
        for (int w = 0; w < 12; ++w)
            plain += QString::fromUtf16(kWords[(i + w * 7) % 10]);
        ++i;
        ops.append(QJsonObject{{"insert", plain}});
        html += plain.toHtmlEscaped();
        bytes += plain.toUtf8().size();
        if (i % 3 == 0) {
            ops.append(QJsonObject{{"insert", u"重点"_qs}, {"attributes", QJsonObject{{"bold", true}}}});
            html += QStringLiteral("<b>重点</b>");
            ops.append(QJsonObject{{"insert", u"红色"_qs}, {"attributes", QJsonObject{{"color", "#F44336"}}}});
            html += QStringLiteral("<span style=\"color:#f44336;\">红色</span>");
        }
        if (links < kLinks) {
            const QString href = links % 2 ? QStringLiteral("https://example.com/page/%1").arg(links)
                                           : QStringLiteral("pelomar://stock/sh6%1").arg(links, 5, 10, QLatin1Char('0'));
            ops.append(QJsonObject{{"insert", u"链接"_qs + QString::number(links)},
                                   {"attributes", QJsonObject{{"link", href}}}});
            html += QStringLiteral("<a href=\"%1\">链接%2</a>").arg(href.toHtmlEscaped()).arg(links);
            ++links;
        }
        if (pictures < kPictures && i % 4 == 0) {
            const QString src = QStringLiteral("assets/images/picture_%1.png").arg(pictures);
            ops.append(QJsonObject{{"insert", QJsonObject{{"image", src}}}});
            html += QStringLiteral("<img src=\"%1\" width=\"240\" height=\"135\">").arg(src);
            ++pictures;
        }
        ops.append(QJsonObject{{"insert", "\n"}});
        html += QStringLiteral("</p><p>");
    }
    html += QStringLiteral("</p></body></html>");
    return {RichText::toJsonText(ops), html};
}

struct Stats
{
    int slowest = 0; // the key that took longest
    double median = 0;
    double p99 = 0;
    double max = 0;
    double total = 0;
};

Stats statsOf(std::vector<double> times)
{
    Stats s;
    for (double t : times)
        s.total += t;
    s.slowest = int(std::max_element(times.begin(), times.end()) - times.begin());
    std::sort(times.begin(), times.end());
    s.median = times[times.size() / 2];
    s.p99 = times[std::min(times.size() - 1, size_t(times.size() * 0.99))];
    s.max = times.back();
    return s;
}

// Types kKeys characters at a caret in the middle of the text, one key press and release at a time, each
// timed until its events (and what they queue) are handled. Every 50th key is a Ctrl+B (bold at the caret)
// in the app's editor, where it is handled by the editing controller.
Stats typeInto(QQuickItem *edit, bool withShortcuts)
{
    edit->forceActiveFocus();
    const int middle = edit->property("length").toInt() / 2;
    edit->setProperty("cursorPosition", middle);
    QCoreApplication::processEvents();
    const int before = edit->property("length").toInt();
    std::vector<double> times;
    times.reserve(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        const bool shortcut = withShortcuts && k % 50 == 49;
        const int key = shortcut ? Qt::Key_B : Qt::Key_A + k % 26;
        const Qt::KeyboardModifiers mods = shortcut ? Qt::ControlModifier : Qt::NoModifier;
        const QString text = shortcut ? QString() : QString(QChar(u'a' + k % 26));
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(edit, &release);
        QCoreApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    const int typed = edit->property("length").toInt() - before;
    if (typed != kKeys - (withShortcuts ? kKeys / 50 : 0))
        std::printf("warning: %d characters arrived\n", typed);
    return statsOf(times);
}

template<class F>
double medianMs(int runs, F f)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::unique_ptr<QQuickWindow> windowWith(QQmlEngine &engine, const QByteArray &qml, QQuickItem **edit)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Editor.qml")));
    QObject *object = component.create();
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    auto window = std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow *>(object));
    // Not shown: the keys' handling (events, the controllers, the document's layout) is measured, not the
    // drawing, which the offscreen platform does in software on this thread.
    window->resize(800, 1000);
    *edit = window->findChild<QQuickItem *>(QStringLiteral("edit"));
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1)
        kKeys = std::max(1, std::atoi(argv[1]));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The pictures exist for both sides (a missing one is looked up again at every layout by Qt's side).
    QTemporaryDir pictures;
    QDir(pictures.path()).mkpath(QStringLiteral("assets/images"));
    {
        QImage picture(240, 135, QImage::Format_RGB32);
        picture.fill(QColor(0x21, 0x96, 0xF3));
        for (int i = 0; i < kPictures; ++i)
            picture.save(pictures.filePath(QStringLiteral("assets/images/picture_%1.png").arg(i)));
    }
    const Content content = makeContent();
    std::printf("document: %lld bytes of JSON, %lld of HTML, %d pictures, %d links; %d keys typed\n",
                qlonglong(content.json.toUtf8().size()), qlonglong(content.html.toUtf8().size()), kPictures, kLinks,
                kKeys);

    QQuickItem *ours = nullptr;
    auto oursWindow = windowWith(engine, R"(
        import QtQuick
        import Pelomar
        Window { RichTextEditor { objectName: "edit"; width: 780 } })", &ours);
    ours->setProperty("assetRoot", pictures.filePath(QStringLiteral("assets")));
    auto *host = ours->property("documentController").value<RichTextDocumentController *>();
    QElapsedTimer phase;
    phase.start();
    host->load(content.json);
    // The pictures are read off the UI thread: typing starts once they are in.
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    std::printf("ours: loaded, pictures read, in %lld ms\n", phase.elapsed());
    std::fflush(stdout);
    const Stats oursTyping = typeInto(ours, true);

    QQuickItem *bare = nullptr;
    auto bareWindow = windowWith(engine, R"(
        import QtQuick
        Window { TextEdit { objectName: "edit"; width: 780; wrapMode: TextEdit.Wrap; textFormat: TextEdit.PlainText } })",
                                 &bare);
    phase.restart();
    QTextDocument *bareDoc = bare->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    bareDoc->setBaseUrl(QUrl::fromLocalFile(pictures.path() + u'/'));
    bareDoc->setHtml(content.html);
    QCoreApplication::processEvents();
    std::printf("baseline: loaded in %lld ms\n", phase.elapsed());
    std::fflush(stdout);
    const Stats bareTyping = typeInto(bare, false);

    QTextDocument *oursDoc = host->document();
    qsizetype sink = 0;
    const double oursSave = medianMs(5, [&] { sink += RichText::encodeJson(oursDoc).size(); });
    const double qtSave = medianMs(5, [&] { sink += bareDoc->toHtml().size(); });

    std::printf("baseline: a bare TextEdit (none of our controllers) whose document is Qt's import of the same content as HTML, "
                "the same keys typed (Ctrl+B there does nothing)\n");
    std::printf("keystroke, ours:     median %.2f ms, p99 %.2f ms, max %.2f ms (key %d), all %.0f ms (p99 target < 16 ms)\n",
                oursTyping.median, oursTyping.p99, oursTyping.max, oursTyping.slowest, oursTyping.total);
    std::printf("keystroke, baseline: median %.2f ms, p99 %.2f ms, max %.2f ms (key %d), all %.0f ms\n", bareTyping.median,
                bareTyping.p99, bareTyping.max, bareTyping.slowest, bareTyping.total);
    std::printf("keystroke p99 ratio ours / baseline: %.2f\n", oursTyping.p99 / bareTyping.p99);
    std::printf("baseline: Qt's own HTML export (QTextDocument::toHtml) of the baseline document\n");
    std::printf("save: ours (stored JSON) %.1f ms, Qt HTML export %.1f ms, ratio %.2f\n", oursSave, qtSave,
                oursSave / qtSave);
    return sink == 42 ? 1 : 0;
}

// Editing a large rich-text document: 1,000 characters typed at the caret into a 1.6 MB document with 500
// pictures and 2,000 links, in the app's editor (a TextEdit with our document and editing controllers, in
// an offscreen window), and the save conversion of the edited document to its stored JSON. Baselines on the
// same content in the same run: a bare TextEdit holding the document as Qt's rich text (HTML), typed into
// the same way, and Qt's own HTML export of that document.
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
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(PelomarPlugin)

namespace {

constexpr int kPictures = 500;
constexpr int kLinks = 2000;
constexpr qsizetype kTextBytes = 1600 * 1024;
constexpr int kKeys = 1000;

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
    QString html = QStringLiteral("<html><body>");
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
        html += QStringLiteral("<br>");
    }
    html += QStringLiteral("</body></html>");
    return {RichText::toJsonText(ops), html};
}

struct Stats
{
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
    std::sort(times.begin(), times.end());
    s.median = times[times.size() / 2];
    s.p99 = times[std::min(times.size() - 1, size_t(times.size() * 0.99))];
    s.max = times.back();
    return s;
}

// Types kKeys characters at a caret in the middle of the text, one key press and release at a time, each
// timed until its events (and what they queue) are handled. Every 50th key is a Ctrl+B (bold at the caret)
// in the app's editor, where it is handled by the editing controller.
Stats typeInto(QQuickWindow &window, QQuickItem *edit, bool withShortcuts)
{
    edit->forceActiveFocus();
    const int middle = edit->property("length").toInt() / 2;
    edit->setProperty("cursorPosition", middle);
    QCoreApplication::processEvents();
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
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(&window, &release);
        QCoreApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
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
    window->resize(800, 1000);
    window->show();
    *edit = window->findChild<QQuickItem *>(QStringLiteral("edit"));
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const Content content = makeContent();
    std::printf("document: %lld bytes of JSON, %lld of HTML, %d pictures, %d links; %d keys typed\n",
                qlonglong(content.json.toUtf8().size()), qlonglong(content.html.toUtf8().size()), kPictures, kLinks,
                kKeys);

    QQuickItem *ours = nullptr;
    auto oursWindow = windowWith(engine, R"(
        import QtQuick
        import Pelomar
        Window { RichTextEditor { objectName: "edit"; width: 780; assetRoot: "/nonexistent-assets" } })", &ours);
    auto *host = ours->property("documentController").value<RichTextDocumentController *>();
    host->load(content.json);
    QCoreApplication::processEvents();
    const Stats oursTyping = typeInto(*oursWindow, ours, true);

    QQuickItem *bare = nullptr;
    auto bareWindow = windowWith(engine, R"(
        import QtQuick
        Window { TextEdit { objectName: "edit"; width: 780; wrapMode: TextEdit.Wrap; textFormat: TextEdit.RichText } })",
                                 &bare);
    bare->setProperty("text", content.html);
    QCoreApplication::processEvents();
    const Stats bareTyping = typeInto(*bareWindow, bare, false);

    QTextDocument *oursDoc = host->document();
    QTextDocument *bareDoc = bare->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    qsizetype sink = 0;
    const double oursSave = medianMs(5, [&] { sink += RichText::encodeJson(oursDoc).size(); });
    const double qtSave = medianMs(5, [&] { sink += bareDoc->toHtml().size(); });

    std::printf("baseline: a bare TextEdit with the same document as Qt rich text (HTML), the same keys typed\n");
    std::printf("keystroke, ours:     median %.2f ms, p99 %.2f ms, max %.2f ms, all %.0f ms (p99 target < 16 ms)\n",
                oursTyping.median, oursTyping.p99, oursTyping.max, oursTyping.total);
    std::printf("keystroke, baseline: median %.2f ms, p99 %.2f ms, max %.2f ms, all %.0f ms\n", bareTyping.median,
                bareTyping.p99, bareTyping.max, bareTyping.total);
    std::printf("keystroke p99 ratio ours / baseline: %.2f\n", oursTyping.p99 / bareTyping.p99);
    std::printf("baseline: Qt's own HTML export (QTextDocument::toHtml) of the baseline document\n");
    std::printf("save: ours (stored JSON) %.1f ms, Qt HTML export %.1f ms, ratio %.2f\n", oursSave, qtSave,
                oursSave / qtSave);
    return sink == 42 ? 1 : 0;
}

// A 1 MB rich-text document (text with 500 pictures and 2,000 links, some bold and coloured runs): read from
// its stored JSON into a QTextDocument with our embed handler, laid out at a fixed width, and written back,
// against QTextDocument's own HTML import of the same content without its pictures (Qt looks each missing
// picture up from the disk as it lays out, seconds for 500) and its HTML export of the same content.
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_embed_handler.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextDocument>

#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds one document twice, as a JSON list of insert operations and as HTML, and times two
// comparisons over 7 interleaved rounds. The load side fills a fresh QTextDocument each round and
// asks for its size; the save side writes out two documents that were loaded once before the
// rounds and are not changed by them. The HTML keeps its pictures for the save comparison and
// loses them for the load comparison. Sizes and lengths are summed in one counter that the exit
// status reads, so the results are used.
constexpr int kPictures = 500;
constexpr int kLinks = 2000;
constexpr qsizetype kTextBytes = 1024 * 1024;
constexpr qreal kWidth = 800;

const char16_t *const kWords[] = {u"招商银行", u"市盈率", u"分红", u"buy point ", u"the quarter ", u"现金流",
                                  u"毛利率上升，", u"valuation ", u"长期持有。", u"position "};

struct Content
{
    QString json;
    QString html;
};

// The same document in both forms.
Content makeContent()
{
    QJsonArray ops;
    QString html = QStringLiteral("<html><body>");
    qsizetype bytes = 0;
    int pictures = 0;
    int links = 0;
    int paragraph = 0;
    int i = 0;
    // Runs until all three amounts are reached. Links come one per pass and pictures every fourth,
    // so both are complete after pass 2,000; the text needs several thousand passes more, which
    // leaves the later part without links or pictures.
    while (bytes < kTextBytes || pictures < kPictures || links < kLinks) {
        QString plain;
        // Steps of 7 through 10 words visit each word once before repeating, so 12 steps use all
        // of them and two twice. With i = 0 the order starts 0, 7, 4, 1.
        for (int w = 0; w < 12; ++w)
            plain += QString::fromUtf16(kWords[(i + w * 7) % 10]);
        ++i;
        ops.append(QJsonObject{{"insert", plain}});
        html += plain.toHtmlEscaped();
        // Counts only the plain words in UTF-8, not the bold, coloured or link runs nor the JSON
        // around them, so the stored form is larger than kTextBytes.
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
        // A line ends after every second pass, so each line holds two runs of words with their
        // extras.
        if (++paragraph % 2 == 0) {
            ops.append(QJsonObject{{"insert", "\n"}});
            html += QStringLiteral("<br>");
        }
    }
    ops.append(QJsonObject{{"insert", "\n"}});
    html += QStringLiteral("</body></html>");
    return {RichText::toJsonText(ops), html};
}

template<class F>
double timedMs(F f)
{
    // Covers the whole call, including the destruction of documents created inside f.
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QGuiApplication, which picks its platform plugin when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const Content content = makeContent();
    std::printf("document: %lld bytes of JSON, %lld of HTML, %d pictures, %d links\n",
                qlonglong(content.json.toUtf8().size()), qlonglong(content.html.toUtf8().size()), kPictures, kLinks);

    constexpr int rounds = 7;
    qsizetype sink = 0;
    QString noPictures = content.html;
    // The generated sources hold no '>', so the pattern takes out each picture tag whole and
    // nothing else.
    noPictures.remove(QRegularExpression(QStringLiteral("<img [^>]*>")));
    bench::Comparison load("load + layout: our JSON decode with the embed handler, laid out at 800 px",
                           "QTextDocument::setHtml of the same text, runs and links without the pictures, laid out "
                           "at 800 px");
    bench::Comparison save("save: our JSON encode of the loaded document",
                           "QTextDocument::toHtml of the same content, pictures included");
    QTextDocument ours;
    // Declared after the document it is given, so it is destroyed first; the timed block keeps the
    // same order.
    RichTextEmbedHandler handler(&ours, QStringLiteral("/nonexistent-assets"));
    ours.setTextWidth(kWidth);
    RichText::decodeJson(content.json, &ours);
    // Asking for the size makes Qt finish the layout of the whole document, which it may otherwise
    // do only in part.
    sink += qsizetype(ours.documentLayout()->documentSize().height());
    // Compares against the normalized form of the input, as equal content may be written
    // differently. A mismatch only prints a warning and leaves the exit status alone.
    if (RichText::encodeJson(&ours) != RichText::normalizedJson(*RichText::parse(content.json)))
        std::printf("warning: the document did not come back unchanged\n");
    // Loaded once with its pictures and outside the timing, to serve as the source for toHtml
    // below.
    QTextDocument qt;
    qt.setTextWidth(kWidth);
    qt.setHtml(content.html);
    sink += qsizetype(qt.documentLayout()->documentSize().height());
    for (int round = 0; round < rounds; ++round) {
        const double a = timedMs([&] {
            QTextDocument doc;
            RichTextEmbedHandler h(&doc, QStringLiteral("/nonexistent-assets"));
            doc.setTextWidth(kWidth);
            RichText::decodeJson(content.json, &doc);
            sink += qsizetype(doc.documentLayout()->documentSize().height());
        });
        const double b = timedMs([&] {
            QTextDocument doc;
            // The same width as on the other side, set before the content in both, so the lines
            // wrap at the same limit.
            doc.setTextWidth(kWidth);
            doc.setHtml(noPictures);
            sink += qsizetype(doc.documentLayout()->documentSize().height());
        });
        load.add(a, b);
        const double c = timedMs([&] { sink += RichText::encodeJson(&ours).size(); });
        const double d = timedMs([&] { sink += qt.toHtml().size(); });
        save.add(c, d);
    }
    // The targets are only printed beside the ratios; missing one does not fail the run.
    load.print(1.2);
    save.print(1.5);
    return sink == 42 ? 1 : 0;
}

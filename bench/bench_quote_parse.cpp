// Parsing a real-sized quote answer (800 records, GBK) into quote models, against a plain loop that
// builds the same seven-field models from the same bytes and skips every check.
#include "common/https/yd_api.h"

#include "bench_report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Encodes one 800-record GBK answer before any timing, then in each of 60 rounds times
// YdApi::modelsFromAnswer and plainLoop on those same bytes, one right after the other, and hands
// each pair of times to bench::Comparison. The records mix three markets with different field
// counts, so both readers must pick field positions by market. The model lists of the last round
// are compared at the end, and the exit status rests on that comparison, not on the times.
const char16_t *const kNames[] = {u"浦发银行", u"平安银行", u"贵州茅台", u"腾讯控股", u"招商银行",
                                  u"宁德时代", u"五粮液", u"中国平安", u"比亚迪", u"东方财富"};

// One record as the service sends it: 88 fields for A-shares, 78 for hk, 70 for us.
QString record(int i)
{
    // The last digit of i picks the market: 0 to 5 A-shares, 6 and 7 hk, 8 and 9 us, so 800
    // records hold 480, 160 and 160.
    const int kind = i % 10;
    QString key;
    int fields = 88;
    if (kind < 6) {
        // Odd numbers get sh6 and even ones sz0: 1 gives sh600001, 10 gives sz000010.
        key = (i % 2 ? u"sh6"_qs : u"sz0"_qs) + QString::number(i).rightJustified(5, u'0');
    } else if (kind < 8) {
        key = u"hk"_qs + QString::number(i).rightJustified(5, u'0');
        fields = 78;
    } else {
        key = u"usT"_qs + QString::number(i);
        fields = 70;
    }
    QStringList f;
    for (int k = 0; k < fields; ++k) {
        switch (k) {
        case 0: f.append(u"1"_qs); break;
        case 1: f.append(QString::fromUtf16(kNames[i % 10])); break;
        case 2: f.append(key.mid(2)); break;
        case 30: f.append(u"20240305150003"_qs); break;
        // Lies between 1 and 50.99 before rounding, so never zero; i = 0 and k = 3 give 1.39,
        // written with one decimal as 1.4.
        default: f.append(QString::number(1 + (i * 7 + k * 13) % 5000 / 100.0, 'f', k % 3 + 1));
        }
    }
    return u"v_"_qs + key + u"=\""_qs + f.join(u'~') + u"\";\n"_qs;
}

std::optional<QString> ratio(const QList<QStringView> &f, int i)
{
    if (i >= f.size() || f.at(i).isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = f.at(i).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Minus zero becomes plain 0, and whole numbers lose their decimals: 12.0 gives 12, 12.5 gives
    // 12.50.
    return QString::number(v == 0 ? 0.0 : v, 'f', v == std::trunc(v) ? 0 : 2);
}

// What a quick hand-written reader would do: decode, split records and fields, convert the numbers,
// fill the models.
QList<StockTxModel> plainLoop(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    const QString text = dec.decode(bytes);
    QList<StockTxModel> out;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        // Also drops a line without '=', where indexOf returns -1.
        if (eq < 3)
            continue;
        const QStringView key = line.mid(2, eq - 2);
        // Starts after the opening quote and ends before the closing one. The fields are views
        // into text, so text has to outlive them.
        const QList<QStringView> f = line.mid(eq + 2, line.lastIndexOf(u'"') - eq - 2).split(u'~');
        if (f.size() < 4)
            continue;
        const QStringView market = key.left(2);
        StockTxModel m;
        m.marketType = market.toString();
        m.name = f.at(1).toString();
        m.code = key.toString();
        // Only hk prices are reformatted, so 1.8 becomes 1.80 there and stays 1.8 elsewhere.
        m.currentPrice = market == u"hk" ? QString::number(f.at(3).toDouble(), 'f', 2) : f.at(3).toString();
        const bool hk = market == u"hk", us = market == u"us";
        m.peRatioTtm = ratio(f, hk ? 57 : 39);
        m.pbRatio = ratio(f, hk ? 58 : us ? 51 : 46);
        m.totalMarketCap = ratio(f, 45);
        out.append(std::move(m));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString answer;
    for (int i = 0; i < 800; ++i)
        answer += record(i);
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(answer);

    const int rounds = 60;
    bench::Comparison cmp("checked parse of an 800-record GBK answer to quote models (YdApi::modelsFromAnswer)",
                          "a plain loop over the same bytes: GBK decode, split, the same seven-field models, no "
                          "checks");
    std::optional<QList<StockTxModel>> got;
    QList<StockTxModel> plainModels;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        got = YdApi::modelsFromAnswer(bytes);
        const double ours = t.nsecsElapsed() / 1e6;
        t.restart();
        plainModels = plainLoop(bytes);
        cmp.add(ours, t.nsecsElapsed() / 1e6);
    }
    // No result counts as -1, which can't pass the check for 800 below.
    const qsizetype models = got ? got->size() : -1;
    // Both sides must build the same models, or the comparison says nothing.
    const bool same = got && *got == plainModels;
    std::printf("answer: %lld bytes, %lld records; %s\n", qlonglong(bytes.size()), qlonglong(plainModels.size()),
                same ? "both built the same models" : "OTHER MODELS");
    cmp.print(1.5);
    return models == 800 && same ? 0 : 1;
}

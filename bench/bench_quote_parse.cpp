// Parsing a real-sized quote answer (800 records, GBK) into quote models, against a plain
// split-and-convert loop over the same bytes that skips every check.
#include "common/https/yd_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char16_t *const kNames[] = {u"浦发银行", u"平安银行", u"贵州茅台", u"腾讯控股", u"招商银行",
                                  u"宁德时代", u"五粮液", u"中国平安", u"比亚迪", u"东方财富"};

// One record as the service sends it: 88 fields for A-shares, 78 for hk, 70 for us.
QString record(int i)
{
    const int kind = i % 10;
    QString key;
    int fields = 88;
    if (kind < 6) {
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
        default: f.append(QString::number(1 + (i * 7 + k * 13) % 5000 / 100.0, 'f', k % 3 + 1));
        }
    }
    return u"v_"_qs + key + u"=\""_qs + f.join(u'~') + u"\";\n"_qs;
}

// What a quick hand-written reader would do: decode, split lines and fields, convert the numbers.
qsizetype plainLoop(const QByteArray &bytes, double *sink)
{
    QStringDecoder dec("GBK");
    const QString text = dec.decode(bytes);
    qsizetype n = 0;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 2)
            continue;
        const QStringView body = line.mid(eq + 2, line.lastIndexOf(u'"') - eq - 2);
        const QList<QStringView> f = body.split(u'~');
        if (f.size() < 4)
            continue;
        *sink += f.at(3).toDouble();
        if (f.size() > 46)
            *sink += f.at(39).toDouble() + f.at(45).toDouble() + f.at(46).toDouble();
        ++n;
    }
    return n;
}

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    std::vector<double> ours, plain;
    qsizetype models = 0, plainRecords = 0;
    double sink = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const auto got = YdApi::modelsFromAnswer(bytes);
        ours.push_back(t.nsecsElapsed() / 1e6);
        models = got ? got->size() : -1;

        t.restart();
        plainRecords = plainLoop(bytes, &sink);
        plain.push_back(t.nsecsElapsed() / 1e6);
    }
    const double a = medianMs(ours), b = medianMs(plain);
    std::printf("answer: %lld bytes, %lld records\n", qlonglong(bytes.size()), qlonglong(plainRecords));
    std::printf("checked parse to models: %8.3f ms (%lld models)\n", a, qlonglong(models));
    std::printf("plain split-and-convert: %8.3f ms\n", b);
    std::printf("ratio: %.2f (median of %d rounds; sink %g)\n", a / b, rounds, sink);
    return models == 800 ? 0 : 1;
}

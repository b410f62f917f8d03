// The A-share name map at its real size (about 5,500 entries): its stored form written and read back,
// one suggestion search and one code detection in a long text, against plain loops over the same entries.
#include "common/services/stock_name_map.h"
#include "common/services/stock_name_service.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char16_t *const kNames[] = {u"浦发银行", u"平安银行", u"贵州茅台", u"招商银行", u"五粮液",
                                  u"宁德时代", u"中国平安", u"比亚迪",   u"隆基绿能", u"东方财富"};

StockNameMap realSized()
{
    StockNameMap m;
    const int starts[] = {0, 300000, 600000, 688000, 920000};
    int n = 0;
    for (const int start : starts) {
        for (int i = 0; i < 1100; ++i, ++n)
            m.insert(QString::number(start + i * 3).rightJustified(6, u'0'),
                     QString::fromUtf16(kNames[n % 10]) + QString::number(n));
    }
    return m;
}

double medianMs(const std::function<void()> &run, int rounds)
{
    std::vector<double> v;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        v.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void line(const char *what, double ours, double plain)
{
    std::printf("%-28s ours %8.3f ms   plain %8.3f ms   ratio %.2f (medians)\n", what, ours, plain, ours / plain);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const StockNameMap map = realSized();
    std::printf("entries: %lld\n", qlonglong(map.size()));
    std::printf("baseline (\"plain\"): plain loops over the same entries: a CBOR map inserted entry by entry, its "
                "entries read into a list, a contains() over every code and name for the search, a contains() of "
                "every name over the whole text for the detection\n");

    qsizetype sink = 0;
    QCborMap stored;
    const double write = medianMs([&] { stored = map.toCbor(); }, 15);
    const double writePlain = medianMs(
        [&] {
            QCborMap m;
            for (const auto &e : map.entries())
                m.insert(e.first, e.second);
            sink += m.size();
        },
        5);
    line("stored form, write", write, writePlain);

    const double read = medianMs([&] { sink += StockNameMap::fromCbor(stored).size(); }, 15);
    const double readPlain = medianMs(
        [&] {
            QList<StockNameMap::Entry> entries;
            for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
                entries.append({it.key().toString(), it.value().toString()});
            sink += entries.size();
        },
        15);
    line("stored form, read", read, readPlain);

    const QString q = u"60"_qs;
    const double search = medianMs([&] { sink += StockNameService::search(map, q).size(); }, 50);
    const double searchPlain = medianMs(
        [&] {
            for (const auto &e : map.entries())
                sink += e.first.contains(q, Qt::CaseInsensitive) || e.second.contains(q, Qt::CaseInsensitive);
        },
        50);
    line("search \"60\"", search, searchPlain);

    // Code detection in a long shared text that holds no code and no name: the regular-expression steps read
    // all of it, the name search its head; the plain loop is a name search over the whole text.
    const QString article(64 * 1024, u'文');
    const double detect = medianMs([&] { sink += StockNameService::detectStockCode(map, article).has_value(); }, 5);
    const double scanAll = medianMs(
        [&] {
            for (const auto &e : map.entries())
                sink += article.contains(e.second);
        },
        5);
    line("detect in 64 Ki characters", detect, scanAll);

    std::printf("(sink %lld)\n", qlonglong(sink));
    return StockNameMap::fromCbor(stored) == map ? 0 : 1;
}

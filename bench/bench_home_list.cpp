// Loads the home list of 10,000 stocks with their tags (3 each): through AppDatabase's queries and through
// the raw SQLite C API doing the same work (the ordered stock rows into plain structs with the times as
// integers, then their tags in one pass, grouped per stock) on a connection kept open, as the app keeps its
// own. Prints the ratio per round as min / median / max. Run it with TZ unset, as on a usual desktop: that is
// where converting times to local date-times costs most.

#include "common/database/app_database.h"
#include "support/app_database_internals.h"
#include "support/stock_fill.h"
#include "common/database/extra_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_report.h"
#include "raw_rows.h"

#include <algorithm>
#include <vector>
#include <cstdio>
#include <optional>

namespace {

using bench::PlainStock;
using bench::PlainTag;
using bench::text;

constexpr int kStocks = 10000;
constexpr int kRounds = 21;

void fill(AppDatabase &db)
{
    AppDatabaseInternals::batch<void>(db, [](DatabaseConnection &c) {
          StockFill::addStocks(c, kStocks, StockFill::addTags(c, 12, QStringLiteral("tag %1")), 5);
          c.execute(QStringLiteral("UPDATE stock_items SET op_top = 1 WHERE id % 50 = 0"));
      }).waitForFinished();
}

double viaQueries(AppDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    const QList<StockItem> rows = db.getStockItemsOnHome(false, false).result();
    const QList<StockItem> tagged = db.getStockItemsWithTagsByStockItems(rows).result();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (tagged.size() != kStocks || ItemExtras::stock(tagged.first().id).tagList.isEmpty())
        qFatal("unexpected result");
    return ms;
}

// The stock list's own read: its columns of each row, the tags in the same read.
double listRows(AppDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    const QList<StockListRow> rows = db.getStockListRows(AppDatabase::StockList::Home, false, false).result();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (rows.size() != kStocks)
        qFatal("unexpected result");
    return ms;
}

// The same list as whole rows, the tags in the same read (what the stock list read before it had rows of its
// own).
double wholeRows(AppDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    const QList<StockItem> rows = db.getStockItemsOnHome(false, false, true).result();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (rows.size() != kStocks)
        qFatal("unexpected result");
    return ms;
}

double viaRawApi(sqlite3 *db)
{
    QElapsedTimer timer;
    timer.start();

    QList<PlainStock> rows;
    const QByteArray sql = (QStringLiteral("SELECT ") + StockItem::table().selectList(QStringLiteral("stock_items"))
                            + QStringLiteral(" FROM stock_items WHERE op_delete = 0 ORDER BY op_top DESC, update_at "
                                             "DESC, id DESC"))
                               .toUtf8();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        rows.append(bench::readPlainStock(s));
    }
    sqlite3_finalize(s);

    // The tags of those stocks in one pass, as the app reads them for more stocks than an IN list takes: the
    // whole link table as pairs of ids, then the tags it names once each, each stock's tags in tag order.
    const QSet<qint64> wanted = [&rows] {
        QSet<qint64> ids;
        ids.reserve(rows.size());
        for (const PlainStock &r : rows)
            ids.insert(r.id);
        return ids;
    }();
    std::vector<std::pair<qint64, qint64>> pairs;
    sqlite3_prepare_v2(db, "SELECT stock_id, tag_id FROM stock_tags", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 owner = sqlite3_column_int64(s, 0);
        if (wanted.contains(owner))
            pairs.emplace_back(owner, sqlite3_column_int64(s, 1));
    }
    sqlite3_finalize(s);
    QHash<qint64, PlainTag> tags;
    sqlite3_prepare_v2(db, "SELECT id, name, sort_order FROM stock_item_tags", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        PlainTag t;
        t.id = sqlite3_column_int64(s, 0);
        t.name = text(s, 1);
        t.sortOrder = sqlite3_column_int64(s, 2);
        tags.insert(t.id, t);
    }
    sqlite3_finalize(s);
    QHash<qint64, QList<PlainTag>> groups;
    for (const auto &[owner, tag] : pairs) {
        const auto found = tags.constFind(tag);
        if (found != tags.cend())
            groups[owner].append(*found);
    }
    for (QList<PlainTag> &list : groups)
        std::sort(list.begin(), list.end(), [](const PlainTag &x, const PlainTag &y) {
            return x.sortOrder != y.sortOrder ? x.sortOrder < y.sortOrder : x.id < y.id;
        });
    // Each stock's list, kept per stock id as the side records keep them.
    QHash<qint64, QList<PlainTag>> lists;
    lists.reserve(rows.size());
    for (const PlainStock &r : rows)
        lists.insert(r.id, groups.value(r.id));
    if (lists.size() != kStocks)
        qFatal("unexpected result");

    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (rows.size() != kStocks)
        qFatal("unexpected result");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("home.sqlite"));
    {
        AppDatabase db(path);
        fill(db);
    }
    AppDatabase db(path);
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    bench::Comparison cmp(QStringLiteral("home list of %1 stocks with 3 tags each through AppDatabase's queries, TZ %2")
                              .arg(kStocks)
                              .arg(qEnvironmentVariableIsSet("TZ") ? qEnvironmentVariable("TZ") : QStringLiteral("unset"))
                              .toStdString(),
                          "raw SQLite C API on a connection kept open: the same ordered rows into plain structs "
                          "(times as integers), then the whole link table and the tags in one pass, grouped per "
                          "stock in tag order");
    viaQueries(db); // both warm
    viaRawApi(raw);
    for (int round = 0; round < kRounds; ++round) {
        const double ours = viaQueries(db);
        cmp.add(ours, viaRawApi(raw));
    }
    sqlite3_close(raw);
    cmp.print(1.3);

    bench::Comparison list(QStringLiteral("the stock list's rows of %1 stocks (their columns, tags in the read)")
                               .arg(kStocks)
                               .toStdString(),
                           "the same list as whole rows of all columns through the home query, tags in the same "
                           "read, interleaved on the same connection");
    listRows(db);
    wholeRows(db);
    for (int round = 0; round < kRounds; ++round) {
        const double ours = listRows(db);
        list.add(ours, wholeRows(db));
    }
    list.print();
    return 0;
}

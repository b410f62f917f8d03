// Inserts 10,000 stock rows in one batch and reads them all back as rows: through AppDatabase and through
// the raw SQLite C API doing the same work, reading the same columns into plain structs with the times as
// integers. Prints the ratio per round as min / median / max. Run it with TZ unset, as on a usual desktop:
// that is where converting times to local date-times costs most.

#include "common/database/app_database.h"
#include "support/app_database_internals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_report.h"
#include "raw_rows.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using bench::PlainStock;

constexpr int kRows = 10000;
constexpr int kRounds = 5;

// One stock's values, all already text, so both sides receive identical strings and neither pays
// for number formatting while the clock runs.
struct Input
{
    QString marketType, name, code, price, pe, cap, pb, buy, sale, cost, shares;
};

// Builds the rows by formula, so each call gives the same data. The remainder is taken before the
// multiplication: for i = 100 the price is 10 + 3 * 0.13 = "10.39", the code "sh600100", the cap
// "1010000000" and the shares "200".
QList<Input> makeInput()
{
    QList<Input> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.append({QStringLiteral("1"), QStringLiteral("股票%1").arg(i), QStringLiteral("sh%1").arg(600000 + i),
                     QString::number(10 + i % 97 * 0.13, 'f', 2), QString::number(5 + i % 31, 'f', 2),
                     QString::number(1e9 + i * 1e5, 'f', 0), QString::number(1 + i % 7 * 0.1, 'f', 2),
                     QString::number(9 + i % 13 * 0.1, 'f', 2), QString::number(15 + i % 11 * 0.2, 'f', 2),
                     QString::number(9.5, 'f', 2), QString::number(100 * (1 + i % 9))});
    }
    return rows;
}

// Fills the same eleven columns that the INSERT in viaRawApi names. A column added here has to be
// added there too, or the two sides no longer do equal work.
StockItemsCompanion companionOf(const Input &in)
{
    StockItemsCompanion c = StockItemsCompanion::insert(in.marketType, in.name, in.code);
    c.currentPrice = in.price;
    c.peRatioTtm = in.pe;
    c.totalMarketCap = in.cap;
    c.pbRatio = in.pb;
    c.pPriceBuy = in.buy;
    c.pPriceSale = in.sale;
    c.rBuyPrice = in.cost;
    c.rHoldShares = in.shares;
    return c;
}

struct Times
{
    double insertMs = 0;
    double readMs = 0;
};

Times viaAppDatabase(const QString &path, const QList<Input> &input)
{
    // The path is the same in each round; rows left from the round before would add to the count
    // checked below.
    QFile::remove(path);
    AppDatabase db(path);
    db.customStatement(QStringLiteral("SELECT 1")).waitForFinished(); // create the file outside the timing
    Times t;
    QElapsedTimer timer;
    timer.start();
    // Waiting here puts the whole batch inside the measured time and keeps `input`, captured by
    // reference, in use only while this call lasts.
    AppDatabaseInternals::batch<void>(db, [&input](DatabaseConnection &c) {
          for (const Input &in : input)
              c.insert(companionOf(in));
      }).waitForFinished();
    t.insertMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    // result() blocks until the rows have arrived, so the time covers the complete read.
    const QList<StockItem> rows = db.select(db.stockItems).result();
    t.readMs = double(timer.nsecsElapsed()) / 1e6;
    if (rows.size() != kRows)
        qFatal("read %lld rows", qlonglong(rows.size()));
    return t;
}

// Takes the three codes that mean success: OK from most calls, DONE or ROW from a step. Any other
// ends the process, so a failed statement can't yield a timing.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

// `i` counts from 1, as SQLite numbers parameters. SQLITE_TRANSIENT makes SQLite copy the bytes,
// which is required because `u` is destroyed on return.
void bindText(sqlite3_stmt *s, int i, const QString &v)
{
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text64(s, i, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Times viaRawApi(const QString &path, const QList<Input> &input)
{
    QFile::remove(path);
    { // the same schema, made outside the timing
        // The file has to exist before the raw open below, which lacks SQLITE_OPEN_CREATE and
        // would fail without it. The block destroys this AppDatabase before the raw connection is
        // opened.
        AppDatabase db(path);
        db.customStatement(QStringLiteral("SELECT 1")).waitForFinished();
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
    Times t;
    QElapsedTimer timer;
    timer.start();
    // Without an explicit transaction each INSERT would commit by itself, and the time would be
    // mostly that of 10,000 commits.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO stock_items (market_type, name, code, current_price, pe_ratio_ttm, "
                             "total_market_cap, pb_ratio, p_price_buy, p_price_sale, r_buy_price, r_hold_shares) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             -1, &ins, nullptr),
          db);
    for (const Input &in : input) {
        // The order must follow the column list of the INSERT, since values are bound by position
        // alone.
        const QString *values[] = {&in.marketType, &in.name, &in.code, &in.price, &in.pe, &in.cap,
                                   &in.pb,         &in.buy,  &in.sale, &in.cost,  &in.shares};
        for (int i = 0; i < 11; ++i)
            bindText(ins, i + 1, *values[i]);
        check(sqlite3_step(ins), db);
        // A stepped statement must be reset before it can be bound again.
        sqlite3_reset(ins);
        sqlite3_clear_bindings(ins);
    }
    sqlite3_finalize(ins);
    // The commit belongs to the insert time, as it is what makes the batch durable.
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    t.insertMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    QList<PlainStock> rows;
    sqlite3_stmt *sel = nullptr;
    // The column list is taken from StockItem's own table description, so this query follows a
    // change of the columns there.
    const QByteArray sql = (QStringLiteral("SELECT ") + StockItem::table().selectList(QStringLiteral("stock_items"))
                            + QStringLiteral(" FROM stock_items"))
                               .toUtf8();
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &sel, nullptr), db);
    // An error ends this loop just as the last row does; the row count check below is what catches
    // a read cut short.
    while (sqlite3_step(sel) == SQLITE_ROW) {
        rows.append(bench::readPlainStock(sel));
    }
    sqlite3_finalize(sel);
    t.readMs = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    if (rows.size() != kRows)
        qFatal("read %lld rows", qlonglong(rows.size()));
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<Input> input = makeInput();
    // The label tells an unset TZ from one set to an empty string, which prints as nothing.
    bench::Comparison insert(QStringLiteral("insert %1 stock rows in one batch through AppDatabase, TZ %2")
                                 .arg(kRows)
                                 .arg(qEnvironmentVariableIsSet("TZ") ? qEnvironmentVariable("TZ") : QStringLiteral("unset"))
                                 .toStdString(),
                             "raw SQLite C API: one prepared INSERT of the same columns in one transaction");
    bench::Comparison read("read them back as rows through AppDatabase",
                           "raw SQLite C API: the same columns into plain structs, the times as integers");
    bench::Comparison together("insert and read together", "the two raw sides above");
    // Both sides run in each round, one after the other, so a slow spell of the machine tends to
    // affect both halves of a ratio.
    for (int round = 0; round < kRounds; ++round) {
        const Times a = viaAppDatabase(dir.filePath(QStringLiteral("ours.sqlite")), input);
        const Times b = viaRawApi(dir.filePath(QStringLiteral("raw.sqlite")), input);
        insert.add(a.insertMs, b.insertMs);
        read.add(a.readMs, b.readMs);
        together.add(a.insertMs + a.readMs, b.insertMs + b.readMs);
    }
    insert.print();
    read.print();
    together.print(1.3);
    return 0;
}

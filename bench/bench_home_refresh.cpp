// A quote refresh of 10,000 stocks (or argv[1]) through the stock list's controller (the answer parsed,
// statuses computed, condition messages checked, the rows written back and the list read again), against the
// raw SQLite C API doing the same work by hand after a plain parse of the same answer: the ids and codes read
// once, then every row written by id in one transaction, the same messages, the same read.
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/https/yd_api.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include "bench_report.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Set at most once, at the top of main, before the rows are inserted or an answer is built; both
// take their number of stocks from it, so a later change would make them disagree.
int stockCount = 10000;

// Must give the same codes as the INSERT in main, which also counts from 600000: index 0 is
// sh600000, index 9999 is sh609999. With other codes no row would match and the updates would
// change nothing.
QString symbol(int i)
{
    return QStringLiteral("sh%1").arg(600000 + i);
}

// 88 fields as the service sends them for A-shares; the price moves with the round.
QByteArray answer(int round)
{
    QString text;
    for (int i = 0; i < stockCount; ++i) {
        QStringList f;
        for (int k = 0; k < 88; ++k) {
            // Field 3, the price, is the one field that depends on the round: it steps by 0.10
            // through 9.00 to 11.90 and starts again after 30 rounds. Stock 0 gets 10.00 in round
            // 100 (100 % 30 = 10) and 10.10 in round 101, so two successive rounds differ for
            // every stock.
            if (k == 1)
                f << QStringLiteral("股票%1").arg(i);
            else if (k == 2)
                f << symbol(i).mid(2);
            else if (k == 3)
                f << QString::number(9 + (i + round) % 30 * 0.1, 'f', 2);
            else
                f << QString::number(1 + (i * 7 + k * 13) % 5000 / 100.0, 'f', 2);
        }
        // rawRefresh cuts its lines by this exact shape: two characters before the code, then an
        // equals sign and a quote, the fields joined by tildes, and a closing quote.
        text += QStringLiteral("v_%1=\"%2\";\n").arg(symbol(i), f.join(u'~'));
    }
    return QStringEncoder("GBK").encode(text);
}

int status(double current, double buy, double sell, double near)
{
    int s = 0;
    const double b = (buy - current) / std::abs(current);
    const double d = (sell - current) / std::abs(current);
    if (b >= 0)
        s |= 4;
    else if (b >= -near)
        s |= 1;
    // The sell side is tested apart from the buy side, so one bit of each pair can be set
    // together, but never both bits of a pair.
    if (d <= 0)
        s |= 8;
    else if (d <= near)
        s |= 2;
    return s;
}

// The same work by hand: decode, split, compute, read the ids of the codes, update by id in one transaction,
// insert the due messages, read.
void rawRefresh(sqlite3 *db, const QByteArray &bytes)
{
    const QString text = QStringDecoder("GBK").decode(bytes);
    // One transaction spans the id lookup and all writes; without it each update and insert would
    // commit on its own, and those commits would dominate the time measured.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // Several rows may hold the same code, so each code maps to a list of ids and all of them get
    // the quote.
    std::unordered_map<std::string, std::vector<sqlite3_int64>> ids;
    sqlite3_stmt *codes = nullptr;
    // The NULL filter matters: the loop builds a std::string from the column's pointer, which
    // would be null for a row without a code. The string also copies the text, which SQLite keeps
    // only until the next step.
    sqlite3_prepare_v2(db, "SELECT id, code FROM stock_items WHERE code IS NOT NULL", -1, &codes, nullptr);
    while (sqlite3_step(codes) == SQLITE_ROW)
        ids[reinterpret_cast<const char *>(sqlite3_column_text(codes, 1))].push_back(sqlite3_column_int64(codes, 0));
    sqlite3_finalize(codes);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE stock_items SET name = ?, code = ?, current_price = ?, pe_ratio_ttm = ?, "
                       "total_market_cap = ?, pb_ratio = ?, c_meet_update_at = ?, c_near_update_at = ?, "
                       "c_price_condition = ?, c_market_cap_condition = ?, c_pe_ttm_condition = ? WHERE id = ?",
                       -1, &update, nullptr);
    sqlite3_stmt *message = nullptr;
    // Inserts nothing when the code already has such a message within the given time span, so
    // repeated rounds on one day add no second one. The code is therefore bound twice, as
    // parameter 3 for the new row and as 6 for the check; 7 and 8 are the span's bounds.
    sqlite3_prepare_v2(db,
                       "INSERT INTO message_items (created_at, update_at, stock_code, stock_name, msg_type, cond_kind, "
                       "current_value, target_value, is_read) SELECT ?, ?, ?, ?, 1, 1, ?, '9.5', 0 WHERE NOT EXISTS "
                       "(SELECT 1 FROM message_items WHERE stock_code = ? AND msg_type = 1 AND cond_kind = 1 AND "
                       "created_at >= ? AND created_at < ?)",
                       -1, &message, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The lines and fields are views into text, which has to stay alive and unchanged through the
    // loop. Skipping empty parts drops the piece after the last newline.
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        // For a line starting v_sh600000=" the equals sign is at index 10, so the code is the 8
        // characters from index 2, and the fields start at index 12, past the opening quote.
        const QString code = line.mid(2, eq - 2).toString();
        const QList<QStringView> f = line.mid(eq + 2, line.lastIndexOf(u'"') - eq - 2).split(u'~');
        // Index 46 is the highest read, so a line needs at least 47 fields; answer writes 88.
        const QByteArray name = f.at(1).toUtf8(), price = f.at(3).toUtf8(), pe = f.at(39).toUtf8(),
                         cap = f.at(45).toUtf8(), pb = f.at(46).toUtf8(), c = code.toUtf8();
        // The targets are the buy and sell prices that main stores in every row, so they are not
        // read back per stock. The two have to change together.
        const int s = status(f.at(3).toDouble(), 9.5, 15, 0.03);
        // SQLITE_TRANSIENT makes SQLite copy the bytes while binding, so the statement holds no
        // pointer into arrays that end with this iteration.
        sqlite3_bind_text(update, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 3, price.constData(), int(price.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 4, pe.constData(), int(pe.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 5, cap.constData(), int(cap.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 6, pb.constData(), int(pb.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 7, now);
        sqlite3_bind_int64(update, 8, now);
        sqlite3_bind_int(update, 9, s);
        sqlite3_bind_int(update, 10, 0);
        sqlite3_bind_int(update, 11, 0);
        const auto rows = ids.find(std::string(c.constData(), std::size_t(c.size())));
        if (rows != ids.end()) {
            // A reset keeps the bound values, so the quote is bound once per line and only the id
            // changes from row to row.
            for (const sqlite3_int64 id : rows->second) {
                sqlite3_bind_int64(update, 12, id);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
        }
        // Only a met buy target leads to a message: with prices from 9.00 to 11.90 that is 9.00 to
        // 9.50, six of the 30 price steps.
        if (s & 4) {
            sqlite3_bind_int64(message, 1, now);
            sqlite3_bind_int64(message, 2, now);
            sqlite3_bind_text(message, 3, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(message, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(message, 5, price.constData(), int(price.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(message, 6, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            // Start and end of the current UTC day, the end excluded. For example, 1000000 % 86400
            // is 49600, which gives 950400 up to 1036800.
            sqlite3_bind_int64(message, 7, now - now % 86400);
            sqlite3_bind_int64(message, 8, now - now % 86400 + 86400);
            sqlite3_step(message);
            sqlite3_reset(message);
        }
    }
    sqlite3_finalize(update);
    sqlite3_finalize(message);
    // Committing before the read ends the write transaction, so the lock is free again for the
    // controller's own connection in the next round.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM stock_items WHERE op_delete = 0 ORDER BY op_top DESC, update_at DESC, id DESC",
                       -1, &read, nullptr);
    // Every row as plain values: its texts as QStrings, its integers as they are.
    struct PlainRow
    {
        std::vector<QString> texts;
        std::vector<sqlite3_int64> numbers;
    };
    std::vector<PlainRow> rows;
    const int columns = sqlite3_column_count(read);
    while (sqlite3_step(read) == SQLITE_ROW) {
        PlainRow r;
        r.texts.reserve(std::size_t(columns));
        r.numbers.reserve(std::size_t(columns));
        for (int i = 0; i < columns; ++i) {
            // A NULL or floating-point column goes to neither list, so a value's position in texts
            // or numbers does not tell its column.
            if (sqlite3_column_type(read, i) == SQLITE_INTEGER)
                r.numbers.push_back(sqlite3_column_int64(read, i));
            else if (sqlite3_column_type(read, i) == SQLITE_TEXT)
                r.texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, i)),
                                                    sqlite3_column_bytes(read, i)));
        }
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(read);
    // A wrong row count leaves a question mark in the output but does not stop the run.
    if (rows.size() != std::size_t(stockCount))
        std::printf("?");
}

// The writes alone, as the controller hands them to the database: every stock's quote values and statuses.
struct PlainWrite
{
    // Held as UTF-8 bytes so that rawWrites can bind them without converting anything inside the
    // timed part.
    QByteArray code, name, price;
    int status = 0;
};

// Prices follow the same formula as in answer, but the status is simply the index modulo 4, not
// worked out from the price. Stock 5 in round 200 gets 11.50 (205 % 30 = 25) and status 1.
std::vector<PlainWrite> plainWrites(int round)
{
    std::vector<PlainWrite> out;
    out.reserve(std::size_t(stockCount));
    for (int i = 0; i < stockCount; ++i)
        out.push_back({symbol(i).toUtf8(), QStringLiteral("股票%1").arg(i).toUtf8(),
                       QByteArray::number(9 + (i + round) % 30 * 0.1, 'f', 2), i % 4});
    return out;
}

QList<std::pair<QString, StockItemsCompanion>> companions(const std::vector<PlainWrite> &plain, qint64 now)
{
    QList<std::pair<QString, StockItemsCompanion>> out;
    out.reserve(qsizetype(plain.size()));
    const QDateTime at = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    for (const PlainWrite &w : plain) {
        StockItemsCompanion c;
        c.name = QString::fromUtf8(w.name);
        c.code = QString::fromUtf8(w.code);
        c.currentPrice = QString::fromUtf8(w.price);
        // These three values are the same for every stock and must match the literals that
        // rawWrites binds, so that both sides store the same.
        c.peRatioTtm = QStringLiteral("12.50");
        c.totalMarketCap = QStringLiteral("1000.00");
        c.pbRatio = QStringLiteral("1.20");
        // As the controller hands them over: the times only where a condition is newly met or near.
        if (w.status != 0) {
            c.cMeetUpdateAt = at;
            c.cNearUpdateAt = at;
        }
        c.cPriceCondition = qint64(w.status);
        c.cMarketCapCondition = qint64(0);
        c.cPeTtmCondition = qint64(0);
        // The key is copied out of c before c is moved from, since a pair builds its first member
        // before its second.
        out.append({c.code.value(), std::move(c)});
    }
    return out;
}

// The baseline of the writes: the ids and codes read, then every row of each code updated by id with one
// prepared statement, in one transaction.
void rawWrites(sqlite3 *db, const std::vector<PlainWrite> &plain, qint64 now)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::unordered_map<std::string, std::vector<sqlite3_int64>> ids;
    sqlite3_stmt *codes = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, code FROM stock_items WHERE code IS NOT NULL", -1, &codes, nullptr);
    while (sqlite3_step(codes) == SQLITE_ROW)
        ids[reinterpret_cast<const char *>(sqlite3_column_text(codes, 1))].push_back(sqlite3_column_int64(codes, 0));
    sqlite3_finalize(codes);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE stock_items SET name = ?, code = ?, current_price = ?, pe_ratio_ttm = ?, "
                       "total_market_cap = ?, pb_ratio = ?, c_meet_update_at = ?, c_near_update_at = ?, "
                       "c_price_condition = ?, c_market_cap_condition = ?, c_pe_ttm_condition = ? WHERE id = ?",
                       -1, &update, nullptr);
    for (const PlainWrite &w : plain) {
        const auto rows = ids.find(std::string(w.code.constData(), std::size_t(w.code.size())));
        // A code without a row is skipped, as an update by code would match nothing.
        if (rows == ids.end())
            continue;
        for (const sqlite3_int64 id : rows->second) {
            // SQLITE_STATIC avoids a copy: plain belongs to the caller and outlives the statement,
            // and the literals below last for the whole program.
            sqlite3_bind_text(update, 1, w.name.constData(), int(w.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 2, w.code.constData(), int(w.code.size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 3, w.price.constData(), int(w.price.size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 4, "12.50", -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 5, "1000.00", -1, SQLITE_STATIC);
            sqlite3_bind_text(update, 6, "1.20", -1, SQLITE_STATIC);
            sqlite3_bind_int64(update, 7, now);
            sqlite3_bind_int64(update, 8, now);
            sqlite3_bind_int(update, 9, w.status);
            sqlite3_bind_int(update, 10, 0);
            sqlite3_bind_int(update, 11, 0);
            sqlite3_bind_int64(update, 12, id);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
    }
    sqlite3_finalize(update);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QGuiApplication, whose constructor picks the platform plugin;
    // offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // An argument that is not a number reads as 0 and is raised to 1, so there is at least one
    // stock.
    if (argc > 1)
        stockCount = std::max(1, std::atoi(argv[1]));
    // Declared before the registry and the controller, so the directory is removed only after both
    // are destroyed.
    QTemporaryDir home;
    AppPaths::setCurrent(AppPaths::forHome(home.path()));
    QDir().mkpath(AppPaths::current().documents());
    YdCache::preInit();

    Registry registry;
    auto *manager = registry.put(new DatabaseManager);
    manager->init();
    const std::shared_ptr<AppDatabase> db = manager->db();
    // The recursion starts at 0 and adds a number while the last is below stockCount - 1, which
    // gives exactly stockCount rows: for 3 stocks, 0, 1 and 2.
    waitForFuture(db->customStatement(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO stock_items (market_type, name, code, p_price_buy, p_price_sale, r_hold_shares) "
        "SELECT 'sh', '股票' || i, 'sh' || (600000 + i), '9.5', '15', '100' FROM n").arg(stockCount - 1)), 60000);

    RouteScope scope(registry, nullptr, QStringLiteral("/tabs"), {}, {});
    HomestockController controller(scope);
    QByteArray current = answer(0);
    // Replaces the network request with a ready result. The answer is captured by reference and
    // parsed on each call, so assigning current is enough to give the next refresh new prices, and
    // the parse falls within the measured time.
    controller.setQuoteRequest([&current](const QStringList &) {
        return QtFuture::makeReadyFuture(YdApi::modelsFromAnswer(current));
    });
    waitForFuture(controller.getDatas(), 60000);

    sqlite3 *raw = nullptr;
    // Opened without the create flag, so the database file must already exist. NOMUTEX leaves out
    // SQLite's locking of the connection, which is used from this thread alone.
    sqlite3_open_v2(manager->path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);

    const int rounds = 11;
    bench::Comparison cmp(QStringLiteral("quote refresh of %1 stocks through the controller (parse, statuses, "
                                         "messages, writes, list read again as rows)")
                              .arg(stockCount)
                              .toStdString(),
                          "the same work by hand on the raw SQLite C API: a plain parse, the ids and codes read "
                          "once, every row of each code updated by id with one prepared statement in one "
                          "transaction, the same message inserts, the same list read into rows of plain values (QString texts, "
                          "integers); each side's answer has other prices than the other side's last one");
    // Each side writes prices other than those the other side has just stored: SQLite leaves a row's page
    // untouched when an update stores the same bytes, so writing the same answer again would cost it little.
    for (int round = 0; round < rounds; ++round) {
        // The controller takes the even rounds and the raw side the odd ones: 100, 101, 102 and so
        // on up to 121. Both answers are built while no measurement runs, so their cost is not
        // counted.
        current = answer(2 * round + 100);
        QElapsedTimer t;
        t.start();
        waitForFuture(controller.dbSyncSerData(false), 600000);
        const double ours = t.nsecsElapsed() / 1e6;
        const QByteArray bytes = answer(2 * round + 101);
        t.restart();
        rawRefresh(raw, bytes);
        cmp.add(ours, t.nsecsElapsed() / 1e6);
    }
    cmp.print(1.5);

    bench::Comparison writes(QStringLiteral("the writes of that refresh alone: AppDatabase::updateStocksByCode of "
                                            "%1 stocks' quote values and statuses")
                                 .arg(stockCount)
                                 .toStdString(),
                             "raw SQLite C API: the ids and codes read once, then every row of each code updated "
                             "by id with one prepared statement, in one transaction; each side writes other "
                             "prices than the other side stored last");
    // The writes take a tenth of a refresh: more rounds for a steadier median.
    for (int round = 0; round < 3 * rounds; ++round) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Both sides' inputs are made before the timer starts, so only the writes are measured.
        // Rounds start at 200, whose prices also differ from those of round 121, the last one
        // stored above.
        const QList<std::pair<QString, StockItemsCompanion>> ours = companions(plainWrites(2 * round + 200), now);
        const std::vector<PlainWrite> plain = plainWrites(2 * round + 201);
        QElapsedTimer t;
        t.start();
        waitForFuture(db->updateStocksByCode(ours, {}), 600000);
        const double oursMs = t.nsecsElapsed() / 1e6;
        t.restart();
        rawWrites(raw, plain, now);
        writes.add(oursMs, t.nsecsElapsed() / 1e6);
    }
    // Every statement on this connection has been finalized by now; sqlite3_close would refuse to
    // close it otherwise.
    sqlite3_close(raw);
    writes.print(1.5);
    // The exit code also checks the result: it is 0 only if the controller still holds every stock
    // after the refreshes.
    return controller.dbItems().size() == stockCount ? 0 : 1;
}

// A quote refresh of 800 stocks through the stock list's controller (the answer parsed, statuses computed,
// condition messages checked, the rows written back and the list read again), against the raw SQLite C API
// doing the same updates and the same read after a plain parse of the same answer.
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/https/yd_api.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStocks = 800;

QString symbol(int i)
{
    return QStringLiteral("sh%1").arg(600000 + i);
}

// 88 fields as the service sends them for A-shares; the price moves with the round.
QByteArray answer(int round)
{
    QString text;
    for (int i = 0; i < kStocks; ++i) {
        QStringList f;
        for (int k = 0; k < 88; ++k) {
            if (k == 1)
                f << QStringLiteral("股票%1").arg(i);
            else if (k == 2)
                f << symbol(i).mid(2);
            else if (k == 3)
                f << QString::number(9 + (i + round) % 30 * 0.1, 'f', 2);
            else
                f << QString::number(1 + (i * 7 + k * 13) % 5000 / 100.0, 'f', 2);
        }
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
    if (d <= 0)
        s |= 8;
    else if (d <= near)
        s |= 2;
    return s;
}

// The same work by hand: decode, split, compute, update in one transaction, insert the due messages, read.
void rawRefresh(sqlite3 *db, const QByteArray &bytes)
{
    const QString text = QStringDecoder("GBK").decode(bytes);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE stock_items SET name = ?, code = ?, current_price = ?, pe_ratio_ttm = ?, "
                       "total_market_cap = ?, pb_ratio = ?, c_meet_update_at = ?, c_near_update_at = ?, "
                       "c_price_condition = ?, c_market_cap_condition = ?, c_pe_ttm_condition = ? WHERE code = ?",
                       -1, &update, nullptr);
    sqlite3_stmt *message = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO message_items (created_at, update_at, stock_code, stock_name, msg_type, cond_kind, "
                       "current_value, target_value, is_read) SELECT ?, ?, ?, ?, 1, 1, ?, '9.5', 0 WHERE NOT EXISTS "
                       "(SELECT 1 FROM message_items WHERE stock_code = ? AND msg_type = 1 AND cond_kind = 1 AND "
                       "created_at >= ? AND created_at < ?)",
                       -1, &message, nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        const QString code = line.mid(2, eq - 2).toString();
        const QList<QStringView> f = line.mid(eq + 2, line.lastIndexOf(u'"') - eq - 2).split(u'~');
        const QByteArray name = f.at(1).toUtf8(), price = f.at(3).toUtf8(), pe = f.at(39).toUtf8(),
                         cap = f.at(45).toUtf8(), pb = f.at(46).toUtf8(), c = code.toUtf8();
        const int s = status(f.at(3).toDouble(), 9.5, 15, 0.03);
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
        sqlite3_bind_text(update, 12, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_reset(update);
        if (s & 4) {
            sqlite3_bind_int64(message, 1, now);
            sqlite3_bind_int64(message, 2, now);
            sqlite3_bind_text(message, 3, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(message, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(message, 5, price.constData(), int(price.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(message, 6, c.constData(), int(c.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(message, 7, now - now % 86400);
            sqlite3_bind_int64(message, 8, now - now % 86400 + 86400);
            sqlite3_step(message);
            sqlite3_reset(message);
        }
    }
    sqlite3_finalize(update);
    sqlite3_finalize(message);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM stock_items WHERE op_delete = 0 ORDER BY op_top DESC, update_at DESC, id DESC",
                       -1, &read, nullptr);
    qint64 sink = 0;
    while (sqlite3_step(read) == SQLITE_ROW)
        sink += sqlite3_column_bytes(read, 4);
    sqlite3_finalize(read);
    if (sink < 0)
        std::printf("?");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::setCurrent(AppPaths::forHome(home.path()));
    QDir().mkpath(AppPaths::current().documents());
    YdCache::preInit();

    Registry registry;
    auto *manager = registry.put(new DatabaseManager);
    manager->init();
    const std::shared_ptr<AppDatabase> db = manager->db();
    waitForFuture(db->customStatement(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO stock_items (market_type, name, code, p_price_buy, p_price_sale, r_hold_shares) "
        "SELECT 'sh', '股票' || i, 'sh' || (600000 + i), '9.5', '15', '100' FROM n").arg(kStocks - 1)), 60000);

    RouteScope scope(registry, nullptr, QStringLiteral("/tabs"), {}, {});
    HomestockController controller(scope);
    QByteArray current = answer(0);
    controller.setQuoteRequest([&current](const QStringList &) {
        return QtFuture::makeReadyFuture(YdApi::modelsFromAnswer(current));
    });
    waitForFuture(controller.getDatas(), 60000);

    sqlite3 *raw = nullptr;
    sqlite3_open_v2(manager->path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);

    const int rounds = 15;
    std::vector<double> ours, plain;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray bytes = answer(round + 100);
        current = bytes;
        QElapsedTimer t;
        t.start();
        waitForFuture(controller.dbSyncSerData(false), 60000);
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        rawRefresh(raw, bytes);
        plain.push_back(t.nsecsElapsed() / 1e6);
    }
    sqlite3_close(raw);
    const double a = median(ours), b = median(plain);
    std::printf("refresh of %d stocks through the controller: %8.2f ms (parse included)\n",
                kStocks, a);
    std::printf("the same by hand on the raw C API:          %8.2f ms\n", b);
    std::printf("ratio: %.2f (median of %d rounds)\n", a / b, rounds);
    return controller.dbItems().size() == kStocks ? 0 : 1;
}

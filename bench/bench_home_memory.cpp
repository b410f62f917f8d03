// Memory of the stock list's data side over 10,000 stocks with tags (3 each of 12): the real controller and
// its list model, loaded as at start-up, without a view. Prints the heap the loaded list holds per row
// (malloc's bytes in use after the load, less before), how far the process's peak resident memory rose
// during the load, the resident memory it added once the controller handed the load's freed pages back, and
// what a further hand-back takes.
// A second load (the same list again, as after a flag change) shows what a reload adds.

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/langs/langs.h"
#include "support/app_database_internals.h"
#include "support/stock_fill.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/memory_trim.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

namespace {

constexpr int kStocks = 10000;

double heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// VmRSS or VmHWM of this process, in kB.
double statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Runs the event loop until the controller's load has ended and the tasks it queued have run.
bool load(HomestockController &controller)
{
    const bool done = waitForFuture(controller.getDatas(), 60000);
    QCoreApplication::processEvents();
    return done;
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
    Langs::setCurrent(AppLang::Zh);

    Registry registry;
    auto *manager = registry.put(new DatabaseManager);
    manager->init();
    const std::shared_ptr<AppDatabase> db = manager->db();
    waitForFuture(AppDatabaseInternals::batch<void>(*db, [](DatabaseConnection &c) {
        StockFill::addStocks(c, kStocks, StockFill::addTags(c, 12, QStringLiteral("标签%1")), 5);
    }), 300000);
    MemoryTrim::release();

    RouteScope scope(registry, nullptr, QStringLiteral("/tabs"), {}, {});
    HomestockController controller(scope);
    const double heap0 = heapBytes();
    const double peak0 = statusKb("VmHWM:");
    const double rss0 = statusKb("VmRSS:");
    if (!load(controller) || controller.showItems()->rowCount() != kStocks) {
        std::fprintf(stderr, "the list did not load %d rows\n", kStocks);
        return 1;
    }
    // Every role of every row once, as a view scrolled over the whole list would ask.
    HomestockListModel &model = *controller.showItems();
    const QList<int> roles = model.roleNames().keys();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int role : roles)
            (void)model.data(model.index(row), role);
    }
    const double heap1 = heapBytes();
    const double peak1 = statusKb("VmHWM:");
    const double rss1 = statusKb("VmRSS:");
    QElapsedTimer trimTimer;
    trimTimer.start();
    MemoryTrim::release();
    const double trimMs = double(trimTimer.nsecsElapsed()) / 1e6;
    const double rss2 = statusKb("VmRSS:");

    if (!load(controller))
        return 1;
    const double heap3 = heapBytes();
    const double peak3 = statusKb("VmHWM:");

    std::printf("home list data side, %d stocks with 3 tags each\n", kStocks);
    std::printf("  heap held by the loaded list     %8.0f bytes per row (%.1f MB)\n", (heap1 - heap0) / kStocks,
                (heap1 - heap0) / 1e6);
    std::printf("  peak resident rise, first load   %8.1f MB\n", (peak1 - peak0) / 1024);
    std::printf("  resident rise after the load     %8.1f MB (%.1f MB after a further hand-back of %.1f ms)\n",
                (rss1 - rss0) / 1024, (rss2 - rss0) / 1024, trimMs);
    std::printf("  after a second load              %8.0f bytes per row held, peak rise %.1f MB in all\n",
                (heap3 - heap0) / kStocks, (peak3 - peak0) / 1024);
    return 0;
}

// Loading and filtering the notes list of 10,000 notes with 3 tags each and two asset lines on every third:
// the list's controller loading its mode (the notes, then their tags, then their asset lines, as the list
// reads them) with a tag selected, then a title search, against the raw SQLite C API doing the same work on
// a connection kept open (the ordered note rows into plain structs with the times as integers, the link
// table and the tags in one pass and the asset lines in one pass, each grouped per note, then the same two
// filters). Prints the ratio per round as min / median / max, of the wall time and of the process's processor
// time (every thread's: the app's load runs on the database worker and the UI thread, the baseline on one),
// which a machine busy with other work disturbs less. A second baseline does the same raw work in the list's
// shape (read on a thread of its own while the rows shown before stay held, freed there after), to tell what
// that shape costs from what the app's code costs. Run it with TZ unset, as on a usual desktop.

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/database/note_item_ext.h"
#include "support/app_database_internals.h"
#include "support/note_fill.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "bench_report.h"
#include "raw_rows.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bench::PlainTag;
using bench::cpuMs;
using bench::optText;
using bench::text;

constexpr int kNotes = 10000;
// Rounds by default; `bench_notes_list ROUNDS` runs more, for a steadier median on a busy machine.
constexpr int kRounds = 21;
const QString kSearch = QStringLiteral("笔记1");

// Wall and processor time of one run.
struct Times
{
    double wall = 0, cpu = 0;
};

struct PlainNote
{
    qint64 id, createdAt, updateAt;
    QString title;
    std::optional<QString> content;
    bool opTop, opCollect, opDelete;
};

struct PlainAsset
{
    qint64 id, createdAt, updateAt, noteId;
    QString name;
    std::optional<QString> buyAmount, sellAmount;
};

// What the raw side keeps: the rows, each note's tags and assets, and the rows shown after each filter.
struct RawLoad
{
    QList<PlainNote> rows;
    QHash<qint64, QList<PlainTag>> tags;
    QHash<qint64, QList<PlainAsset>> assets;
    QList<PlainNote> byTag, bySearch;
};

// The ordered rows, each note's tags and its asset lines.
void readRaw(sqlite3 *db, RawLoad &load)
{

    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, created_at, update_at, title, content, op_top, op_collect, op_delete FROM note_items "
                       "WHERE op_delete = 0 ORDER BY op_top DESC, update_at DESC, id DESC",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        PlainNote r;
        r.id = sqlite3_column_int64(s, 0);
        r.createdAt = sqlite3_column_int64(s, 1);
        r.updateAt = sqlite3_column_int64(s, 2);
        r.title = text(s, 3);
        r.content = optText(s, 4);
        r.opTop = sqlite3_column_int64(s, 5) != 0;
        r.opCollect = sqlite3_column_int64(s, 6) != 0;
        r.opDelete = sqlite3_column_int64(s, 7) != 0;
        load.rows.append(std::move(r));
    }
    sqlite3_finalize(s);
    QSet<qint64> wanted;
    wanted.reserve(load.rows.size());
    for (const PlainNote &r : std::as_const(load.rows))
        wanted.insert(r.id);

    // The tags: the whole link table as pairs, then the tags it names, each note's in tag order.
    std::vector<std::pair<qint64, qint64>> pairs;
    sqlite3_prepare_v2(db, "SELECT note_id, tag_id FROM note_tags", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 owner = sqlite3_column_int64(s, 0);
        if (wanted.contains(owner))
            pairs.emplace_back(owner, sqlite3_column_int64(s, 1));
    }
    sqlite3_finalize(s);
    QHash<qint64, PlainTag> tags;
    sqlite3_prepare_v2(db, "SELECT id, name, sort_order FROM note_item_tags", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        PlainTag t{sqlite3_column_int64(s, 0), text(s, 1), sqlite3_column_int64(s, 2)};
        tags.insert(t.id, t);
    }
    sqlite3_finalize(s);
    for (const auto &[owner, tag] : pairs) {
        const auto found = tags.constFind(tag);
        if (found != tags.cend())
            load.tags[owner].append(*found);
    }
    for (QList<PlainTag> &list : load.tags)
        std::sort(list.begin(), list.end(), [](const PlainTag &x, const PlainTag &y) {
            return x.sortOrder != y.sortOrder ? x.sortOrder < y.sortOrder : x.id < y.id;
        });

    // The asset lines in one pass, by id.
    sqlite3_prepare_v2(db,
                       "SELECT id, created_at, update_at, note_id, name, buy_amount, sell_amount FROM note_assets "
                       "ORDER BY id",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        PlainAsset a{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                     sqlite3_column_int64(s, 3), text(s, 4), optText(s, 5), optText(s, 6)};
        if (wanted.contains(a.noteId))
            load.assets[a.noteId].append(std::move(a));
    }
    sqlite3_finalize(s);

}

// The tag filter, then the title search on top of it.
void filterRaw(RawLoad &load, qint64 tagId)
{
    const auto hasTag = [&load, tagId](const PlainNote &n) {
        const auto found = load.tags.constFind(n.id);
        return found != load.tags.cend()
               && std::any_of(found->cbegin(), found->cend(), [tagId](const PlainTag &t) { return t.id == tagId; });
    };
    for (const PlainNote &n : std::as_const(load.rows)) {
        if (hasTag(n))
            load.byTag.append(n);
    }
    for (const PlainNote &n : std::as_const(load.rows)) {
        if (n.title.contains(kSearch) && hasTag(n))
            load.bySearch.append(n);
    }
}

void checkRaw(const RawLoad &load)
{
    if (load.rows.size() != kNotes || load.byTag.isEmpty() || load.bySearch.isEmpty())
        qFatal("unexpected raw result");
}

Times viaRawApi(sqlite3 *db, qint64 tagId)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuMs();
    RawLoad load;
    readRaw(db, load);
    filterRaw(load, tagId);
    const Times times{double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpu0};
    checkRaw(load);
    return times;
}

// A thread of its own running tasks in the order given, as the app's database worker does.
class RawWorker
{
public:
    RawWorker() : m_thread([this] { loop(); }) {}
    ~RawWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is made
};

// The raw reads in the list's shape: read on the worker while the rows shown before stay held, filtered on
// the calling thread, then the rows shown before are freed on the worker.
Times viaRawApiAsTheList(sqlite3 *db, RawWorker &worker, qint64 tagId, std::shared_ptr<RawLoad> &shown)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuMs();
    std::promise<std::shared_ptr<RawLoad>> read;
    worker.post([db, &read] {
        auto load = std::make_shared<RawLoad>();
        readRaw(db, *load);
        read.set_value(std::move(load));
    });
    std::shared_ptr<RawLoad> load = read.get_future().get();
    filterRaw(*load, tagId);
    worker.post([previous = std::exchange(shown, load)]() mutable { previous.reset(); });
    const Times times{double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpu0};
    checkRaw(*load);
    // The rows are freed before the next measurement starts, outside every timing (as the plain baseline's).
    std::promise<void> drained;
    worker.post([&drained] { drained.set_value(); });
    drained.get_future().wait();
    return times;
}

Times viaController(HomenoteController &c, AppDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuMs();
    if (!waitForFuture(c.getDatas(), 60000))
        qFatal("the load did not finish");
    const int byTag = c.showItems()->rowCount();
    c.filterItems(kSearch);
    const Times times{double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpu0};
    if (c.allItems().size() != kNotes || byTag == 0 || c.showItems()->rowCount() == 0
        || NoteItemExt::tagList(c.allItems().first()).isEmpty())
        qFatal("unexpected result");
    c.filterItems(QString());
    // The rows of the load before are freed on the worker: done before the next measurement starts, outside
    // every timing (as the baselines' rows are freed outside theirs).
    if (!waitForFuture(AppDatabaseInternals::run<void>(db, [](DatabaseConnection &) {}), 60000))
        qFatal("the worker did not drain");
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kRounds;
    QTemporaryDir home;
    AppPaths::setCurrent(AppPaths::forHome(home.path()));
    QDir().mkpath(AppPaths::current().documents());
    YdCache::preInit();

    Registry registry;
    auto *manager = registry.put(new DatabaseManager);
    manager->init();
    const std::shared_ptr<AppDatabase> db = manager->db();
    QList<qint64> tagIds;
    waitForFuture(AppDatabaseInternals::batch<void>(*db, [&tagIds](DatabaseConnection &c) {
                      c.execute(QStringLiteral("DELETE FROM note_item_tags"));
                      tagIds = NoteFill::addTags(c, 12, QStringLiteral("标签%1"));
                      NoteFill::addNotes(c, kNotes, tagIds);
                  }),
                  300000);

    RouteScope scope(registry, nullptr, QStringLiteral("/tabs"), {}, {});
    HomenoteController controller(scope);
    waitForFuture(controller.clickFilterPop(), 60000);
    controller.onTapSelTag(tagIds.first());

    sqlite3 *raw = nullptr;
    sqlite3_open_v2(db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::string what = QStringLiteral("notes list of %1 notes (3 tags each, 2 asset lines on every third): the "
                                            "controller's load with a tag selected, then a title search, TZ %2")
                                 .arg(kNotes)
                                 .arg(qEnvironmentVariableIsSet("TZ") ? qEnvironmentVariable("TZ")
                                                                      : QStringLiteral("unset"))
                                 .toStdString();
    const std::string baseline =
        "raw SQLite C API on a connection kept open: the same ordered rows into plain structs (times as integers), "
        "the link table and the tags in one pass, the asset lines in one pass, grouped per note, then the same tag "
        "filter and title search into lists of rows";
    bench::Comparison wall(what + ", wall time", baseline);
    bench::Comparison cpu(what + ", processor time of every thread", baseline);
    // What the list's shape costs by itself, whatever reads the rows: the reads on a thread of their own
    // while the rows shown stay held, which leaves that thread's allocator to grow its heap for every read.
    const std::string shape =
        "the same raw reads, filters and rows in the list's shape: read on a thread of their own while the "
        "previous round's rows stay held, filtered on the calling thread, the previous rows then freed on that "
        "thread";
    bench::Comparison wallShape(what + ", wall time against the raw reads in the list's shape", shape);
    bench::Comparison cpuShape(what + ", processor time against the raw reads in the list's shape", shape);
    RawWorker rawWorker;
    std::shared_ptr<RawLoad> rawShown;
    viaController(controller, *db); // all warm
    viaRawApi(raw, tagIds.first());
    viaRawApiAsTheList(raw, rawWorker, tagIds.first(), rawShown);
    for (int round = 0; round < rounds; ++round) {
        const Times ours = viaController(controller, *db);
        const Times base = viaRawApi(raw, tagIds.first());
        const Times asList = viaRawApiAsTheList(raw, rawWorker, tagIds.first(), rawShown);
        wall.add(ours.wall, base.wall);
        cpu.add(ours.cpu, base.cpu);
        wallShape.add(ours.wall, asList.wall);
        cpuShape.add(ours.cpu, asList.cpu);
    }
    rawShown.reset();
    wall.print(1.3);
    cpu.print(1.3);
    wallShape.print();
    cpuShape.print();
    sqlite3_close(raw);
    return 0;
}

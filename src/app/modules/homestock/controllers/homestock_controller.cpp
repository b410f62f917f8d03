/*
 * Runs the stock list: loads the rows of a mode with the tags and the unread count, narrows and
 * sorts them in memory, and refreshes their quotes. getDatas is the centre, where changes of mode,
 * condition and flags end up; its load number lets only the newest answer through, and filterItems
 * then gives the model the rows and the order to show. Writes are followed by a new load instead
 * of patching the loaded rows. A quote refresh asks for the loaded codes, derives conditions and
 * messages, stores them together and then loads again.
 */
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/homedrawer/controllers/homedrawer_vc.h"

#include "app/modules/homestock/controllers/homestock_first_load.h"

#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/condition_status_ext.h"
#include "common/database/database_manager.h"
#include "common/database/stock_item_ext.h"
#include "common/event_bus.h"
#include "common/famous_data_help.h"
#include "common/global_service.h"
#include "common/https/yd_api.h"
#include "common/langs/langs.h"
#include "common/numbers.h"
#include "common/services/meet_message_helper.h"
#include "common/styles/app_theme.h"
#include "utils/future_utils.h"
#include "utils/memory_trim.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QHash>
#include <QPromise>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>

Q_LOGGING_CATEGORY(lcHomestock, "pelomar.homestock")

using FutureUtils::onDone;
using FutureUtils::resultOf;
using FutureUtils::logFailure;

namespace {

// The direction a sort field starts with when it is chosen: descending for all but the last one,
// the stock code.
constexpr bool kDefaultAscending[HomestockController::sortFieldCount] = {false, false, false, false, false, true};

// Matches anywhere in the text and minds the case: "bc" is found in "abcd" but not in "ABCD".
bool contains(QStringView haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseSensitive);
}

// One shared tag is enough, so selecting more tags widens the result. Ids decide, so a renamed tag
// still matches.
bool holdsTagOf(const QList<StockItemTag> &tags, const QList<StockItemTag> &selected)
{
    for (const StockItemTag &t : tags) {
        for (const StockItemTag &s : selected) {
            if (t.id == s.id)
                return true;
        }
    }
    return false;
}

QFuture<void> readyVoid()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

HomestockController::HomestockController(RouteScope &scope, QObject *parent)
    : TabListController(scope, parent)
    , m_model(new HomestockListModel(this))
    , m_quoteRequest([](const QStringList &codes) { return YdApi::instance().requestStockData(codes); })
{
    m_selectedOrderIndex = storedMode();
    // A stored index outside the range is pulled to the nearest end: -1 becomes 0. The stored
    // values are read before updateCellContext, so the model starts out with them.
    m_sortField = std::clamp(YdCache::get<int>(CacheKeys::homestockSelectedSortIndexKeyV2).value_or(0), 0,
                             sortFieldCount - 1);
    m_ascending = YdCache::get<bool>(CacheKeys::homestockSortAscendingKey).value_or(false);
    if (GlobalService *s = settings())
        connect(s, &GlobalService::msgRedDotEnabledChanged, this, &HomestockController::showMessageDotChanged);
    connect(AppTheme::instance(), &AppTheme::themeChanged, this, &HomestockController::updateCellContext);
    updateCellContext();
}

// Completes a refresh that is still running, so a caller waiting on its future gets a normal
// finish although the controller goes away.
HomestockController::~HomestockController()
{
    if (m_refresh && m_refresh->promise)
        m_refresh->promise->finish();
}

// ---- options -------------------------------------------------------------------------------------------

QStringList HomestockController::orderOptions() const
{
    // The position is the mode number that modeQuery reads and the cache stores: 1 is held, 2
    // collected, 3 the recycle bin. A new order here would change what a stored mode means.
    return {Langs::text(u"all"), Langs::text(u"chiyou"), Langs::text(u"collect"), Langs::text(u"delete")};
}

QStringList HomestockController::sortOptions() const
{
    // Positions have to match the cases of sortOrder and the entries of kDefaultAscending: 0 is
    // the update time, 5 the code.
    return {Langs::text(u"paixuBianjiRiqi"), Langs::text(u"paixuGupiaoJiage"), Langs::text(u"paixuChiyouE"),
            Langs::text(u"paixuShouyilv"),   Langs::text(u"paixuShouyie"),     Langs::text(u"paixuGupiaoDaima")};
}

QStringList HomestockController::conditionOptions() const
{
    // Index 0 selects met conditions and index 1 near ones, as conditionSelector reads them.
    return {Langs::text(u"mangzumaimai"), Langs::text(u"lingjinmaimai")};
}

QVariantList HomestockController::sideOptions() const
{
    const auto side = [](const char *key, QStringView label) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("text"), Langs::text(label)}};
    };
    // The keys are compared as text in conditionSelector and onTapSelConditionSegment, where "bug"
    // stands for the buy side, so they can only be changed in all places together.
    return {side("all", u"all"), side("bug", u"buy"), side("sale", u"sale")};
}

// "selected" marks each tag of the filter, while "lit" marks a tag only when it is the whole
// filter: with tags 3 and 7 selected, both are selected and neither is lit.
QVariantList HomestockController::allTagsForView() const
{
    QVariantList out;
    out.reserve(m_allTags.size());
    for (const StockItemTag &tag : m_allTags) {
        bool selected = false;
        for (const StockItemTag &s : m_selectedTags)
            selected = selected || s.id == tag.id;
        out.append(QVariantMap{{QStringLiteral("id"), tag.id},
                               {QStringLiteral("name"), tag.name},
                               {QStringLiteral("key"), QString::number(tag.id)},
                               {QStringLiteral("selected"), selected},
                               {QStringLiteral("lit"), m_selectedTags.size() == 1 && m_selectedTags.first().id == tag.id}});
    }
    return out;
}

QVariantList HomestockController::tagBarEntries() const
{
    // The leading entry stands for no tag filter. Its id -1 makes onTapTagTab clear the filter,
    // and its key "all" is what scrollTagBarTo is given to reach it.
    QVariantList out{QVariantMap{{QStringLiteral("id"), qint64(-1)},
                                 {QStringLiteral("name"), Langs::text(u"all")},
                                 {QStringLiteral("key"), QStringLiteral("all")},
                                 {QStringLiteral("selected"), false},
                                 {QStringLiteral("lit"), allTagLit()}}};
    out.append(allTagsForView());
    return out;
}

// Lit without any tag, but also with two or more, since no single tab can then stand for the
// filter.
bool HomestockController::allTagLit() const
{
    return m_selectedTags.size() != 1;
}

bool HomestockController::showMessageDot() const
{
    // Missing settings count as the dot being switched on.
    const GlobalService *s = settings();
    return m_unreadCount >= 1 && (!s || s->msgRedDotEnabled());
}

// ---- dependencies --------------------------------------------------------------------------------------

GlobalService *HomestockController::settings() const
{
    // A service in the scope's registry takes precedence over the global one.
    if (auto *s = m_scope.registry().find<GlobalService>())
        return s;
    return GlobalService::to();
}

std::shared_ptr<AppDatabase> HomestockController::takeDb()
{
    auto *manager = m_scope.registry().find<DatabaseManager>();
    if (!manager) {
        qCDebug(lcHomestock) << "no data-source manager";
        return nullptr;
    }
    // An exception while getting the database becomes a null pointer, so callers have a single
    // failure to test for.
    try {
        return manager->db();
    } catch (const std::exception &e) {
        qCWarning(lcHomestock) << e.what();
        return nullptr;
    }
}

// The database is kept until onDbChanged or onResume takes a new one. A failed attempt leaves it
// null, so the next call tries again.
std::shared_ptr<AppDatabase> HomestockController::database()
{
    if (!m_db)
        m_db = takeDb();
    return m_db;
}

void HomestockController::readDateSourceName()
{
    const QString name = YdCache::get<QString>(CacheKeys::selectedDateSourceKey).value_or(QString());
    if (name == m_dateSourceName)
        return;
    m_dateSourceName = name;
    Q_EMIT dateSourceNameChanged();
}

void HomestockController::readFamousText()
{
    const QString text = FamousDataHelp::to(&m_scope.registry())->getSelectedValue();
    if (text == m_famousText)
        return;
    m_famousText = text;
    Q_EMIT famousTextChanged();
}

// Builds the context from the current members, so it has to run after a change of mode, sort
// field, condition, multi-select or theme; otherwise the cells go on showing the old state.
void HomestockController::updateCellContext()
{
    HomestockCellContext c;
    c.mode = m_selectedOrderIndex;
    c.sortField = m_sortField;
    c.conditionIndex = m_conditionIndex;
    c.isOperate = m_isOperate;
    AppTheme *theme = AppTheme::instance();
    c.dark = theme->isDark();
    c.onSurface = theme->colors().onSurface;
    m_model->setContext(c);
}

// ---- lifecycle -----------------------------------------------------------------------------------------

void HomestockController::onReady()
{
    // A second run would register the event handlers below once more, and each event would then be
    // handled twice.
    if (m_ready)
        return;
    m_ready = true;
    readDateSourceName();
    // The saying of the drawer head: taken now, again when one is chosen or edited, and in the new
    // language (the default saying's text is translated).
    readFamousText();
    eventBus().on(EventNames::eventBusFamous, this, [this](const QString &) { readFamousText(); });
    connect(Lang::instance(), &Lang::languageChanged, this, &HomestockController::readFamousText);
    eventBus().on(EventNames::eventBusDbChanged, this, [this](const QString &) { onDbChanged(); });
    // The page's first showing has issued the first load already: the refresh follows that one rather than
    // a second load of the whole list (two lists of every row at once).
    const QFuture<void> first = m_loadSeq > 0 ? m_lastLoad : getDatas();
    // Quotes are asked for by the codes of the loaded rows, so the refresh has to wait for the
    // load. If that failed and nothing is loaded, the silent refresh ends at once without a toast.
    onDone(first, this, [this](const QFuture<void> &) {
        QTimer::singleShot(m_firstRefreshDelayMs, this, [this] { dbSyncSerData(false); });
    });
}

void HomestockController::startFirstLoad()
{
    // Any load issued before makes this one needless. Otherwise the flag set below tells the next
    // onResume to skip its own load.
    if (m_loadSeq > 0)
        return;
    getDatas();
    m_firstLoadPending = true;
}

void HomestockController::onDbChanged()
{
    // Replaced even when the result is null, so nothing goes on working with the old database;
    // database() then tries again when it is needed.
    m_db = takeDb();
    readDateSourceName();
    // The selected ids belong to the old file: the same ids name other rows in the new one.
    dealUIisOperate(false);
    // With a database at hand this also raises the load number, so an answer still on its way from
    // the old one is dropped.
    getDatas();
}

void HomestockController::onResume()
{
    // Unlike in onDbChanged, a failed attempt keeps the database already in hand.
    if (auto db = takeDb())
        m_db = db;
    readDateSourceName();
    Q_EMIT optionsChanged();
    Q_EMIT selectedOrderIndexChanged();
    Q_EMIT sortChanged();
    // The condition text is a copy of a translated label, and onTapSelCondition compares labels
    // with it. It is taken again here because a copy in another language would no longer match.
    if (m_conditionIndex >= 0)
        m_conditionText = conditionOptions().value(m_conditionIndex);
    Q_EMIT conditionChanged();
    TabListController::onResume();
    // The first showing takes the load started when the controller was made: nothing changed since.
    if (m_firstLoadPending)
        m_firstLoadPending = false;
    else
        getDatas();
}

void HomestockController::onPause()
{
    cancelUIoP();
    TabListController::onPause();
}

// ---- loading and filtering -----------------------------------------------------------------------------

HomestockLoad HomestockController::loadQuery(AppDatabase &db) const
{
    // The first load may have been issued by start-up already.
    if (m_loadSeq == 1 && m_conditionIndex < 0) {
        if (auto *first = m_scope.registry().find<HomestockFirstLoad>()) {
            std::optional<HomestockLoad> load = first->take(&db, m_selectedOrderIndex);
            // Removed whether or not it had a load to give, since only load number 1 looks for it.
            // Without a usable one the normal query below runs.
            m_scope.registry().remove<HomestockFirstLoad>();
            if (load)
                return *load;
        }
    }
    return loadQuery(db, m_selectedOrderIndex, m_conditionIndex);
}

HomestockLoad HomestockController::loadQuery(AppDatabase &db, int mode, int conditionIndex)
{
    HomestockLoad load;
    load.rows = modeQuery(db, mode, conditionIndex);
    load.tags = db.getStockItemTags();
    // The count has to stay the last query: getDatas waits for this future alone and then reads
    // the results of the other two.
    load.unread = db.getUnreadMessageCount();
    return load;
}

int HomestockController::storedMode()
{
    return std::clamp(YdCache::get<int>(CacheKeys::homestockSelectedOrderIndexKey).value_or(0), 0, modeCount - 1);
}

QFuture<QList<StockListRow>> HomestockController::modeQuery(AppDatabase &db, int mode, int conditionIndex)
{
    using List = AppDatabase::StockList;
    // Any mode other than 1 to 3 gives the home list. At most one of the two condition flags is
    // set, and an index of -1 sets neither.
    const List list = mode == 1 ? List::Held : mode == 2 ? List::Collected : mode == 3 ? List::RecycleBin : List::Home;
    return db.getStockListRows(list, conditionIndex == 0, conditionIndex == 1);
}

// Issues one load and returns a future that finishes once the answer has been handled, also when
// the load failed or was overtaken by a later one. Without a database the future is finished
// already and no load number is used up.
QFuture<void> HomestockController::getDatas()
{
    const std::shared_ptr<AppDatabase> db = database();
    if (!db)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    // Decides which answer counts: if loads 4 and 5 are under way, m_loadSeq is 5 and the answer
    // of 4 is dropped, whichever of them arrives first.
    const quint64 seq = ++m_loadSeq;
    // onReady waits on this future when a load was issued before it.
    m_lastLoad = done;
    // Must come after the increment, because loadQuery recognises the first load by m_loadSeq
    // being 1.
    const HomestockLoad load = loadQuery(*db);
    onDone(load.unread, this, [this, seq, promise, load](const QFuture<int> &count) {
        const auto items = resultOf(load.rows, lcHomestock(), "loading the stocks");
        const auto allTags = resultOf(load.tags, lcHomestock(), "loading the tags");
        const auto unreadCount = resultOf(count, lcHomestock(), "counting unread messages");
        // A file that cannot be opened (another program holds it) is said, not shown as an empty list;
        // the next load opens it again.
        if (seq == m_loadSeq && !items) {
            // The rows of the previous load stay in place. clickRefresh reads this flag to load
            // again before it asks for quotes.
            m_loadFailed = true;
            YdHud::showToast(Langs::text(u"fails"));
        }
        // A later load replaces this one: only the latest issued is shown.
        if (seq == m_loadSeq && items) {
            m_loadFailed = false;
            m_dbItems = *items;
            // Tags and count may fail on their own: the old values are kept then, and the new rows
            // are shown all the same.
            if (allTags) {
                m_allTags = *allTags;
                // A tag deleted elsewhere (the stock tag sheet) leaves the filter.
                syncSelectedTags();
            }
            if (unreadCount)
                setUnreadCount(*unreadCount);
            // The selection keeps only rows still loaded.
            QSet<qint64> present;
            for (const StockListRow &s : std::as_const(m_dbItems))
                present.insert(s.id);
            keepSelectedOf(present);
            // Runs after the tags were synced, so rows are not filtered by a tag that no longer
            // exists.
            filterItems(m_searchText);
            Q_EMIT loaded();
            // The load's own copies are gone once the futures are: their pages go back then.
            if (m_dbItems.size() >= trimAfterRows)
                QTimer::singleShot(0, this, [] { MemoryTrim::release(); });
        }
        promise->finish();
    });
    return done;
}

// Reads the tags alone, without the rows. A failed read keeps the tags already held, and the
// future finishes in either case.
QFuture<void> HomestockController::getTagsData()
{
    const std::shared_ptr<AppDatabase> db = database();
    if (!db)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> done = promise->future();
    onDone(db->getStockItemTags(), this, [this, promise](const QFuture<QList<StockItemTag>> &f) {
        if (const auto tags = resultOf(f, lcHomestock(), "loading the tags")) {
            m_allTags = *tags;
            // The loaded rows are filtered again only when the sync reports that the filter is
            // affected.
            if (syncSelectedTags())
                filterItems(m_searchText);
        }
        promise->finish();
    });
    return done;
}

// Gives the status bits a row must show: index 1 with "sale" gives nearSell, index 0 with "all"
// gives anyMeet. Any other index gives 0, which filterItems takes as no condition.
int HomestockController::conditionSelector(int conditionIndex, const QString &side)
{
    using namespace ConditionStatus;
    if (conditionIndex == 0)
        return side == QLatin1String("bug") ? meetBuy : side == QLatin1String("sale") ? meetSell : anyMeet;
    if (conditionIndex == 1)
        return side == QLatin1String("bug") ? nearBuy : side == QLatin1String("sale") ? nearSell : anyNear;
    return 0;
}

// Keeps the loaded rows that pass the search, the condition and the tags together, then sorts
// them. It works in memory and needs no database, so it also serves changes of search text, sort
// and tags.
void HomestockController::filterItems(const QString &text)
{
    if (m_searchText != text) {
        m_searchText = text;
        Q_EMIT searchTextChanged();
    }
    const int selector = m_conditionText.isEmpty() ? 0 : conditionSelector(m_conditionIndex, m_conditionSide);
    // The model shares the loaded rows; only the order of those shown is built here.
    QList<qsizetype> shown;
    // Holds positions in m_dbItems: if rows 0, 2 and 5 pass and row 5 sorts first, the model gets
    // all rows and the order 5, 0, 2.
    shown.reserve(m_dbItems.size());
    using T = StockListRow;
    for (qsizetype i = 0; i < m_dbItems.size(); ++i) {
        const StockListRow &s = m_dbItems.at(i);
        // A match in the name, the code or the alias is enough; a row without an alias is judged
        // by the other two.
        if (!text.isEmpty() && !contains(s.view(T::Name), text) && !contains(s.view(T::Code), text)
            && !(s.has(T::Alias) && contains(s.view(T::Alias), text)))
            continue;
        // The query was given only the condition index, so the buy or sell side is decided here.
        if (selector != 0 && !StockItemExt::homeConditionTarget(s, selector))
            continue;
        if (!m_selectedTags.isEmpty() && !holdsTagOf(StockItemExt::tagList(s), m_selectedTags))
            continue;
        shown.append(i);
    }
    sortOrder(m_dbItems, shown, m_sortField, m_ascending);
    m_model->setRows(m_dbItems, shown);
}

// Sorts the rows themselves by way of sortOrder: the positions 0, 1, 2 and so on are sorted first,
// then the rows are copied in that order. The old list has to stay whole until the copying is
// done.
void HomestockController::applySortToList(QList<StockListRow> &rows, int sortField, bool ascending)
{
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    sortOrder(rows, order, sortField, ascending);
    QList<StockListRow> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : std::as_const(order))
        sorted.append(rows.at(i));
    rows = std::move(sorted);
}

// Sorts the positions in order and leaves rows untouched. The sort keys are worked out once for
// each listed row beforehand, because a comparison runs many times per row and would parse the
// same numbers again.
void HomestockController::sortOrder(const QList<StockListRow> &rows, QList<qsizetype> &order, int sortField,
                                   bool ascending)
{
    struct Key
    {
        bool held = false;
        std::optional<double> number;
        qint64 time = 0;
    };
    // For the fields 2 to 4 held stocks come first in both directions; the direction only turns
    // the order within the two groups.
    const bool heldFirst = sortField >= 2 && sortField <= 4;
    const bool numeric = sortField >= 1 && sortField <= 4;
    // Sized for all rows so that a row's position also finds its key; the slots of rows that are
    // not listed stay unused.
    std::vector<Key> keys(rows.size());
    for (qsizetype i : std::as_const(order)) {
        const StockListRow &s = rows.at(i);
        Key &k = keys[size_t(i)];
        k.held = s.opBuy;
        switch (sortField) {
        case 0:
            // A row without a valid time gets the smallest value: it goes last when descending and
            // first when ascending.
            k.time = s.updateAt.isValid() ? s.updateAt.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            break;
        case 1:
            k.number = Numbers::parse(s.view(StockListRow::CurrentPrice));
            break;
        case 2:
            k.number = StockItemExt::holdingAmount(s);
            break;
        case 3:
            k.number = StockItemExt::holdingYieldRate(s);
            break;
        case 4:
            k.number = StockItemExt::holdingProfit(s);
            break;
        default:
            break;
        }
    }
    const auto before = [&](qsizetype ia, qsizetype ib) {
        const Key &a = keys[size_t(ia)];
        const Key &b = keys[size_t(ib)];
        if (heldFirst && a.held != b.held)
            return a.held;
        int c = 0;
        if (numeric) {
            // Returns before the direction is looked at, so rows without a number go last either
            // way: 5, none and 8 become 8, 5, none descending and 5, 8, none ascending. Two rows
            // without a number count as equal.
            if (!a.number || !b.number)
                return a.number.has_value() && !b.number.has_value();
            c = *a.number < *b.number ? -1 : *a.number > *b.number ? 1 : 0;
        } else if (sortField == 0) {
            c = a.time < b.time ? -1 : a.time > b.time ? 1 : 0;
        } else {
            // Codes are compared as text, so "10" comes before "9".
            c = rows.at(ia).view(StockListRow::Code).compare(rows.at(ib).view(StockListRow::Code), Qt::CaseSensitive);
        }
        // Equal rows give false in both directions, as the sort requires of a strict ordering.
        return ascending ? c < 0 : c > 0;
    };
    // Stable, so rows that compare equal keep the order in which they were listed.
    std::stable_sort(order.begin(), order.end(), before);
}

// ---- header --------------------------------------------------------------------------------------------

void HomestockController::changeSelectedOrderIndex(int index)
{
    if (index < 0 || index >= modeCount)
        return;
    if (m_selectedOrderIndex != index) {
        m_selectedOrderIndex = index;
        Q_EMIT selectedOrderIndexChanged();
        updateCellContext();
    }
    // Reached for the current mode as well, so choosing it again reloads the list.
    YdCache::set(CacheKeys::homestockSelectedOrderIndexKey, index);
    getDatas();
}

void HomestockController::persistSortState() const
{
    YdCache::set(CacheKeys::homestockSelectedSortIndexKeyV2, m_sortField);
    YdCache::set(CacheKeys::homestockSortAscendingKey, m_ascending);
}

void HomestockController::onSortChanged(int index)
{
    if (index < 0 || index >= sortFieldCount)
        return;
    m_sortField = index;
    // Choosing a field sets its default direction, even if it is the current field and had been
    // turned round.
    m_ascending = kDefaultAscending[index];
    Q_EMIT sortChanged();
    persistSortState();
    updateCellContext();
    // The rows are already loaded, so a new order needs no query.
    filterItems(m_searchText);
}

// updateCellContext passes on the sort field but not the direction, so the cells need no new
// context here, unlike in onSortChanged.
void HomestockController::toggleSortDirection()
{
    m_ascending = !m_ascending;
    Q_EMIT sortChanged();
    persistSortState();
    filterItems(m_searchText);
}

void HomestockController::clickSearchClose()
{
    Q_EMIT searchFieldCleared();
    if (!m_searchText.isEmpty()) {
        // Has to be empty before the load answers, because getDatas filters by m_searchText.
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    getDatas();
}

// Sets index, text and side together, and -1 switches the condition off. The side returns to "all"
// each time. Callers issue a load afterwards, since the index is part of the query.
void HomestockController::setCondition(int index)
{
    m_conditionIndex = index;
    m_conditionText = index >= 0 ? conditionOptions().value(index) : QString();
    m_conditionSide = QStringLiteral("all");
    updateCellContext();
    Q_EMIT conditionChanged();
    Q_EMIT filterStateChanged();
}

// Tapping the label that is on switches it off, and another known label replaces it. An unknown
// label changes nothing and loads nothing.
void HomestockController::onTapSelCondition(const QString &label)
{
    if (label == m_conditionText)
        setCondition(-1);
    else if (const int index = int(conditionOptions().indexOf(label)); index >= 0)
        setCondition(index);
    else
        return;
    getDatas();
}

void HomestockController::onTapSelConditionSegment(const QString &side)
{
    // conditionSelector would read an unknown side as "all", so it is turned away before it is
    // stored.
    if (side != QLatin1String("all") && side != QLatin1String("bug") && side != QLatin1String("sale"))
        return;
    m_conditionSide = side;
    Q_EMIT conditionChanged();
    getDatas();
}

void HomestockController::clickFilterClose()
{
    setCondition(-1);
    m_selectedTags.clear();
    Q_EMIT tagsChanged();
    // setCondition announced the filter state while the tags were still selected, so it is
    // announced again now that they are gone.
    Q_EMIT filterStateChanged();
    getDatas();
    setTagPopupOpen(false);
    scrollTagBarTo(QStringLiteral("all"));
}

void HomestockController::scrollTagBarTo(const QString &key)
{
    Q_EMIT tagBarScrollRequested(key);
}

// The bar selects at most one tag and replaces whatever the pop-up combined. With tags 3 and 7
// selected, a tap on 5 leaves only 5, while a tap on 3 clears the filter.
void HomestockController::onTapTagTab(qint64 tagId)
{
    const auto tag = std::find_if(m_allTags.cbegin(), m_allTags.cend(),
                                  [tagId](const StockItemTag &t) { return t.id == tagId; });
    const bool selected = std::any_of(m_selectedTags.cbegin(), m_selectedTags.cend(),
                                      [tagId](const StockItemTag &t) { return t.id == tagId; });
    if (tagId < 0 || tag == m_allTags.cend() || selected)
        m_selectedTags.clear();
    else
        m_selectedTags = {*tag};
    Q_EMIT tagsChanged();
    Q_EMIT filterStateChanged();
    filterItems(m_searchText);
    // A tag that was just switched off is still the scroll target; only the "all" entry and
    // unknown ids lead to "all".
    scrollTagBarTo(tagId < 0 || tag == m_allTags.cend() ? QStringLiteral("all") : QString::number(tagId));
}

void HomestockController::setTagPopupOpen(bool open)
{
    if (m_tagPopupOpen == open)
        return;
    m_tagPopupOpen = open;
    Q_EMIT tagPopupOpenChanged();
}

// The pop-up opens after the tags have been read, so it does not start with an outdated list. When
// the read fails it opens with the tags already held.
QFuture<void> HomestockController::clickFilterPop()
{
    const QFuture<void> tags = getTagsData();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    onDone(tags, this, [this, promise](const QFuture<void> &) {
        setTagPopupOpen(true);
        promise->finish();
    });
    return promise->future();
}

void HomestockController::closeTagPopup()
{
    setTagPopupOpen(false);
}

// Adds the tag to the filter or takes it out, so several can be combined, unlike in onTapTagTab.
// An unknown id returns early and leaves the pop-up open.
void HomestockController::onTapSelTag(qint64 tagId)
{
    const auto at = std::find_if(m_selectedTags.begin(), m_selectedTags.end(),
                                 [tagId](const StockItemTag &t) { return t.id == tagId; });
    if (at != m_selectedTags.end()) {
        m_selectedTags.erase(at);
    } else {
        const auto tag = std::find_if(m_allTags.cbegin(), m_allTags.cend(),
                                      [tagId](const StockItemTag &t) { return t.id == tagId; });
        if (tag == m_allTags.cend())
            return;
        m_selectedTags.append(*tag);
    }
    Q_EMIT tagsChanged();
    Q_EMIT filterStateChanged();
    getDatas();
    setTagPopupOpen(false);
    // Any number of tags but one lights the "all" entry, so the bar is moved to it.
    if (m_selectedTags.size() != 1)
        scrollTagBarTo(QStringLiteral("all"));
}

// ---- swipe actions -------------------------------------------------------------------------------------

std::optional<StockListRow> HomestockController::loadedRow(qint64 id) const
{
    // Returns a copy, so callers can change flags on it without altering the loaded rows.
    for (const StockListRow &s : std::as_const(m_dbItems)) {
        if (s.id == id)
            return s;
    }
    return std::nullopt;
}

// Takes a changed copy of a row, writes it and issues a load; the list shows the change once that
// load has read it back. An empty row, for an id that is no longer loaded, is ignored.
void HomestockController::writeFlags(const std::optional<StockListRow> &row)
{
    const std::shared_ptr<AppDatabase> db = database();
    if (!row || !db)
        return;
    logFailure(db->updateStockFlags(*row), this, lcHomestock(), "writing the flags");
    getDatas();
}

// The flag is a pointer to a member, so one method serves buy, top and collect. A row that is not
// loaded goes on as empty and is dropped by writeFlags.
void HomestockController::toggleFlag(qint64 id, bool StockListRow::*flag)
{
    auto row = loadedRow(id);
    if (row)
        (*row).*flag = !((*row).*flag);
    writeFlags(row);
}

void HomestockController::clickOpBuy(qint64 id)
{
    toggleFlag(id, &StockListRow::opBuy);
}

void HomestockController::clickOpTop(qint64 id)
{
    toggleFlag(id, &StockListRow::opTop);
}

void HomestockController::clickOpCollect(qint64 id)
{
    toggleFlag(id, &StockListRow::opCollect);
}

// In the recycle bin the stock is deleted from the database. In the other modes only its opDelete
// flag is set, which clickOpRestore takes back.
void HomestockController::clickOpDelete(qint64 id)
{
    auto row = loadedRow(id);
    if (!row)
        return;
    if (isCurrentDeleteList()) {
        const std::shared_ptr<AppDatabase> db = database();
        if (!db)
            return;
        logFailure(db->deleteStocksById({row->id}), this, lcHomestock(), "deleting the stock");
        getDatas();
        return;
    }
    row->opDelete = true;
    writeFlags(row);
}

void HomestockController::clickOpRestore(qint64 id)
{
    auto row = loadedRow(id);
    if (row)
        row->opDelete = false;
    writeFlags(row);
}

void HomestockController::clickOpTags(qint64 id)
{
    if (loadedRow(id))
        Q_EMIT tagSheetRequested(QVariant::fromValue(id));
}

// ---- selection and opening -----------------------------------------------------------------------------

void HomestockController::showSelection(const QSet<qint64> &ids)
{
    m_model->setSelectedIds(ids);
}

// The argument is not needed, since updateCellContext reads m_isOperate itself.
void HomestockController::operateChanged(bool)
{
    updateCellContext();
}

// Read from the model and not from m_dbItems, so rows hidden by the filter are left out and the
// order is the one shown.
QList<qint64> HomestockController::shownIds() const
{
    QList<qint64> ids;
    ids.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        ids << m_model->rowAt(row).id;
    return ids;
}

void HomestockController::openRow(qint64 id)
{
    const std::shared_ptr<AppDatabase> db = database();
    // A second tap while the row is being read opens nothing more.
    if (!loadedRow(id) || !db || m_opening)
        return;
    // Holds the id being read; 0 means that nothing is being opened.
    m_opening = id;
    // The editor gets the whole row as stored now; the list holds only its own columns.
    onDone(db->getStockItemsByIds({id}), this, [this, id](const QFuture<QList<StockItem>> &read) {
        // Reset before the result is looked at, so a failed read does not block later taps.
        m_opening = 0;
        const auto rows = resultOf(read, lcHomestock(), "reading the stock to open");
        if (!rows)
            return;
        if (rows->isEmpty()) {
            // Deleted since the list was loaded.
            getDatas();
            return;
        }
        if (rows->constFirst().id == id)
            pushDetailPage(rows->constFirst());
    });
}

void HomestockController::pushDetailPage(const StockItem &stock)
{
    cancelUIoP();
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/stockedit"), QVariant::fromValue(stock.copyWith()));
}

// ---- tab shell -----------------------------------------------------------------------------------------

void HomestockController::deleteLoadedRows(const QList<qint64> &ids)
{
    const std::shared_ptr<AppDatabase> db = database();
    // The rows as loaded now: a copy from before a quote refresh would write old values back.
    QList<StockListRow> rows;
    for (qint64 id : ids) {
        if (auto row = loadedRow(id))
            rows << *row;
    }
    if (!db || rows.isEmpty())
        return;
    // The same split as in clickOpDelete, but with one call for all rows, and without issuing a
    // load here.
    if (isCurrentDeleteList()) {
        QList<qint64> rowIds;
        for (const StockListRow &s : std::as_const(rows))
            rowIds << s.id;
        logFailure(db->deleteStocksById(rowIds), this, lcHomestock(), "deleting the stocks");
    } else {
        for (StockListRow &s : rows)
            s.opDelete = true;
        logFailure(db->updateStocksFlags(rows), this, lcHomestock(), "moving the stocks to the recycle bin");
    }
}

HomedrawerVC *HomestockController::homedrawerController()
{
    return HomedrawerVC::ensure(m_scope);
}

void HomestockController::openDrawer()
{
    Q_EMIT openDrawerRequested();
}

void HomestockController::closeDrawer()
{
    Q_EMIT closeDrawerRequested();
}

void HomestockController::deeplinkSearch()
{
    cancelUIoP();
    QTimer::singleShot(500, this, [this] { Q_EMIT searchFocusRequested(); });
}

void HomestockController::deeplinkMeetBS()
{
    cancelUIoP();
    Q_EMIT optionsChanged();
    // Set directly and not through onTapSelCondition, which would switch the condition off if it
    // were already on. The side becomes "all", so buy and sell both show.
    setCondition(0);
    getDatas();
}

void HomestockController::deeplinkNearBS()
{
    cancelUIoP();
    Q_EMIT optionsChanged();
    // Index 1 is the near condition; as in deeplinkMeetBS, a repeated call leaves it on.
    setCondition(1);
    getDatas();
}

// ---- app bar -------------------------------------------------------------------------------------------

void HomestockController::clickTrade()
{
    cancelUIoP();
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/tradelist"));
}

void HomestockController::clickMessage()
{
    cancelUIoP();
    AppNavigator *nav = m_scope.navigator();
    if (!nav)
        return;
    // The depth before the push tells when the message list has closed. If it was 2, the handler
    // waits while the depth is above 2 and counts once it is back at 2.
    const int depth = nav->depth();
    if (!nav->toNamed(QStringLiteral("/messagelist")))
        return;
    // When the message list closes, its reads and deletions show in the count.
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(nav, &AppNavigator::currentRouteChanged, this, [this, nav, depth, watch] {
        if (nav->depth() > depth)
            return;
        // The handler ends its own connection, which is why it shares the pointer filled in after
        // connect returns. Otherwise each visit would leave one more handler counting at later
        // route changes.
        disconnect(*watch);
        if (const auto db = database()) {
            onDone(db->getUnreadMessageCount(), this, [this](const QFuture<int> &f) {
                if (const auto count = resultOf(f, lcHomestock(), "counting unread messages"))
                    setUnreadCount(*count);
            });
        }
    });
}

void HomestockController::clickRefresh()
{
    if (!m_loadFailed) {
        dbSyncSerData(true);
        return;
    }
    // The list could not be read: read it again first, then refresh what it holds.
    onDone(getDatas(), this, [this](const QFuture<void> &) {
        // If the list still cannot be read, getDatas has already shown its toast and no quotes are
        // requested.
        if (!m_loadFailed)
            dbSyncSerData(true);
    });
}

void HomestockController::clickTagManager()
{
    cancelUIoP();
    Q_EMIT tagManagerRequested();
}

// The dot is compared before and after because it depends on a setting too. With that setting on,
// going from 3 to 5 changes only the count, while going from 1 to 0 changes the dot as well.
void HomestockController::setUnreadCount(int count)
{
    if (m_unreadCount == count)
        return;
    const bool dot = showMessageDot();
    m_unreadCount = count;
    Q_EMIT unreadCountChanged();
    if (dot != showMessageDot())
        Q_EMIT showMessageDotChanged();
}

void HomestockController::refreshItemTags(qint64 id)
{
    if (!loadedRow(id))
        return;
    // The cell's tags are announced first; then the filter runs again, since the stock may have
    // gained or lost a tag it is filtered by.
    m_model->tagsChanged(id);
    filterItems(m_searchText);
}

// ---- quote refresh -------------------------------------------------------------------------------------

QFuture<void> HomestockController::dbSyncSerData(bool showLoading)
{
    // m_refresh is set from the request until the reload after it has finished, so a call in
    // either phase gets the same future.
    if (m_refresh) {
        // One refresh at a time: a second request joins the running one.
        if (showLoading && !m_refresh->loadingId)
            m_refresh->loadingId = YdHud::showLoading(HudModel::defaultLoadingSeconds, this);
        return m_refresh->future;
    }
    QStringList codes;
    codes.reserve(m_dbItems.size());
    for (const StockListRow &s : std::as_const(m_dbItems))
        codes << s.code();
    // With nothing loaded there is no code to ask for, and only a refresh with an indicator says
    // so.
    if (codes.isEmpty()) {
        if (showLoading)
            YdHud::showToast(Langs::text(u"noData"));
        return readyVoid();
    }
    const std::shared_ptr<AppDatabase> db = database();
    if (!db)
        return readyVoid();

    Refresh refresh;
    refresh.promise = std::make_shared<QPromise<void>>();
    refresh.promise->start();
    refresh.future = refresh.promise->future();
    if (showLoading)
        refresh.loadingId = YdHud::showLoading(HudModel::defaultLoadingSeconds, this);
    // Stored before the signal, so a listener that asks for a refresh in turn joins this one.
    m_refresh = refresh;
    Q_EMIT refreshingChanged();

    // Rows, mode and settings are fixed now, because they can change before the answer arrives and
    // the quotes belong to the rows they were requested for.
    const QList<StockListRow> rows = m_dbItems;
    const bool recycleBin = isCurrentDeleteList();
    const GlobalService *s = settings();
    const double near = s ? s->nearBSPoint() : GlobalService::defaultNearBSPoint;
    const bool holdFilter = s ? s->msgHoldFilterEnabled() : true;

    QFuture<Quotes> request;
    // An exception becomes an answer without quotes, so the callback below still runs and ends the
    // refresh.
    try {
        request = m_quoteRequest(codes);
    } catch (const std::exception &e) {
        qCWarning(lcHomestock) << "quote request failed:" << e.what();
        request = QtFuture::makeReadyFuture<Quotes>(std::nullopt);
    }
    onDone(request, this, [this, db, rows, recycleBin, near, holdFilter](const QFuture<Quotes> &answer) {
        const std::optional<Quotes> quotes = resultOf(answer, lcHomestock(), "the quote request");
        // A failed future leaves the outer value empty, a request without a result the inner one,
        // and an empty list has nothing to store. In these cases nothing is written and
        // finishRefresh follows directly.
        if (quotes && *quotes && !(*quotes)->isEmpty()) {
            // Stored as seconds: a UTC time converts without a look-up of the local time zone for each row.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QList<StockTxModel> &answerQuotes = **quotes;
            // The records of each code, in answer order.
            QHash<QString, QList<qsizetype>> byCode;
            byCode.reserve(answerQuotes.size());
            for (qsizetype i = 0; i < answerQuotes.size(); ++i) {
                // A record without a code cannot be matched to a row and is left out.
                if (answerQuotes.at(i).code)
                    byCode[*answerQuotes.at(i).code].append(i);
            }
            QList<std::pair<QString, StockItemsCompanion>> writes;
            QList<MessageItemsCompanion> messages;
            using T = StockListRow;
            for (const StockListRow &row : rows) {
                const QString code = row.code();
                const auto found = byCode.constFind(code);
                // A stock missing from the answer keeps its stored values and conditions.
                if (found == byCode.cend())
                    continue;
                for (const qsizetype at : *found) {
                    const StockTxModel &quote = answerQuotes.at(at);
                    const std::array<int, 3> status = StockItemExt::conditionsWith(
                        row, quote.currentPrice, quote.totalMarketCap, quote.peRatioTtm, near);
                    // The three-part arrays share one order: 0 is the price, 1 the market value, 2
                    // the PE ratio. The loops below rely on it.
                    const int stored[3] = {row.cPriceCondition, row.cMarketCapCondition, row.cPeTtmCondition};
                    // A stock's name is required: a record without one keeps the stored name.
                    const QString name = quote.name && !quote.name->isEmpty() ? *quote.name : row.name();
                    // The recycle bin gets its quote values, but no messages: they would lead nowhere.
                    if (!recycleBin) {
                        const std::optional<double> shares = Numbers::parse(row.view(T::RHoldShares));
                        const std::optional<QString> buy[3] = {row.text(T::PPriceBuy), row.text(T::PMarketCapBuy),
                                                               row.text(T::PPeTtmBuy)};
                        const std::optional<QString> sell[3] = {row.text(T::PPriceSale), row.text(T::PMarketCapSale),
                                                                row.text(T::PPeTtmSale)};
                        const std::optional<QString> current[3] = {quote.currentPrice, quote.totalMarketCap,
                                                                   quote.peRatioTtm};
                        for (int k = 0; k < 3; ++k) {
                            MeetMessageHelper::Input in;
                            in.buyPoint = buy[k];
                            // Kinds count from 1, so the price is 1, the market value 2 and the PE
                            // ratio 3.
                            in.condKind = k + 1;
                            in.currentValue = current[k];
                            in.holdFilterEnabled = holdFilter;
                            // Decided by the number of shares and not by the opBuy flag; a text
                            // that is no number counts as not held.
                            in.isHeld = shares && *shares > 0;
                            in.conditionStatus = status[size_t(k)];
                            in.holdStatus = int(row.rHoldStatus);
                            in.sellPoint = sell[k];
                            in.stockCode = code;
                            in.stockName = name;
                            messages += MeetMessageHelper::dueMessages(in);
                        }
                    }
                    bool newlyNear = false;
                    bool newlyMet = false;
                    for (int k = 0; k < 3; ++k) {
                        // Newly near means that a near bit is set now while none was stored for
                        // the same value. A stock that stays near, or moves from near buy to near
                        // sell, does not count; one of the three values is enough.
                        newlyNear = newlyNear || ((status[size_t(k)] & ConditionStatus::anyNear) && !(stored[k] & ConditionStatus::anyNear));
                        newlyMet = newlyMet || ((status[size_t(k)] & ConditionStatus::anyMeet) && !(stored[k] & ConditionStatus::anyMeet));
                    }
                    StockItemsCompanion write;
                    write.name = name;
                    write.code = code;
                    write.currentPrice = quote.currentPrice;
                    write.peRatioTtm = quote.peRatioTtm;
                    write.totalMarketCap = quote.totalMarketCap;
                    write.pbRatio = quote.pbRatio;
                    // The times change only when a condition is newly met or near; otherwise they are left as stored.
                    if (newlyMet)
                        write.cMeetUpdateAt = now;
                    if (newlyNear)
                        write.cNearUpdateAt = now;
                    write.cPriceCondition = qint64(status[0]);
                    write.cMarketCapCondition = qint64(status[1]);
                    write.cPeTtmCondition = qint64(status[2]);
                    writes.append({code, write});
                }
            }
            // One transaction for all rows and messages: a commit each would sync the file hundreds of times.
            if (!writes.isEmpty())
                logFailure(db->updateStocksByCode(writes, messages), this, lcHomestock(), "writing the quote values");
        }
        // Reached on every outcome: if m_refresh stayed set, later requests would join a refresh
        // that never ends.
        finishRefresh();
    });
    return m_refresh->future;
}

// Takes the indicator down at once, then loads the list, so that callers waiting on the refresh
// find the new quotes in it.
void HomestockController::finishRefresh()
{
    if (!m_refresh)
        return;
    if (m_refresh->loadingId) {
        YdHud::dismissLoading(m_refresh->loadingId);
        // Zero stands for no indicator, so a request that joins during the reload can put up its
        // own.
        m_refresh->loadingId = 0;
    }
    // A copy of its own, because m_refresh is cleared before the promise is finished.
    const std::shared_ptr<QPromise<void>> promise = m_refresh->promise;
    onDone(getDatas(), this, [this, promise](const QFuture<void> &) {
        // A request that joined during the reload may have shown the indicator.
        if (m_refresh && m_refresh->loadingId)
            YdHud::dismissLoading(m_refresh->loadingId);
        // Cleared before the signal and the finish, so whoever reacts to them can start a new
        // refresh instead of joining this one.
        m_refresh.reset();
        Q_EMIT refreshingChanged();
        promise->finish();
    });
}

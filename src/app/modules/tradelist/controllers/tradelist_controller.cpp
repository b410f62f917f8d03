#include "app/modules/tradelist/controllers/tradelist_controller.h"

#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/extension/trade_extension.h"
#include "common/https/yd_api.h"
#include "common/langs/langs.h"
#include "common/widget/stock_trade_dialog.h"
#include "utils/future_utils.h"
#include "utils/yd_hud.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QSet>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcTradelist, "pelomar.tradelist")

namespace {

const QList<bool> kDefaultAscending = {false, false, false, true};

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Absent keys go after every present one in both directions; two absent keys are equal.
bool lessOptional(const std::optional<double> &a, const std::optional<double> &b, bool ascending)
{
    if (!a || !b)
        return a.has_value() && !b.has_value();
    return ascending ? *a < *b : *b < *a;
}

} // namespace

const QStringList &TradelistController::sortKeys()
{
    static const QStringList keys = {QStringLiteral("jiaoyiriqi"), QStringLiteral("shouyilv"),
                                     QStringLiteral("shouyie"), QStringLiteral("gupiaodaima")};
    return keys;
}

TradelistController::TradelistController(std::shared_ptr<AppDatabase> database, AppNavigator *navigator,
                                         QObject *parent)
    : BaseController(parent)
    , m_db(std::move(database))
    , m_navigator(navigator)
    , m_quotes(&YdApi::instance())
    , m_shown(new TradeCardModel(this))
{
    Q_ASSERT(m_db);
    rebuildSortOptions();
    loadTrades();
}

TradelistController::~TradelistController() = default;

std::optional<StockItem> TradelistController::stockOf(qint64 stockId) const
{
    const auto it = m_stockIndex.constFind(stockId);
    if (it == m_stockIndex.constEnd())
        return std::nullopt;
    return m_stocks.at(*it);
}

void TradelistController::rebuildSortOptions()
{
    QStringList options;
    for (const QString &key : sortKeys())
        options << Langs::text(key);
    m_sortOptions = options;
    Q_EMIT sortChanged();
}

QString TradelistController::directionName() const
{
    if (Langs::current() == AppLang::En)
        return m_ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending");
    return m_ascending ? QStringLiteral("升序") : QStringLiteral("降序");
}

void TradelistController::onResume()
{
    BaseController::onResume();
    rebuildSortOptions();
    loadTrades();
}

QFuture<void> TradelistController::loadTrades()
{
    const quint64 generation = ++m_loadGeneration;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    auto fail = [promise](const std::exception_ptr &error) {
        qCWarning(lcTradelist) << "loading the trades failed:" << errorText(error);
        promise->setException(error);
        promise->finish();
    };

    FutureUtils::then(m_db->getAllStockTrades(), this, [this, generation, promise, fail](QFuture<QList<StockTrade>> all) {
        QList<StockTrade> open;
        try {
            for (const StockTrade &t : all.result()) {
                if (!StockTradeExt::isCompleted(t))
                    open.append(t);
            }
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        QList<qint64> ids;
        QSet<qint64> seen;
        for (const StockTrade &t : std::as_const(open)) {
            if (!seen.contains(t.stockId)) {
                seen.insert(t.stockId);
                ids.append(t.stockId);
            }
        }
        auto apply = [this, generation, promise, open](const QList<StockItem> &stocks) {
            // A newer load is under way: its result is the one to show.
            if (generation == m_loadGeneration) {
                m_stocks = stocks;
                m_stockIndex.clear();
                for (int i = 0; i < m_stocks.size(); ++i)
                    m_stockIndex.insert(m_stocks.at(i).id, i);
                m_openTrades = open;
                applyFilters();
            }
            promise->finish();
        };
        if (ids.isEmpty()) {
            apply({});
            return;
        }
        FutureUtils::then(m_db->getStockItemsByIds(ids), this, [apply, fail](QFuture<QList<StockItem>> stocks) {
            QList<StockItem> list;
            try {
                list = stocks.result();
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            apply(list);
        });
    });
    return done;
}

void TradelistController::setFieldText(const QString &text)
{
    if (m_fieldText == text)
        return;
    m_fieldText = text;
    Q_EMIT searchFieldTextChanged();
}

void TradelistController::applyFilters()
{
    m_searchText = m_fieldText;
    const QString q = m_fieldText.trimmed();

    QList<TradeCardModel::Entry> shown;
    for (const StockTrade &t : std::as_const(m_openTrades)) {
        const std::optional<StockItem> stock = stockOf(t.stockId);
        if (!q.isEmpty() && !(stock && (stock->name.contains(q) || stock->code.contains(q))))
            continue;
        const std::optional<QString> price = stock ? stock->currentPrice : std::nullopt;
        if (m_meetOnly) {
            const TradeMeetStatus status = StockTradeConditionExt::meetStatus(t, price);
            bool keep = false;
            if (m_meetSide == sideBuy)
                keep = status == TradeMeetStatus::b || status == TradeMeetStatus::bs;
            else if (m_meetSide == sideSale)
                keep = status == TradeMeetStatus::s || status == TradeMeetStatus::bs;
            else
                keep = status != TradeMeetStatus::none;
            if (!keep)
                continue;
        }
        if (m_stockFilter && t.stockId != m_stockFilter->id)
            continue;
        shown.append({t, stock, price});
    }

    const bool asc = m_ascending;
    auto estimateOf = [](const TradeCardModel::Entry &e) { return StockTradeExt::estimate(e.trade, e.currentPrice); };
    switch (m_sortField) {
    case 1:
    case 2: {
        const bool byRate = m_sortField == 1;
        QHash<qint64, std::optional<double>> keys;
        for (const auto &e : std::as_const(shown)) {
            const TradeEstimate est = estimateOf(e);
            keys.insert(e.trade.id, byRate ? est.rate : est.profit);
        }
        std::stable_sort(shown.begin(), shown.end(), [&](const auto &a, const auto &b) {
            return lessOptional(keys.value(a.trade.id), keys.value(b.trade.id), asc);
        });
        break;
    }
    case 3:
        std::stable_sort(shown.begin(), shown.end(), [asc](const auto &a, const auto &b) {
            const QString ca = a.stock ? a.stock->code : QString();
            const QString cb = b.stock ? b.stock->code : QString();
            return asc ? ca < cb : cb < ca;
        });
        break;
    default:
        std::stable_sort(shown.begin(), shown.end(), [asc](const auto &a, const auto &b) {
            const QDateTime ta = a.trade.tradeDate.value_or(a.trade.createdAt);
            const QDateTime tb = b.trade.tradeDate.value_or(b.trade.createdAt);
            return asc ? ta < tb : tb < ta;
        });
        break;
    }
    m_shown->setEntries(std::move(shown));
    Q_EMIT filtersChanged();
}

void TradelistController::onSearchChanged(const QString &text)
{
    setFieldText(text);
    applyFilters();
}

void TradelistController::toggleMeetCondition()
{
    m_meetOnly = !m_meetOnly;
    if (m_meetOnly)
        m_meetSide = sideAll;
    applyFilters();
}

void TradelistController::onSegmentChanged(const QString &side)
{
    m_meetSide = side;
    applyFilters();
}

void TradelistController::selectStock(const std::optional<StockItem> &stock)
{
    m_stockFilter = stock;
    applyFilters();
}

void TradelistController::clearFilters()
{
    setFieldText(QString());
    m_meetOnly = false;
    m_meetSide = sideAll;
    m_stockFilter.reset();
    applyFilters();
}

void TradelistController::onSortChanged(int index)
{
    if (index < 0 || index >= sortKeys().size())
        return;
    m_sortField = index;
    m_ascending = kDefaultAscending.at(index);
    Q_EMIT sortChanged();
    applyFilters();
}

void TradelistController::toggleSortDirection()
{
    m_ascending = !m_ascending;
    Q_EMIT sortChanged();
    applyFilters();
}

struct TradelistController::RefreshRun
{
    QList<QPair<QString, StockItemsCompanion>> writes;
    std::shared_ptr<QPromise<void>> promise;
    std::shared_ptr<YdHud::LoadingScope> loading;
};

QFuture<void> TradelistController::refreshCurrentPrices(bool showLoading)
{
    const QList<StockItem> stocks = m_stocks;
    if (stocks.isEmpty()) {
        YdHud::showToast(Langs::text(u"noData"));
        return QtFuture::makeReadyFuture();
    }
    QStringList codes;
    for (const StockItem &s : stocks)
        codes << s.code;

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    std::shared_ptr<YdHud::LoadingScope> loading;
    if (showLoading)
        loading = std::make_shared<YdHud::LoadingScope>(this);

    FutureUtils::then(
        m_quotes->requestStockData(codes), this, [this, stocks, promise, loading](const std::optional<QList<StockTxModel>> &quotes) mutable {
            // The writes: each stock takes the first quote of its own symbol, so that sz000001 and
            // sh000001 never share a price or a name.
            QList<QPair<QString, StockItemsCompanion>> writes;
            if (quotes && !quotes->isEmpty()) {
                for (const StockItem &s : stocks) {
                    const QString symbol = YdApi::stockSymbol(s.code);
                    const auto quote = std::find_if(quotes->cbegin(), quotes->cend(), [&](const StockTxModel &q) {
                        return q.code.value_or(QString()) == symbol;
                    });
                    if (quote == quotes->cend())
                        continue;
                    StockItemsCompanion row;
                    row.name = quote->name && !quote->name->trimmed().isEmpty() ? *quote->name : s.name;
                    row.code = s.code;
                    row.currentPrice = quote->currentPrice;
                    writes.append({s.code, row});
                }
            }
            auto run = std::make_shared<RefreshRun>();
            run->writes = std::move(writes);
            run->promise = promise;
            run->loading = std::move(loading);
            runRefreshWrites(run, 0);
        });
    return done;
}

// The writes run one after another, each awaited; a failure ends the refresh without a reload.
void TradelistController::runRefreshWrites(const std::shared_ptr<RefreshRun> &run, int index)
{
    if (index >= run->writes.size()) {
        loadTrades().then(this, [run](QFuture<void>) {
            run->loading.reset();
            run->promise->finish();
        });
        return;
    }
    const auto &[code, row] = run->writes.at(index);
    FutureUtils::then(m_db->updateStock(code, row), this, [this, run, index](QFuture<int> written) {
        try {
            written.waitForFinished();
        } catch (...) {
            qCWarning(lcTradelist) << "refreshing the prices failed:" << errorText(std::current_exception());
            run->loading.reset();
            run->promise->setException(std::current_exception());
            run->promise->finish();
            return;
        }
        runRefreshWrites(run, index + 1);
    });
}

void TradelistController::openStockDetail(qint64 tradeId)
{
    const TradeCardModel::Entry *e = m_shown->entryOf(tradeId);
    if (!e)
        return;
    if (!e->stock) {
        YdHud::showToast(Langs::text(u"gupiaobucunzai"));
        return;
    }
    if (m_navigator)
        m_navigator->toNamed(QStringLiteral("/stockedit"), QVariant::fromValue(*e->stock));
}

void TradelistController::editTrade(qint64 tradeId)
{
    if (!m_navigator || !m_navigator->isReady())
        return;
    const TradeCardModel::Entry *e = m_shown->entryOf(tradeId);
    if (!e || m_editForm)
        return;
    const QString price = e->stock ? e->stock->currentPrice.value_or(QString()) : QString();
    m_editForm = StockTradeDialog::show(this, price, e->trade,
                                        [this](const StockTradesCompanion &row, StockTradeForm *form) {
                                            return edited(row, form);
                                        });
}

bool TradelistController::edited(const StockTradesCompanion &row, StockTradeForm *form)
{
    // The raw text decides: blanks alone count as a price.
    if (!row.openPrice.present() || !row.openPrice.value() || row.openPrice.value()->isEmpty()) {
        YdHud::showToast(Langs::joined({Langs::text(u"qingshuru"), Langs::text(u"kaicang"), Langs::text(u"jiage")}));
        return false;
    }
    QPointer<StockTradeForm> dialog(form);
    FutureUtils::then(m_db->updateStockTrade(row), this, [this, dialog](QFuture<bool> stored) {
        if (!FutureUtils::succeeded(stored, lcTradelist(), "storing the trade")) {
            // Nothing typed is lost: the dialog stays open and can be confirmed again.
            YdHud::showToast(Langs::text(u"fails"));
            if (dialog)
                dialog->release();
            return;
        }
        if (dialog)
            dialog->close();
        YdHud::showToast(Langs::text(u"success"));
        loadTrades();
    });
    return true;
}

void TradelistController::deleteTrade(qint64 tradeId)
{
    const TradeCardModel::Entry *e = m_shown->entryOf(tradeId);
    if (!e)
        return;
    const StockTrade trade = e->trade;
    YdHud::showConfirmDialog(
        this, QString(),
        [this, trade] {
            FutureUtils::then(m_db->deleteStockTrade(trade), this, [this](QFuture<int> deleted) {
                if (FutureUtils::succeeded(deleted, lcTradelist(), "deleting the trade"))
                    loadTrades();
            });
        },
        Langs::text(u"querengdelete"));
}

QVariantList TradelistController::sheetStocks() const
{
    QVariantList list;
    for (const StockItem &s : m_stocks)
        list.append(QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), s.name}});
    return list;
}

void TradelistController::openStockSheet()
{
    // The pending choice starts from the filter; a filter stock that is no longer listed shows (and
    // applies) "all".
    m_sheetChoice.reset();
    if (m_stockFilter && m_stockIndex.contains(m_stockFilter->id))
        m_sheetChoice = m_stockFilter->id;
    Q_EMIT sheetChanged();
    Q_EMIT stockSheetRequested();
}

void TradelistController::chooseSheetAll()
{
    m_sheetChoice.reset();
    Q_EMIT sheetChanged();
}

void TradelistController::chooseSheetStock(qint64 stockId)
{
    if (!m_stockIndex.contains(stockId))
        return;
    m_sheetChoice = stockId;
    Q_EMIT sheetChanged();
}

void TradelistController::confirmStockSheet()
{
    selectStock(m_sheetChoice ? stockOf(*m_sheetChoice) : std::nullopt);
}

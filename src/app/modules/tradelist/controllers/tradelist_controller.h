#pragma once

#include "app/modules/base/base_controller.h"
#include "common/database/tables.h"
#include "common/widget/stock_trade_card.h"
#include "common/widget/stock_trade_form.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppDatabase;
class AppNavigator;
class YdApi;

// The trade list: every open trade of the open data source across all stocks, searched by stock name or
// code, narrowed to the trades whose plan price the current price has reached or to one stock, sorted,
// with a refresh of the stocks' current prices and the edit and delete of a trade.
class TradelistController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(TradeCardModel *shownTrades READ shownTrades CONSTANT)
    Q_PROPERTY(QString searchFieldText READ searchFieldText NOTIFY searchFieldTextChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filtersChanged)
    Q_PROPERTY(bool meetOnly READ meetOnly NOTIFY filtersChanged)
    Q_PROPERTY(QString meetSide READ meetSide NOTIFY filtersChanged)
    Q_PROPERTY(bool hasStockFilter READ hasStockFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString stockFilterName READ stockFilterName NOTIFY filtersChanged)
    Q_PROPERTY(bool hasFilters READ hasFilters NOTIFY filtersChanged)
    Q_PROPERTY(QStringList sortOptions READ sortOptions NOTIFY sortChanged)
    Q_PROPERTY(int sortField READ sortField NOTIFY sortChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY sortChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortChanged)
    // The direction button's accessible name.
    Q_PROPERTY(QString directionName READ directionName NOTIFY sortChanged)
    Q_PROPERTY(QVariantList sheetStocks READ sheetStocks NOTIFY sheetChanged)
    Q_PROPERTY(bool sheetAllChosen READ sheetAllChosen NOTIFY sheetChanged)
    // The pending stock's id; null while "all" is chosen.
    Q_PROPERTY(QVariant sheetChoice READ sheetChoice NOTIFY sheetChanged)

public:
    // The side values of the met filter.
    static inline const QString sideAll = QStringLiteral("all");
    static inline const QString sideBuy = QStringLiteral("bug");
    static inline const QString sideSale = QStringLiteral("sale");

    // The sort keys of sortField 0 to 3: trade date, yield rate, profit, stock code.
    static const QStringList &sortKeys();

    // `database` must not be null. Starts the first load.
    TradelistController(std::shared_ptr<AppDatabase> database, AppNavigator *navigator, QObject *parent = nullptr);
    ~TradelistController() override;

    // The quote client of the price refresh (the app's unless a test puts its own).
    void setQuoteClient(YdApi *client) { m_quotes = client; }

    TradeCardModel *shownTrades() const { return m_shown; }
    const QList<StockTrade> &openTrades() const { return m_openTrades; }
    // The stocks of the loaded trades, in the order they were read.
    const QList<StockItem> &stocks() const { return m_stocks; }
    std::optional<StockItem> stockOf(qint64 stockId) const;

    QString searchFieldText() const { return m_fieldText; }
    QString searchText() const { return m_searchText; }
    bool meetOnly() const { return m_meetOnly; }
    QString meetSide() const { return m_meetSide; }
    bool hasStockFilter() const { return m_stockFilter.has_value(); }
    QString stockFilterName() const { return m_stockFilter ? m_stockFilter->name : QString(); }
    const std::optional<StockItem> &stockFilter() const { return m_stockFilter; }
    bool hasFilters() const { return !m_searchText.isEmpty() || m_meetOnly || m_stockFilter.has_value(); }
    QStringList sortOptions() const { return m_sortOptions; }
    int sortField() const { return m_sortField; }
    bool ascending() const { return m_ascending; }
    QString sortLabel() const { return m_sortOptions.value(m_sortField); }
    QString directionName() const;

    // Reloads the open trades and their stocks, then filters. A load overtaken by a newer one is dropped.
    QFuture<void> loadTrades();
    Q_INVOKABLE void applyFilters();
    Q_INVOKABLE void onSearchChanged(const QString &text);
    Q_INVOKABLE void toggleMeetCondition();
    Q_INVOKABLE void onSegmentChanged(const QString &side);
    void selectStock(const std::optional<StockItem> &stock);
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void onSortChanged(int index);
    Q_INVOKABLE void toggleSortDirection();
    // Fetches the current prices of the listed stocks, writes their names and prices, then reloads.
    QFuture<void> refreshCurrentPrices(bool showLoading = true);
    Q_INVOKABLE void clickRefresh() { refreshCurrentPrices(true); }
    // The card actions, by trade id.
    Q_INVOKABLE void openStockDetail(qint64 tradeId);
    Q_INVOKABLE void editTrade(qint64 tradeId);
    Q_INVOKABLE void deleteTrade(qint64 tradeId);
    // The dialog of the last editTrade while it is open.
    StockTradeForm *editForm() const { return m_editForm; }

    // The stock sheet: the listed stocks and a pending choice, applied by confirmStockSheet.
    QVariantList sheetStocks() const;
    bool sheetAllChosen() const { return !m_sheetChoice.has_value(); }
    qint64 sheetChoiceId() const { return m_sheetChoice.value_or(0); }
    QVariant sheetChoice() const { return m_sheetChoice ? QVariant(*m_sheetChoice) : QVariant(); }
    Q_INVOKABLE void openStockSheet();
    Q_INVOKABLE void chooseSheetAll();
    Q_INVOKABLE void chooseSheetStock(qint64 stockId);
    Q_INVOKABLE void confirmStockSheet();

    void onResume() override;

Q_SIGNALS:
    void searchFieldTextChanged();
    void filtersChanged();
    void sortChanged();
    void sheetChanged();
    // The stock sheet opens.
    void stockSheetRequested();

private:
    struct RefreshRun;

    void rebuildSortOptions();
    void setFieldText(const QString &text);
    bool edited(const StockTradesCompanion &row, StockTradeForm *form);
    void runRefreshWrites(const std::shared_ptr<RefreshRun> &run, int index);

    std::shared_ptr<AppDatabase> m_db;
    QPointer<AppNavigator> m_navigator;
    YdApi *m_quotes = nullptr;
    TradeCardModel *m_shown = nullptr;

    QList<StockTrade> m_openTrades;
    QList<StockItem> m_stocks;
    QHash<qint64, int> m_stockIndex;
    quint64 m_loadGeneration = 0;

    QString m_fieldText;
    QString m_searchText;
    bool m_meetOnly = false;
    QString m_meetSide = sideAll;
    std::optional<StockItem> m_stockFilter;
    QStringList m_sortOptions;
    int m_sortField = 0;
    bool m_ascending = false;

    std::optional<qint64> m_sheetChoice;
    QPointer<StockTradeForm> m_editForm;
};

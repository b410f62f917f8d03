#pragma once

#include "common/database/extra_state.h"
#include "common/database/tables.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

struct StockListRow;

// Values derived from a stock row and its side record; nothing here touches the database.
struct StockItemExt
{
    // A copy of the stock's side record (made on first access).
    static StockItemExtraState extra(const StockItem &item);
    static QList<StockItemTag> tagList(const StockItem &item);
    static void setTagList(const StockItem &item, const QList<StockItemTag> &tags);

    // The statuses last computed by setConditions.
    static int priceCondition(const StockItem &item);
    static int marketCapCondition(const StockItem &item);
    static int peTtmCondition(const StockItem &item);

    // Distance of each point from the current value of its kind, or nothing.
    static std::optional<double> pPriceBuyPoints(const StockItem &item);
    static std::optional<double> pPriceSalePoints(const StockItem &item);
    static std::optional<double> pMarketCapBuyPoints(const StockItem &item);
    static std::optional<double> pMarketCapSalePoints(const StockItem &item);
    static std::optional<double> pPeTtmBuyPoints(const StockItem &item);
    static std::optional<double> pPeTtmSalePoints(const StockItem &item);

    // Computes the three statuses from the row's points and current values into the side record; the near
    // threshold is the setting in force now unless given. The row is not changed.
    static void setConditions(const StockItem &item);
    static void setConditions(const StockItem &item, double near);

    // Whether any of the row's stored statuses matches a filter selector (12, 4, 8, 3, 1, 2).
    static bool homeConditionTarget(const StockItem &item, int selector);
    // The condition lines of the stock cell from the row's stored statuses.
    static QString showCellConditionInfo(const StockItem &item);

    // Holding values, only for a held stock ("op_buy"): nothing where an input is missing, not a number
    // or a zero that would make the value meaningless.
    static std::optional<double> holdingProfit(const StockItem &item);
    static std::optional<double> holdingYieldRate(const StockItem &item);
    static std::optional<double> holdingAmount(const StockItem &item);
    // "+200", "+20.0%", "1200"; nothing when the value is nothing.
    static std::optional<QString> holdingProfitText(const StockItem &item);
    static std::optional<QString> holdingYieldRateText(const StockItem &item);
    static std::optional<QString> holdingAmountText(const StockItem &item);

    // "m" + met date, "n" + near date, or the edit date, each as yyyy-MM-dd.
    static QString homeCellShowTime(const StockItem &item, bool byMeet, bool byNear);
    // The tag names in list order joined by " · ".
    static QString homeCellShowTagNames(const StockItem &item);

    // The same of the stock list's rows.
    static QList<StockItemTag> tagList(const StockListRow &item);
    static bool homeConditionTarget(const StockListRow &item, int selector);
    static QString showCellConditionInfo(const StockListRow &item);
    static std::optional<double> holdingProfit(const StockListRow &item);
    static std::optional<double> holdingYieldRate(const StockListRow &item);
    static std::optional<double> holdingAmount(const StockListRow &item);
    static std::optional<QString> holdingProfitText(const StockListRow &item);
    static std::optional<QString> holdingYieldRateText(const StockListRow &item);
    static std::optional<QString> holdingAmountText(const StockListRow &item);
    static QString homeCellShowTime(const StockListRow &item, bool byMeet, bool byNear);
    // The price, market value and P/E TTM statuses of the row's points against a quote's current values,
    // as setConditions works them out for a row holding those values.
    static std::array<int, 3> conditionsWith(const StockListRow &item, const std::optional<QString> &price,
                                             const std::optional<QString> &marketCap,
                                             const std::optional<QString> &peTtm, double near);
};

// The names joined by " · " (the empty text for none).
QString joinTagNames(const QStringList &names);

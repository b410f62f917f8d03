#pragma once

#include "common/database/extra_state.h"
#include "model/stock_tx_model.h"

#include <optional>

// The six point texts of the stock editor, named as the arguments of StockTxModelExt::setConditions.
struct StockTxPoints
{
    std::optional<QString> pMarketCapBuy = {};
    std::optional<QString> pMarketCapSale = {};
    std::optional<QString> pPeTtmBuy = {};
    std::optional<QString> pPeTtmSale = {};
    std::optional<QString> pPriceBuy = {};
    std::optional<QString> pPriceSale = {};
};

// Condition rules applied to a quote and the points being typed in the stock editor. The side records
// (ItemExtras) are shared by every quote of one code (the text "0" for quotes without a code) and live until
// cleared.
struct StockTxModelExt
{
    // A copy of the side record of the quote's code, made on first access.
    static StockTxModelExtraState extra(const StockTxModel &quote);

    static int priceCondition(const StockTxModel &quote) { return extra(quote).priceCondition; }
    static int marketCapCondition(const StockTxModel &quote) { return extra(quote).marketCapCondition; }
    static int peTtmCondition(const StockTxModel &quote) { return extra(quote).peTtmCondition; }

    // Distance of a buy or sell target from the quote's value of that kind (nothing when either is no number).
    static std::optional<double> pPriceBuyPoints(const StockTxModel &quote, const std::optional<QString> &target);
    static std::optional<double> pMarketCapBuyPoints(const StockTxModel &quote,
                                                     const std::optional<QString> &target);
    static std::optional<double> pPeTtmBuyPoints(const StockTxModel &quote, const std::optional<QString> &target);

    // Computes the three statuses against the points and stores them in the side record; the near threshold
    // is the setting in force now unless given.
    static void setConditions(const StockTxModel &quote, const StockTxPoints &points);
    static void setConditions(const StockTxModel &quote, const StockTxPoints &points, double near);

    // The condition lines of the three side-record statuses.
    static QString showCellConditionInfo(const StockTxModel &quote);

    // Drops every side record.
    static void clearExtras();
};

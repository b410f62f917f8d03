#pragma once

#include <QString>

#include <optional>

struct StockTrade;

// Whether the current price has reached a trade's plan buy price, its plan sale price, or both.
enum class TradeMeetStatus { none, b, s, bs };

// "TradeMeetStatus.none", "TradeMeetStatus.b", ...
QString tradeMeetStatusText(TradeMeetStatus status);

// The texts of a trade that its estimate needs, named as the arguments of the estimate. The type is read by
// StockTradeExt::isBuyFirst.
struct TradeEstimateValues
{
    std::optional<QString> closePrice = {};
    std::optional<QString> closeShares = {};
    std::optional<QString> currentPrice = {};
    std::optional<QString> openPrice = {};
    std::optional<QString> openShares = {};
    qint64 tradeType = 0;
};

struct TradeEstimate
{
    std::optional<double> profit;
    std::optional<double> rate;
    friend bool operator==(const TradeEstimate &, const TradeEstimate &) = default;
};

// Estimated profit and rate: a completed trade at its close price, an open one at the current price.
// Nothing at all without a current price, without an open price, or with an open price of 0; no profit
// without open shares above 0.
TradeEstimate calculateTradeEstimateFromValues(const TradeEstimateValues &values);

struct StockTradeExt
{
    // Type 0 is bought first (long); every other stored value is sold first (short), on the card, in the
    // dialog and in the estimate alike. Only 0 and 1 are written.
    static bool isBuyFirst(qint64 tradeType) { return tradeType == 0; }
    // Open shares above 0 and equal to the close shares, both numbers.
    static bool isCompleted(const std::optional<QString> &openShares, const std::optional<QString> &closeShares);
    static bool isCompleted(const StockTrade &trade);
    // The opening price and shares, from the older columns `price` and `shares` where the newer ones are
    // none (an empty text is kept): what the dialog fills in and the card shows.
    static std::optional<QString> openPriceOf(const StockTrade &trade);
    static std::optional<QString> openSharesOf(const StockTrade &trade);
    // The estimate of a stored trade against a current price, from those opening values.
    static TradeEstimate estimate(const StockTrade &trade, const std::optional<QString> &currentPrice);
};

struct StockTradeConditionExt
{
    // Buy reached when current <= plan buy price, sale reached when current >= plan sale price; none
    // without a current price.
    static TradeMeetStatus meetStatus(const std::optional<QString> &planBuyPrice,
                                      const std::optional<QString> &planSalePrice,
                                      const std::optional<QString> &currentPrice);
    static TradeMeetStatus meetStatus(const StockTrade &trade, const std::optional<QString> &currentPrice);
};

#pragma once

#include <QString>

#include <optional>

struct StockTrade;

// Whether the current price has reached a trade's plan buy price, its plan sale price, or both.
enum class TradeMeetStatus { none, b, s, bs };

// "TradeMeetStatus.none", "TradeMeetStatus.b", ...
QString tradeMeetStatusText(TradeMeetStatus status);

// The texts of a trade that its estimate needs, named as the arguments of the estimate. tradeType 1 is a
// short trade (sold first); every other value is a long one.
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
    // Open shares above 0 and equal to the close shares, both numbers.
    static bool isCompleted(const std::optional<QString> &openShares, const std::optional<QString> &closeShares);
    static bool isCompleted(const StockTrade &trade);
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

#include "common/extension/trade_extension.h"

#include "common/database/tables.h"
#include "common/numbers.h"

QString tradeMeetStatusText(TradeMeetStatus status)
{
    switch (status) {
    case TradeMeetStatus::b:
        return QStringLiteral("TradeMeetStatus.b");
    case TradeMeetStatus::s:
        return QStringLiteral("TradeMeetStatus.s");
    case TradeMeetStatus::bs:
        return QStringLiteral("TradeMeetStatus.bs");
    case TradeMeetStatus::none:
        break;
    }
    return QStringLiteral("TradeMeetStatus.none");
}

TradeEstimate calculateTradeEstimateFromValues(const TradeEstimateValues &values)
{
    const auto current = Numbers::parse(values.currentPrice);
    const auto open = Numbers::parse(values.openPrice);
    if (!current || !open || *open == 0)
        return {};

    const bool isShort = !StockTradeExt::isBuyFirst(values.tradeType);
    const auto openShares = Numbers::parse(values.openShares);
    const auto closeShares = Numbers::parse(values.closeShares);
    const auto closePrice = Numbers::parse(values.closePrice);

    const bool closed = openShares && *openShares > 0 && closeShares && *closeShares > 0
                        && *openShares == *closeShares && closePrice;
    const double exit = closed ? *closePrice : *current;

    const double gainPerShare = isShort ? *open - exit : exit - *open;
    TradeEstimate estimate;
    estimate.rate = gainPerShare / *open;
    if (openShares && *openShares > 0)
        estimate.profit = gainPerShare * *openShares;
    return estimate;
}

bool StockTradeExt::isCompleted(const std::optional<QString> &openShares,
                                const std::optional<QString> &closeShares)
{
    const auto open = Numbers::parse(openShares);
    const auto close = Numbers::parse(closeShares);
    return open && close && *open > 0 && *open == *close;
}

TradeMeetStatus StockTradeConditionExt::meetStatus(const std::optional<QString> &planBuyPrice,
                                                   const std::optional<QString> &planSalePrice,
                                                   const std::optional<QString> &currentPrice)
{
    const auto current = Numbers::parse(currentPrice);
    if (!current)
        return TradeMeetStatus::none;
    const auto planBuy = Numbers::parse(planBuyPrice);
    const auto planSale = Numbers::parse(planSalePrice);
    const bool buyReached = planBuy && *current <= *planBuy;
    const bool saleReached = planSale && *current >= *planSale;
    if (buyReached && saleReached)
        return TradeMeetStatus::bs;
    if (buyReached)
        return TradeMeetStatus::b;
    if (saleReached)
        return TradeMeetStatus::s;
    return TradeMeetStatus::none;
}

bool StockTradeExt::isCompleted(const StockTrade &trade)
{
    return isCompleted(trade.openShares, trade.closeShares);
}

std::optional<QString> StockTradeExt::openPriceOf(const StockTrade &trade)
{
    return trade.openPrice ? trade.openPrice : trade.price;
}

std::optional<QString> StockTradeExt::openSharesOf(const StockTrade &trade)
{
    return trade.openShares ? trade.openShares : trade.shares;
}

TradeEstimate StockTradeExt::estimate(const StockTrade &trade, const std::optional<QString> &currentPrice)
{
    return calculateTradeEstimateFromValues({
        .closePrice = trade.closePrice,
        .closeShares = trade.closeShares,
        .currentPrice = currentPrice,
        .openPrice = openPriceOf(trade),
        .openShares = openSharesOf(trade),
        .tradeType = trade.tradeType,
    });
}

TradeMeetStatus StockTradeConditionExt::meetStatus(const StockTrade &trade, const std::optional<QString> &currentPrice)
{
    return meetStatus(trade.planBuyPrice, trade.planSalePrice, currentPrice);
}

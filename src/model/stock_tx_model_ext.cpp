#include "model/stock_tx_model_ext.h"

#include "common/database/condition_status_ext.h"

#include <map>

namespace {

std::map<QString, StockTxModelExtraState> &stockTxModelExtras()
{
    static std::map<QString, StockTxModelExtraState> extras;
    return extras;
}

} // namespace

StockTxModelExtraState &StockTxModelExt::extra(const StockTxModel &quote)
{
    return stockTxModelExtras()[quote.code.value_or(QStringLiteral("0"))];
}

std::optional<double> StockTxModelExt::pPriceBuyPoints(const StockTxModel &quote,
                                                       const std::optional<QString> &target)
{
    return ConditionStatusExt::calcPoint(target, quote.currentPrice);
}

std::optional<double> StockTxModelExt::pMarketCapBuyPoints(const StockTxModel &quote,
                                                           const std::optional<QString> &target)
{
    return ConditionStatusExt::calcPoint(target, quote.totalMarketCap);
}

std::optional<double> StockTxModelExt::pPeTtmBuyPoints(const StockTxModel &quote,
                                                       const std::optional<QString> &target)
{
    return ConditionStatusExt::calcPoint(target, quote.peRatioTtm);
}

void StockTxModelExt::setConditions(const StockTxModel &quote, const StockTxPoints &points)
{
    setConditions(quote, points, ConditionStatusExt::nearThreshold());
}

void StockTxModelExt::setConditions(const StockTxModel &quote, const StockTxPoints &points, double near)
{
    StockTxModelExtraState &state = extra(quote);
    state.priceCondition = ConditionStatusExt::statusFromDistances(
        pPriceBuyPoints(quote, points.pPriceBuy), pPriceBuyPoints(quote, points.pPriceSale), near);
    state.marketCapCondition = ConditionStatusExt::statusFromDistances(
        pMarketCapBuyPoints(quote, points.pMarketCapBuy), pMarketCapBuyPoints(quote, points.pMarketCapSale), near);
    state.peTtmCondition = ConditionStatusExt::statusFromDistances(
        pPeTtmBuyPoints(quote, points.pPeTtmBuy), pPeTtmBuyPoints(quote, points.pPeTtmSale), near);
}

QString StockTxModelExt::showCellConditionInfo(const StockTxModel &quote)
{
    const StockTxModelExtraState &state = extra(quote);
    return ConditionStatusExt::cellConditionInfo(state.priceCondition, state.marketCapCondition,
                                                 state.peTtmCondition);
}

void StockTxModelExt::clearExtras()
{
    stockTxModelExtras().clear();
}

#include "model/stock_tx_model_ext.h"

#include "common/database/condition_status_ext.h"

namespace {

QString extraKey(const StockTxModel &quote)
{
    return quote.code.value_or(QStringLiteral("0"));
}

} // namespace

StockTxModelExtraState StockTxModelExt::extra(const StockTxModel &quote)
{
    return ItemExtras::quote(extraKey(quote));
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
    const int price = ConditionStatusExt::statusFromDistances(pPriceBuyPoints(quote, points.pPriceBuy),
                                                              pPriceBuyPoints(quote, points.pPriceSale), near);
    const int marketCap = ConditionStatusExt::statusFromDistances(
        pMarketCapBuyPoints(quote, points.pMarketCapBuy), pMarketCapBuyPoints(quote, points.pMarketCapSale), near);
    const int peTtm = ConditionStatusExt::statusFromDistances(pPeTtmBuyPoints(quote, points.pPeTtmBuy),
                                                              pPeTtmBuyPoints(quote, points.pPeTtmSale), near);
    ItemExtras::updateQuote(extraKey(quote), [&](StockTxModelExtraState &state) {
        state.priceCondition = price;
        state.marketCapCondition = marketCap;
        state.peTtmCondition = peTtm;
    });
}

QString StockTxModelExt::showCellConditionInfo(const StockTxModel &quote)
{
    const StockTxModelExtraState state = extra(quote);
    return ConditionStatusExt::cellConditionInfo(state.priceCondition, state.marketCapCondition,
                                                 state.peTtmCondition);
}

void StockTxModelExt::clearExtras()
{
    ItemExtras::clearQuotes();
}

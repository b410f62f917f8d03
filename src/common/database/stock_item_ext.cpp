#include "common/database/stock_item_ext.h"

#include "common/database/condition_status_ext.h"
#include "common/database/stock_list_row.h"
#include "common/extension/date_time_extension.h"
#include "common/numbers.h"

namespace {

struct Holding
{
    std::optional<double> cost;
    std::optional<double> shares;
    std::optional<double> current;
};

std::optional<Holding> holding(const StockItem &item)
{
    if (!item.opBuy)
        return std::nullopt;
    return Holding{Numbers::parse(item.rBuyPrice), Numbers::parse(item.rHoldShares),
                   Numbers::parse(item.currentPrice)};
}

std::optional<Holding> holding(const StockListRow &item)
{
    if (!item.opBuy)
        return std::nullopt;
    using T = StockListRow;
    return Holding{Numbers::parse(item.view(T::RBuyPrice)), Numbers::parse(item.view(T::RHoldShares)),
                   Numbers::parse(item.view(T::CurrentPrice))};
}

bool nonZero(const std::optional<double> &v)
{
    return v && *v != 0;
}

// The figures of either kind of row.
template<typename Row>
std::optional<double> profitOf(const Row &item)
{
    const auto h = holding(item);
    if (!h || !nonZero(h->cost) || !nonZero(h->shares) || !h->current)
        return std::nullopt;
    return (*h->current - *h->cost) * *h->shares;
}

template<typename Row>
std::optional<double> yieldRateOf(const Row &item)
{
    const auto h = holding(item);
    if (!h || !nonZero(h->cost) || !h->current)
        return std::nullopt;
    return (*h->current - *h->cost) / *h->cost;
}

template<typename Row>
std::optional<double> amountOf(const Row &item)
{
    const auto h = holding(item);
    if (!h || !nonZero(h->shares) || !h->current)
        return std::nullopt;
    return *h->current * *h->shares;
}

std::optional<QString> profitText(const std::optional<double> &v)
{
    if (!v)
        return std::nullopt;
    return Numbers::toSignedFixed(*v, 0);
}

std::optional<QString> yieldRateText(const std::optional<double> &v)
{
    if (!v)
        return std::nullopt;
    return Numbers::toSignedPercent(*v);
}

std::optional<QString> amountText(const std::optional<double> &v)
{
    if (!v)
        return std::nullopt;
    return Numbers::toFixed(*v, 0);
}

template<typename Row>
bool conditionTarget(const Row &item, int selector)
{
    return ConditionStatusExt::matchCondition(int(item.cPriceCondition), selector)
           || ConditionStatusExt::matchCondition(int(item.cMarketCapCondition), selector)
           || ConditionStatusExt::matchCondition(int(item.cPeTtmCondition), selector);
}

template<typename Row>
QString conditionInfo(const Row &item)
{
    return ConditionStatusExt::cellConditionInfo(int(item.cPriceCondition), int(item.cMarketCapCondition),
                                                 int(item.cPeTtmCondition));
}

template<typename Row>
QString showTime(const Row &item, bool byMeet, bool byNear)
{
    if (byMeet)
        return QLatin1Char('m') + DateTimeExtension::toDateString(item.cMeetUpdateAt);
    if (byNear)
        return QLatin1Char('n') + DateTimeExtension::toDateString(item.cNearUpdateAt);
    return DateTimeExtension::toDateString(item.updateAt);
}

} // namespace

QString joinTagNames(const QStringList &names)
{
    return names.join(QStringLiteral(" \u00B7 "));
}

StockItemExtraState StockItemExt::extra(const StockItem &item)
{
    return ItemExtras::stock(item.id);
}

QList<StockItemTag> StockItemExt::tagList(const StockItem &item)
{
    return extra(item).tagList;
}

void StockItemExt::setTagList(const StockItem &item, const QList<StockItemTag> &tags)
{
    ItemExtras::updateStock(item.id, [&tags](StockItemExtraState &state) { state.tagList = tags; });
}

int StockItemExt::priceCondition(const StockItem &item)
{
    return extra(item).priceCondition;
}

int StockItemExt::marketCapCondition(const StockItem &item)
{
    return extra(item).marketCapCondition;
}

int StockItemExt::peTtmCondition(const StockItem &item)
{
    return extra(item).peTtmCondition;
}

std::optional<double> StockItemExt::pPriceBuyPoints(const StockItem &item)
{
    return ConditionStatusExt::calcPoint(item.pPriceBuy, item.currentPrice);
}

std::optional<double> StockItemExt::pPriceSalePoints(const StockItem &item)
{
    return ConditionStatusExt::calcPoint(item.pPriceSale, item.currentPrice);
}

std::optional<double> StockItemExt::pMarketCapBuyPoints(const StockItem &item)
{
    return ConditionStatusExt::calcPoint(item.pMarketCapBuy, item.totalMarketCap);
}

std::optional<double> StockItemExt::pMarketCapSalePoints(const StockItem &item)
{
    return ConditionStatusExt::calcPoint(item.pMarketCapSale, item.totalMarketCap);
}

std::optional<double> StockItemExt::pPeTtmBuyPoints(const StockItem &item)
{
    return ConditionStatusExt::calcPoint(item.pPeTtmBuy, item.peRatioTtm);
}

std::optional<double> StockItemExt::pPeTtmSalePoints(const StockItem &item)
{
    return ConditionStatusExt::calcPoint(item.pPeTtmSale, item.peRatioTtm);
}

void StockItemExt::setConditions(const StockItem &item)
{
    setConditions(item, ConditionStatusExt::nearThreshold());
}

void StockItemExt::setConditions(const StockItem &item, double near)
{
    const int price = ConditionStatusExt::statusFromDistances(pPriceBuyPoints(item), pPriceSalePoints(item), near);
    const int marketCap =
        ConditionStatusExt::statusFromDistances(pMarketCapBuyPoints(item), pMarketCapSalePoints(item), near);
    const int peTtm = ConditionStatusExt::statusFromDistances(pPeTtmBuyPoints(item), pPeTtmSalePoints(item), near);
    ItemExtras::updateStock(item.id, [&](StockItemExtraState &state) {
        state.priceCondition = price;
        state.marketCapCondition = marketCap;
        state.peTtmCondition = peTtm;
    });
}

bool StockItemExt::homeConditionTarget(const StockItem &item, int selector)
{
    return conditionTarget(item, selector);
}

QString StockItemExt::showCellConditionInfo(const StockItem &item)
{
    return conditionInfo(item);
}

std::optional<double> StockItemExt::holdingProfit(const StockItem &item)
{
    return profitOf(item);
}

std::optional<double> StockItemExt::holdingYieldRate(const StockItem &item)
{
    return yieldRateOf(item);
}

std::optional<double> StockItemExt::holdingAmount(const StockItem &item)
{
    return amountOf(item);
}

std::optional<QString> StockItemExt::holdingProfitText(const StockItem &item)
{
    return profitText(holdingProfit(item));
}

std::optional<QString> StockItemExt::holdingYieldRateText(const StockItem &item)
{
    return yieldRateText(holdingYieldRate(item));
}

std::optional<QString> StockItemExt::holdingAmountText(const StockItem &item)
{
    return amountText(holdingAmount(item));
}

QString StockItemExt::homeCellShowTime(const StockItem &item, bool byMeet, bool byNear)
{
    return showTime(item, byMeet, byNear);
}

QString StockItemExt::homeCellShowTagNames(const StockItem &item)
{
    QStringList names;
    for (const StockItemTag &tag : tagList(item))
        names << tag.name;
    return joinTagNames(names);
}

// ---- list rows -----------------------------------------------------------------------------------------

QList<StockItemTag> StockItemExt::tagList(const StockListRow &item)
{
    return ItemExtras::stock(item.id).tagList;
}

bool StockItemExt::homeConditionTarget(const StockListRow &item, int selector)
{
    return conditionTarget(item, selector);
}

QString StockItemExt::showCellConditionInfo(const StockListRow &item)
{
    return conditionInfo(item);
}

std::optional<double> StockItemExt::holdingProfit(const StockListRow &item)
{
    return profitOf(item);
}

std::optional<double> StockItemExt::holdingYieldRate(const StockListRow &item)
{
    return yieldRateOf(item);
}

std::optional<double> StockItemExt::holdingAmount(const StockListRow &item)
{
    return amountOf(item);
}

std::optional<QString> StockItemExt::holdingProfitText(const StockListRow &item)
{
    return profitText(holdingProfit(item));
}

std::optional<QString> StockItemExt::holdingYieldRateText(const StockListRow &item)
{
    return yieldRateText(holdingYieldRate(item));
}

std::optional<QString> StockItemExt::holdingAmountText(const StockListRow &item)
{
    return amountText(holdingAmount(item));
}

QString StockItemExt::homeCellShowTime(const StockListRow &item, bool byMeet, bool byNear)
{
    return showTime(item, byMeet, byNear);
}

std::array<int, 3> StockItemExt::conditionsWith(const StockListRow &item, const std::optional<QString> &price,
                                                const std::optional<QString> &marketCap,
                                                const std::optional<QString> &peTtm, double near)
{
    using T = StockListRow;
    using C = ConditionStatusExt;
    const auto status = [&](T::Text buy, T::Text sell, const std::optional<QString> &current) {
        return C::statusFromDistances(C::calcPoint(item.text(buy), current), C::calcPoint(item.text(sell), current),
                                      near);
    };
    return {status(T::PPriceBuy, T::PPriceSale, price), status(T::PMarketCapBuy, T::PMarketCapSale, marketCap),
            status(T::PPeTtmBuy, T::PPeTtmSale, peTtm)};
}

#include "common/widget/stock_trade_card.h"

#include "common/extension/date_time_extension.h"
#include "common/extension/trade_extension.h"
#include "common/numbers.h"

namespace {

bool given(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QString meetLettersOf(TradeMeetStatus status)
{
    switch (status) {
    case TradeMeetStatus::b:
        return QStringLiteral("B");
    case TradeMeetStatus::s:
        return QStringLiteral("S");
    case TradeMeetStatus::bs:
        return QStringLiteral("BS");
    case TradeMeetStatus::none:
        break;
    }
    return {};
}

} // namespace

TradeCardValues TradeCardValues::of(const StockTrade &trade, const std::optional<StockItem> &stock,
                                    const std::optional<QString> &currentPrice)
{
    TradeCardValues v;
    v.tradeId = trade.id;
    v.buyFirst = StockTradeExt::isBuyFirst(trade.tradeType);

    if (stock) {
        v.hasStock = true;
        v.stockTitle = stock->name + QStringLiteral(" (") + stock->code + QStringLiteral(")");
        if (given(currentPrice))
            v.currentPrice = *currentPrice;
    }

    const std::optional<QString> openPrice = StockTradeExt::openPriceOf(trade);
    const std::optional<QString> openShares = StockTradeExt::openSharesOf(trade);
    v.openPrice = openPrice ? *openPrice : QStringLiteral("-");
    if (given(openShares))
        v.openShares = *openShares;
    v.showClose = given(trade.closePrice);
    if (v.showClose) {
        v.closePrice = *trade.closePrice;
        if (given(trade.closeShares))
            v.closeShares = *trade.closeShares;
    }

    // Take-profit prices are red and stop-loss prices green, whichever side the trade is on.
    if (given(trade.planBuyPrice)) {
        v.planBuyPrice = *trade.planBuyPrice;
        v.planBuyKey = v.buyFirst ? QStringLiteral("zhisunjia") : QStringLiteral("zhiyingjia_maihui");
        v.planBuyTakesProfit = !v.buyFirst;
    }
    if (given(trade.planSalePrice)) {
        v.planSalePrice = *trade.planSalePrice;
        v.planSaleKey = v.buyFirst ? QStringLiteral("zhiyingjia") : QStringLiteral("zhisunjia");
        v.planSaleTakesProfit = v.buyFirst;
    }
    if (given(trade.remark))
        v.remark = *trade.remark;

    const QDateTime shownDate = trade.tradeDate ? *trade.tradeDate : trade.createdAt;
    v.dateText = DateTimeExtension::toDateString(shownDate.toLocalTime());

    v.meetLetters = meetLettersOf(StockTradeConditionExt::meetStatus(trade, currentPrice));

    const TradeEstimate estimate = StockTradeExt::estimate(trade, currentPrice);
    if (estimate.rate) {
        const double rate = *estimate.rate;
        v.rateText = Numbers::toFixed(rate * 100, 1) + QStringLiteral("%");
        v.rateSign = rate > 0 ? 1 : (rate < 0 ? -1 : 0);
    } else {
        v.rateText = QStringLiteral("-");
    }
    if (estimate.profit)
        v.profitText = Numbers::toFixed(*estimate.profit, 2);
    return v;
}

TradeCardModel::TradeCardModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TradeCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TradeCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = m_entries.at(index.row());
    switch (role) {
    case CardRole:
        return QVariant::fromValue(m_cards.at(index.row()));
    case TradeIdRole:
        return e.trade.id;
    case HasStockRole:
        return e.stock.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> TradeCardModel::roleNames() const
{
    return {{CardRole, "card"}, {TradeIdRole, "tradeId"}, {HasStockRole, "hasStock"}};
}

void TradeCardModel::setEntries(QList<Entry> entries)
{
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    m_cards.clear();
    m_cards.reserve(m_entries.size());
    for (const Entry &e : std::as_const(m_entries))
        m_cards.append(TradeCardValues::of(e.trade, e.stock, e.currentPrice));
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

const TradeCardModel::Entry *TradeCardModel::entryOf(qint64 tradeId) const
{
    for (const Entry &e : m_entries) {
        if (e.trade.id == tradeId)
            return &e;
    }
    return nullptr;
}

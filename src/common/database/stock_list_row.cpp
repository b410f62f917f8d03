#include "common/database/stock_list_row.h"

StockListRow::StockListRow(const StockItem &stock)
    : id(stock.id)
    , updateAt(stock.updateAt)
    , cMeetUpdateAt(stock.cMeetUpdateAt)
    , cNearUpdateAt(stock.cNearUpdateAt)
    , rHoldStatus(stock.rHoldStatus)
    , cPriceCondition(int(stock.cPriceCondition))
    , cMarketCapCondition(int(stock.cMarketCapCondition))
    , cPeTtmCondition(int(stock.cPeTtmCondition))
    , opTop(stock.opTop)
    , opCollect(stock.opCollect)
    , opDelete(stock.opDelete)
    , opBuy(stock.opBuy)
{
    setTexts({stock.name, stock.code, stock.alias, stock.currentPrice, stock.pPriceBuy, stock.pPriceSale,
              stock.pMarketCapBuy, stock.pMarketCapSale, stock.pPeTtmBuy, stock.pPeTtmSale, stock.rBuyPrice,
              stock.rHoldShares});
}

std::optional<QString> StockListRow::text(Text t) const
{
    if (!has(t))
        return std::nullopt;
    return view(t).toString();
}

void StockListRow::setTexts(const std::array<std::optional<QString>, TextCount> &texts)
{
    qsizetype total = 0;
    for (const auto &t : texts)
        total += t ? t->size() : 0;
    QString packed;
    packed.reserve(total);
    m_present = 0;
    for (size_t t = 0; t < texts.size(); ++t) {
        if (texts[t]) {
            packed += *texts[t];
            m_present |= 1u << t;
        }
        m_ends[t] = quint32(packed.size());
    }
    // Exactly as long as its texts: the block is kept for as long as the row is.
    packed.squeeze();
    m_texts = std::move(packed);
}

void StockListRow::setText(Text t, const std::optional<QString> &value)
{
    std::array<std::optional<QString>, TextCount> texts;
    for (int i = 0; i < TextCount; ++i)
        texts[size_t(i)] = i == t ? value : text(Text(i));
    setTexts(texts);
}

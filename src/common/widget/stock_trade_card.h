#pragma once

#include "common/database/tables.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What a trade card shows, worked out from the trade, its stock (if any) and the current price it is
// judged against. Visible labels are given as translation keys, so the card follows language switches.
class TradeCardValues
{
    Q_GADGET
    QML_VALUE_TYPE(tradeCardValues)
    Q_PROPERTY(qint64 tradeId MEMBER tradeId)
    Q_PROPERTY(bool buyFirst MEMBER buyFirst)
    Q_PROPERTY(bool hasStock MEMBER hasStock)
    Q_PROPERTY(QString stockTitle MEMBER stockTitle)
    Q_PROPERTY(QString currentPrice MEMBER currentPrice)
    Q_PROPERTY(QString openPrice MEMBER openPrice)
    Q_PROPERTY(QString openShares MEMBER openShares)
    Q_PROPERTY(bool showClose MEMBER showClose)
    Q_PROPERTY(QString closePrice MEMBER closePrice)
    Q_PROPERTY(QString closeShares MEMBER closeShares)
    Q_PROPERTY(QString planBuyKey MEMBER planBuyKey)
    Q_PROPERTY(QString planBuyPrice MEMBER planBuyPrice)
    Q_PROPERTY(bool planBuyTakesProfit MEMBER planBuyTakesProfit)
    Q_PROPERTY(QString planSaleKey MEMBER planSaleKey)
    Q_PROPERTY(QString planSalePrice MEMBER planSalePrice)
    Q_PROPERTY(bool planSaleTakesProfit MEMBER planSaleTakesProfit)
    Q_PROPERTY(QString remark MEMBER remark)
    Q_PROPERTY(QString dateText MEMBER dateText)
    Q_PROPERTY(QString meetLetters MEMBER meetLetters)
    Q_PROPERTY(QString rateText MEMBER rateText)
    Q_PROPERTY(int rateSign MEMBER rateSign)
    Q_PROPERTY(QString profitText MEMBER profitText)

public:
    qint64 tradeId = 0;
    // Trade type 0; every other type is shown as sell first.
    bool buyFirst = true;
    // The head line names the stock: stockTitle is name + " (" + code + ")".
    bool hasStock = false;
    QString stockTitle;
    // Shown in bold after the stock, empty when there is none (or no stock).
    QString currentPrice;
    // "-" when the trade has none; an empty text stays empty.
    QString openPrice;
    // Empty: no shares part.
    QString openShares;
    // The closing line shows only with a closing price.
    bool showClose = false;
    QString closePrice;
    QString closeShares;
    // Plan chips: empty prices show no chip. The keys follow the trade's side; take-profit prices are red,
    // stop-loss prices green.
    QString planBuyKey;
    QString planBuyPrice;
    bool planBuyTakesProfit = false;
    QString planSaleKey;
    QString planSalePrice;
    bool planSaleTakesProfit = true;
    QString remark;
    // The trade date, else the day it was recorded, as "yyyy-MM-dd" of the local day.
    QString dateText;
    // "", "B", "S" or "BS": which plan prices the current price has reached.
    QString meetLetters;
    // The estimated yield with one decimal and "%", or "-" without one.
    QString rateText;
    // 1 above 0, -1 below 0, 0 for zero or no rate: the colour of the rate and the profit.
    int rateSign = 0;
    // The estimated profit with two decimals; empty without one.
    QString profitText;

    static TradeCardValues of(const StockTrade &trade, const std::optional<StockItem> &stock,
                              const std::optional<QString> &currentPrice);

    friend bool operator==(const TradeCardValues &, const TradeCardValues &) = default;
};

Q_DECLARE_METATYPE(TradeCardValues)

// Trades shown as cards, each with its stock (or none) and the current price it is judged against. Serves
// the trade list and the stock editor's trade lists.
class TradeCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CardRole = Qt::UserRole + 1, TradeIdRole, HasStockRole };

    struct Entry
    {
        StockTrade trade;
        std::optional<StockItem> stock;
        std::optional<QString> currentPrice;
    };

    explicit TradeCardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    // Replaces every row.
    void setEntries(QList<Entry> entries);
    // The entry of a trade id; nullptr when none is shown.
    const Entry *entryOf(qint64 tradeId) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<Entry> m_entries;
    QList<TradeCardValues> m_cards;
};

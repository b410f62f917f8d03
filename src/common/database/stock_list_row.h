#pragma once

#include "common/database/tables.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class SqliteStatement;

// One stock as the stock list holds it: the columns that its cells, sorts, filters, modes, swipe actions and
// the quote refresh read, with the texts packed into one block (a list of 10,000 stocks holds 10,000 of
// these). The other columns (remarks, the note, market type, ...) are read as a whole row when a stock is
// opened. Writes made from a list row name their columns (flags, quote values): a list row is never stored
// as a whole, so a column it does not hold is never written back.
struct StockListRow
{
    enum Text : int {
        Name,
        Code,
        Alias,
        CurrentPrice,
        PPriceBuy,
        PPriceSale,
        PMarketCapBuy,
        PMarketCapSale,
        PPeTtmBuy,
        PPeTtmSale,
        RBuyPrice,
        RHoldShares,
        TextCount
    };

    StockListRow() = default;
    // The list's columns of a whole row (a narrowing: nothing else of it is kept).
    // Implicit: wherever a whole row is at hand (the editor's, a test's), it stands for its list row.
    StockListRow(const StockItem &stock);

    qint64 id = 0;
    QDateTime updateAt;
    QDateTime cMeetUpdateAt;
    QDateTime cNearUpdateAt;
    qint64 rHoldStatus = 0;
    int cPriceCondition = 0;
    int cMarketCapCondition = 0;
    int cPeTtmCondition = 0;
    bool opTop = false;
    bool opCollect = false;
    bool opDelete = false;
    bool opBuy = false;

    // A text as stored; empty for NULL.
    QStringView view(Text t) const
    {
        const quint32 from = t == 0 ? 0 : m_ends[size_t(t) - 1];
        return QStringView(m_texts).mid(from, m_ends[size_t(t)] - from);
    }
    // Whether the column holds a text (not NULL).
    bool has(Text t) const { return m_present & (1u << t); }
    // The text, or nothing for NULL.
    std::optional<QString> text(Text t) const;
    // Name and code are required columns: never NULL.
    QString name() const { return view(Name).toString(); }
    QString code() const { return view(Code).toString(); }

    // Replaces the texts, in Text order (nothing for NULL).
    void setTexts(const std::array<std::optional<QString>, TextCount> &texts);
    void setText(Text t, const std::optional<QString> &value);

    bool operator==(const StockListRow &) const = default;

    // SELECT of the list's columns of stock_items [WHERE condition] [tail].
    static QString selectSql(const QString &where, const QString &tail);
    // Reads every remaining result row, with the rules of the whole row's reader: a required column that
    // holds no usable value fails the read, an unusable optional one reads as NULL with a diagnostic.
    static QList<StockListRow> readAll(SqliteStatement &statement);

private:
    QString m_texts;
    std::array<quint32, TextCount> m_ends{}; // the end of each text in m_texts
    quint32 m_present = 0;                   // bit t: text t is not NULL
};

Q_DECLARE_TYPEINFO(StockListRow, Q_RELOCATABLE_TYPE);

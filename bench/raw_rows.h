#pragma once

// The baselines' side of the storage benches: rows read with the raw SQLite C API into plain structs, and
// the process's processor time.

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <ctime>
#include <optional>

namespace bench {

// The processor time of the whole process so far (every thread's), in ms.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline QString text(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

inline std::optional<QString> optText(sqlite3_stmt *s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return text(s, i);
}

// One stock row as plain values, its times as integers.
struct PlainStock
{
    qint64 id, createdAt, updateAt;
    QString marketType, name, code;
    std::optional<QString> alias, currentPrice, peRatioTtm, totalMarketCap, pbRatio, dividendRatio;
    bool opTop, opCollect, opDelete, opBuy;
    std::optional<QString> pPriceBuy, pPriceSale, pPriceRemark, pMarketCapBuy, pMarketCapSale, pMarketRemark,
        pPeTtmBuy, pPeTtmSale, pPeTtmRemark, rAllRemark, rEventRemark, rBuyPrice, rHoldShares, rNote;
    qint64 rHoldStatus, cMeetUpdateAt, cNearUpdateAt, cPriceCondition, cMarketCapCondition, cPeTtmCondition;
};

// The stock row of a statement that selects every column of the table in table order.
inline PlainStock readPlainStock(sqlite3_stmt *s)
{
    PlainStock r;
    r.id = sqlite3_column_int64(s, 0);
    r.createdAt = sqlite3_column_int64(s, 1);
    r.updateAt = sqlite3_column_int64(s, 2);
    r.marketType = text(s, 3);
    r.name = text(s, 4);
    r.code = text(s, 5);
    r.alias = optText(s, 6);
    r.currentPrice = optText(s, 7);
    r.peRatioTtm = optText(s, 8);
    r.totalMarketCap = optText(s, 9);
    r.pbRatio = optText(s, 10);
    r.dividendRatio = optText(s, 11);
    r.opTop = sqlite3_column_int64(s, 12) != 0;
    r.opCollect = sqlite3_column_int64(s, 13) != 0;
    r.opDelete = sqlite3_column_int64(s, 14) != 0;
    r.opBuy = sqlite3_column_int64(s, 15) != 0;
    r.pPriceBuy = optText(s, 16);
    r.pPriceSale = optText(s, 17);
    r.pPriceRemark = optText(s, 18);
    r.pMarketCapBuy = optText(s, 19);
    r.pMarketCapSale = optText(s, 20);
    r.pMarketRemark = optText(s, 21);
    r.pPeTtmBuy = optText(s, 22);
    r.pPeTtmSale = optText(s, 23);
    r.pPeTtmRemark = optText(s, 24);
    r.rAllRemark = optText(s, 25);
    r.rEventRemark = optText(s, 26);
    r.rBuyPrice = optText(s, 27);
    r.rHoldShares = optText(s, 28);
    r.rNote = optText(s, 29);
    r.rHoldStatus = sqlite3_column_int64(s, 30);
    r.cMeetUpdateAt = sqlite3_column_int64(s, 31);
    r.cNearUpdateAt = sqlite3_column_int64(s, 32);
    r.cPriceCondition = sqlite3_column_int64(s, 33);
    r.cMarketCapCondition = sqlite3_column_int64(s, 34);
    r.cPeTtmCondition = sqlite3_column_int64(s, 35);
    return r;
}

// A tag row of stocks or of notes.
struct PlainTag
{
    qint64 id;
    QString name;
    qint64 sortOrder;
};

} // namespace bench

#pragma once

#include "common/database/tables.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class AppDatabase;

// Condition messages: whether a fresh value of one stock and one value kind deserves a "buy point met" or
// "sell point met" message, written at most once per stock, kind and type on one local calendar day.
struct MeetMessageHelper
{
    struct Input
    {
        std::optional<QString> buyPoint;
        int condKind = 1;                  // 1 price, 2 total market value, 3 P/E TTM
        std::optional<QString> currentValue;
        bool holdFilterEnabled = true;     // sell messages only for held stocks
        bool isHeld = false;
        int conditionStatus = 0;           // bits of ConditionStatus, computed from the new value
        int holdStatus = 0;                // 0 none, 1 locked, 2 buying paused, 3 selling paused
        std::optional<QString> sellPoint;
        QString stockCode;
        QString stockName;
    };

    // Writes the buy message, then the sell message, as far as each is due. Each insert is one statement
    // that writes nothing when the stock already has that message today, so two calls in flight never
    // write it twice. The future gives the number of messages written; database failures arrive as its
    // exception.
    static QFuture<int> addMeetMessageIfNeeded(AppDatabase &db, const Input &input);

    // The messages due by the rules (buy, then sell), before the once-a-day check: what
    // addMeetMessageIfNeeded writes, for a caller that writes many in one transaction
    // (AppDatabase::updateStocksByCode).
    static QList<MessageItemsCompanion> dueMessages(const Input &input);

    // Whether each message is due by the rules, before the once-a-day check.
    static bool buyDue(const Input &input);
    static bool sellDue(const Input &input);
};

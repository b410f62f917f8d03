#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Bits of the condition status of one value kind (price, market value, P/E TTM).
namespace ConditionStatus {
enum Bit : int {
    nearBuy = 1,
    nearSell = 2,
    meetBuy = 4,
    meetSell = 8,
};
// Selectors of the stock list's condition filter that stand for either side.
constexpr int anyMeet = meetBuy | meetSell;
constexpr int anyNear = nearBuy | nearSell;
} // namespace ConditionStatus

// Rules on an integer condition status and the computations that produce one.
struct ConditionStatusExt
{
    // The translated label, or the empty text when no bit is set.
    static QString label(int status);
    // The translation key of the label (empty when none); the label is its text.
    static QString labelKey(int status);
    static bool isTarget(int status);
    static bool isNear(int status);

    // Relative distance (target - current) / current, or nothing when either text is empty or no number,
    // or when the current value is 0 or below: a loss-making P/E, or a price or market value of 0 from a
    // suspended stock or a missing quote, is no position relative to any point, so its kind gets no status.
    static std::optional<double> calcPoint(const std::optional<QString> &target,
                                           const std::optional<QString> &current);

    // Status from a buy and a sell distance with the given near threshold.
    static int statusFromDistances(std::optional<double> buyDistance, std::optional<double> sellDistance,
                                   double near);

    // Whether a status matches a filter selector: 12 any met side, 3 any near side, else any shared bit.
    static bool matchCondition(int status, int selector);

    // The condition lines of a stock cell for the three kinds, "买"/"卖" written as "B"/"S".
    static QString cellConditionInfo(int priceStatus, int marketCapStatus, int peTtmStatus);

    // The near threshold in force now (the setting, read at each call).
    static double nearThreshold();
};

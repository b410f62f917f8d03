#pragma once

#include "common/database/tables.h"

#include <QString>

#include <optional>

// Profit of an asset line: sell minus buy amount.
struct NoteAssetExt
{
    // Nothing unless both amounts are numbers.
    static std::optional<double> profit(const NoteAsset &asset);
    // Profit over the buy amount; nothing also for a buy amount of 0.
    static std::optional<double> profitRate(const NoteAsset &asset);
    // "+12.3%", "-5.0%", "0.0%", or nothing.
    static std::optional<QString> profitRateText(const NoteAsset &asset);
};

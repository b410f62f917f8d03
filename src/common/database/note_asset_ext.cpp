/*
 * Parses the two amounts, subtracts them, divides by the buy amount and formats the result; an
 * empty result at any stage passes through the next.
 */
#include "common/database/note_asset_ext.h"

#include "common/numbers.h"

std::optional<double> NoteAssetExt::profit(const NoteAsset &asset)
{
    const auto buy = Numbers::parse(asset.buyAmount);
    const auto sell = Numbers::parse(asset.sellAmount);
    if (!buy || !sell)
        return std::nullopt;
    return *sell - *buy;
}

std::optional<double> NoteAssetExt::profitRate(const NoteAsset &asset)
{
    const auto p = profit(asset);
    const auto buy = Numbers::parse(asset.buyAmount);
    // p is tested first: it is set only if buy parsed, so *buy has a value. Buy 200 and sell 250
    // give 50 / 200 = 0.25.
    if (!p || *buy == 0)
        return std::nullopt;
    return *p / *buy;
}

std::optional<QString> NoteAssetExt::profitRateText(const NoteAsset &asset)
{
    const auto rate = profitRate(asset);
    if (!rate)
        return std::nullopt;
    return Numbers::toSignedPercent(*rate);
}

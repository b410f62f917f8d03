#include "model/stock_tx_model.h"

#include <array>

namespace {

using Field = std::optional<QString> StockTxModel::*;

constexpr std::array<Field, 7> kFields = {
    &StockTxModel::marketType,   &StockTxModel::name,           &StockTxModel::code,
    &StockTxModel::currentPrice, &StockTxModel::peRatioTtm,     &StockTxModel::totalMarketCap,
    &StockTxModel::pbRatio,
};

constexpr std::array<const char *, 7> kFieldNames = {
    "marketType", "name", "code", "currentPrice", "peRatioTtm", "totalMarketCap", "pbRatio",
};

} // namespace

const QStringList &StockTxModel::jsonKeys()
{
    static const QStringList keys = {
        QStringLiteral("market_type"),  QStringLiteral("name"),
        QStringLiteral("code"),         QStringLiteral("current_price"),
        QStringLiteral("pe_ratio_ttm"), QStringLiteral("total_market_cap"),
        QStringLiteral("pb_ratio"),
    };
    return keys;
}

StockTxModel StockTxModel::fromJson(const QVariantMap &map)
{
    StockTxModel model;
    const QStringList &keys = jsonKeys();
    for (size_t i = 0; i < kFields.size(); ++i) {
        const QString &key = keys.at(qsizetype(i));
        const auto it = map.constFind(key);
        if (it == map.cend() || it->isNull())
            continue;
        if (it->typeId() != QMetaType::QString)
            throw StockTxModelTypeError("StockTxModel: \"" + key.toStdString() + "\" holds a "
                                        + std::string(it->metaType().name() ? it->metaType().name() : "?")
                                        + ", not a text");
        model.*kFields[i] = it->toString();
    }
    return model;
}

QVariantMap StockTxModel::toJson() const
{
    QVariantMap map;
    const QStringList &keys = jsonKeys();
    for (size_t i = 0; i < kFields.size(); ++i)
        map.insert(keys.at(qsizetype(i)), valueOf(this->*kFields[i]));
    return map;
}

QString StockTxModel::toString() const
{
    QString text = QStringLiteral("StockTxModel{");
    for (size_t i = 0; i < kFields.size(); ++i) {
        if (i)
            text += QStringLiteral(", ");
        const auto &field = this->*kFields[i];
        text += QLatin1String(kFieldNames[i]) + QStringLiteral(": ")
                + (field ? *field : QStringLiteral("null"));
    }
    return text + QLatin1Char('}');
}

#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// A field of a quote map that holds something other than a text.
class StockTxModelTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One real-time quote. Every field is an optional decimal or plain text; a new record has none.
class StockTxModel
{
    Q_GADGET
    Q_PROPERTY(QVariant marketType READ marketTypeValue)
    Q_PROPERTY(QVariant name READ nameValue)
    Q_PROPERTY(QVariant code READ codeValue)
    Q_PROPERTY(QVariant currentPrice READ currentPriceValue)
    Q_PROPERTY(QVariant peRatioTtm READ peRatioTtmValue)
    Q_PROPERTY(QVariant totalMarketCap READ totalMarketCapValue)
    Q_PROPERTY(QVariant pbRatio READ pbRatioValue)

public:
    std::optional<QString> marketType;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> currentPrice;
    std::optional<QString> peRatioTtm;
    std::optional<QString> totalMarketCap;
    std::optional<QString> pbRatio;

    // The map keys in field order: "market_type", "name", "code", "current_price", "pe_ratio_ttm",
    // "total_market_cap", "pb_ratio".
    static const QStringList &jsonKeys();

    // Reads the seven keys; an absent or null value leaves its field absent. Throws StockTxModelTypeError
    // for a value that is not a text.
    static StockTxModel fromJson(const QVariantMap &map);
    // Every key, an absent field as a null value.
    QVariantMap toJson() const;
    // "StockTxModel{marketType: sh, name: ..., pbRatio: null}".
    QString toString() const;

    // True when the code is present and not empty.
    bool hasCode() const { return code && !code->isEmpty(); }

    friend bool operator==(const StockTxModel &, const StockTxModel &) = default;

private:
    QVariant marketTypeValue() const { return valueOf(marketType); }
    QVariant nameValue() const { return valueOf(name); }
    QVariant codeValue() const { return valueOf(code); }
    QVariant currentPriceValue() const { return valueOf(currentPrice); }
    QVariant peRatioTtmValue() const { return valueOf(peRatioTtm); }
    QVariant totalMarketCapValue() const { return valueOf(totalMarketCap); }
    QVariant pbRatioValue() const { return valueOf(pbRatio); }
    static QVariant valueOf(const std::optional<QString> &field) { return field ? QVariant(*field) : QVariant(); }
};

Q_DECLARE_METATYPE(StockTxModel)

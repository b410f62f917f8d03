#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one reader and writer of the decimal number texts that users type and quotes deliver.
namespace Numbers {

// Reads an optional sign, digits with an optional fraction, and an optional exponent; white space around
// the number is ignored. Only finite values count: "inf", "nan", hex forms, "1,5" and empty texts give
// nothing. A magnitude too small for a double reads as zero.
std::optional<double> parse(QStringView text);
std::optional<double> parse(const QString &text);
std::optional<double> parse(const std::optional<QString> &text);

// `value` with exactly `decimals` decimals, a half rounded away from zero ("-" for negatives, no "+").
QString toFixed(double value, int decimals);

// As toFixed, with "+" in front of a value above 0.
QString toSignedFixed(double value, int decimals);

// A ratio as a signed percentage with one decimal: 0.1234 gives "+12.3%", -0.05 "-5.0%", 0 "0.0%".
QString toSignedPercent(double ratio);

} // namespace Numbers

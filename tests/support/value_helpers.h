#pragma once

// Small helpers for table-driven tests of optional texts and optional reals.

#include <QMetaType>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// An optional text as a table column: absent, or a text that may be empty.
using Text = std::optional<QString>;
Q_DECLARE_METATYPE(Text)

// The UTF-8 text, or absent for nullptr.
inline Text text(const char *s)
{
    return s ? Text(QString::fromUtf8(s)) : Text();
}

// NaN in a table column of reals stands for "no value".
inline constexpr double none = std::numeric_limits<double>::quiet_NaN();

// Whether `actual` is `expected` (to 1e-9), or absent when `expected` is none.
inline bool sameValue(std::optional<double> actual, double expected)
{
    if (std::isnan(expected))
        return !actual.has_value();
    return actual.has_value() && std::fabs(*actual - expected) < 1e-9;
}

// The value for a failure message: all its digits, or "none".
inline QString describe(std::optional<double> value)
{
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("none");
}

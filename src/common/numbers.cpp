/*
 * Reads decimal texts into doubles and writes doubles as fixed-decimal texts, both free of the
 * user's locale. Reading checks the syntax first and converts after, so a form the converter alone
 * might take, such as "inf", is refused before it gets there. The signed writers build on the
 * plain one and so share its rounding.
 */
#include "common/numbers.h"

#include <QLocale>

#include <cmath>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Checks the decimal syntax: [+-] (digits [. digits*] | . digits) [(e|E) [+-] digits].
bool isDecimalSyntax(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype intDigits = 0;
    while (i < n && isAsciiDigit(t[i])) {
        ++i;
        ++intDigits;
    }
    qsizetype fracDigits = 0;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(t[i])) {
            ++i;
            ++fracDigits;
        }
    }
    // At least one digit must stand on either side of the point: "5." and ".5" pass, "." and "+"
    // do not.
    if (intDigits + fracDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

} // namespace

namespace Numbers {

std::optional<double> parse(QStringView text)
{
    const QStringView t = text.trimmed();
    if (!isDecimalSyntax(t))
        return std::nullopt;
    bool ok = false;
    // "1e999" comes back infinite and not ok, so it gives nothing; "1e-999" comes back as zero and
    // is kept.
    const double value = QLocale::c().toDouble(t, &ok);
    if (ok)
        return value;
    // The C locale refuses overflow (infinite) and underflow (zero); only the latter is a number.
    if (value == 0.0)
        return value;
    return std::nullopt;
}

std::optional<double> parse(const QString &text)
{
    return parse(QStringView(text));
}

std::optional<double> parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return parse(QStringView(*text));
}

QString toFixed(double value, int decimals)
{
    if (value == 0.0)
        value = 0.0; // no "-0"
    // Qt's shortest-exact conversion rounds an exact tie away from zero.
    return QString::number(value, 'f', decimals);
}

QString toSignedFixed(double value, int decimals)
{
    const QString digits = toFixed(value, decimals);
    // The sign follows the unrounded value: 0.04 with one decimal gives "+0.0".
    return value > 0 ? QLatin1Char('+') + digits : digits;
}

QString toSignedPercent(double ratio)
{
    return toSignedFixed(ratio * 100, 1) + QLatin1Char('%');
}

} // namespace Numbers

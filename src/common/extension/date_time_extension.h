#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// The date texts of cells, cards and messages, always in the machine's local time (row records hold
// their times as UTC instants). Only numeric fields are used, so the texts are the same in every language;
// an invalid date-time gives the empty text.
struct DateTimeExtension
{
    // The local calendar day of an instant (an invalid date for an invalid date-time).
    static QDate localDate(const QDateTime &dateTime);
    // "yyyy-MM-dd", e.g. 2024-03-05.
    static QString toDateString(const QDateTime &dateTime);
    // "yyyy-MM-dd HH:mm:ss", e.g. 2024-03-05 09:07:30.
    static QString toDateTimeString(const QDateTime &dateTime);
    // "MM-dd HH:mm", e.g. 03-05 09:07.
    static QString format(const QDateTime &dateTime);
    // The date-time in a pattern of yyyy, MM, dd, HH, mm and ss (zero-padded), written without locale.
    static QString dateFormat(const QDateTime &dateTime, QStringView pattern);
};

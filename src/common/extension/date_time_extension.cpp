#include "common/extension/date_time_extension.h"

#include <QLocale>

QString DateTimeExtension::toDateString(const QDateTime &dateTime)
{
    return dateFormat(dateTime, u"yyyy-MM-dd");
}

QString DateTimeExtension::toDateTimeString(const QDateTime &dateTime)
{
    return dateFormat(dateTime, u"yyyy-MM-dd HH:mm:ss");
}

QString DateTimeExtension::format(const QDateTime &dateTime)
{
    return dateFormat(dateTime, u"MM-dd HH:mm");
}

QString DateTimeExtension::dateFormat(const QDateTime &dateTime, QStringView pattern)
{
    if (!dateTime.isValid())
        return {};
    return QLocale::c().toString(dateTime, pattern);
}

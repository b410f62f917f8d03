#include "common/extension/date_time_extension.h"

#include <QLocale>

namespace {

QDateTime asLocal(const QDateTime &dateTime)
{
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
}

} // namespace

QDate DateTimeExtension::localDate(const QDateTime &dateTime)
{
    return dateTime.isValid() ? asLocal(dateTime).date() : QDate();
}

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
    return QLocale::c().toString(asLocal(dateTime), pattern);
}

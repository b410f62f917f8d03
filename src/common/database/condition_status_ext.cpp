#include "common/database/condition_status_ext.h"

#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/numbers.h"

using namespace ConditionStatus;

QString ConditionStatusExt::labelKey(int status)
{
    const bool meetB = status & meetBuy;
    const bool meetS = status & meetSell;
    if (meetB && meetS)
        return QStringLiteral("mangzuBS");
    if (meetB)
        return QStringLiteral("mangzuB");
    if (meetS)
        return QStringLiteral("mangzuS");
    const bool nearB = status & nearBuy;
    const bool nearS = status & nearSell;
    if (nearB && nearS)
        return QStringLiteral("lingjinBS");
    if (nearB)
        return QStringLiteral("lingjinB");
    if (nearS)
        return QStringLiteral("lingjinS");
    return {};
}

QString ConditionStatusExt::label(int status)
{
    const QString key = labelKey(status);
    return key.isEmpty() ? QString() : Langs::text(key);
}

bool ConditionStatusExt::isTarget(int status)
{
    return (status & anyMeet) != 0;
}

bool ConditionStatusExt::isNear(int status)
{
    return (status & anyNear) != 0;
}

std::optional<double> ConditionStatusExt::calcPoint(const std::optional<QString> &target,
                                                   const std::optional<QString> &current)
{
    const auto t = Numbers::parse(target);
    const auto c = Numbers::parse(current);
    if (!t || !c || *c <= 0)
        return std::nullopt;
    return (*t - *c) / *c;
}

int ConditionStatusExt::statusFromDistances(std::optional<double> buyDistance,
                                            std::optional<double> sellDistance, double near)
{
    int status = 0;
    // NaN distances fail every comparison and add nothing.
    if (buyDistance) {
        if (*buyDistance >= 0)
            status |= meetBuy;
        else if (*buyDistance >= -near)
            status |= nearBuy;
    }
    if (sellDistance) {
        if (*sellDistance <= 0)
            status |= meetSell;
        else if (*sellDistance <= near)
            status |= nearSell;
    }
    return status;
}

bool ConditionStatusExt::matchCondition(int status, int selector)
{
    if (selector == anyMeet)
        return isTarget(status);
    if (selector == anyNear)
        return isNear(status);
    return (status & selector) != 0;
}

QString ConditionStatusExt::cellConditionInfo(int priceStatus, int marketCapStatus, int peTtmStatus)
{
    const struct
    {
        const char16_t *prefixKey;
        int status;
    } kinds[] = {
        {u"stockCellP", priceStatus},
        {u"stockCellM", marketCapStatus},
        {u"stockCellPe", peTtmStatus},
    };
    QString text;
    for (const auto &kind : kinds) {
        const QString l = label(kind.status);
        if (l.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += Langs::text(kind.prefixKey) + QLatin1Char(':') + l;
    }
    text.replace(u'买', u'B');
    text.replace(u'卖', u'S');
    return text;
}

double ConditionStatusExt::nearThreshold()
{
    const GlobalService *settings = GlobalService::to();
    return settings ? settings->nearBSPoint() : GlobalService::defaultNearBSPoint;
}

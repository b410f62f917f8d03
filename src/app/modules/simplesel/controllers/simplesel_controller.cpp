/*
 * Turns the route argument's type into a list of choices and writes the chosen one back to the
 * global settings service. The constructor builds title, choices and current value together, and
 * the current value is spelled like a choice's value because sel() compares the two as text. sel()
 * moves the mark, starts the change of the setting and then leaves the page. An argument of no
 * known type gives an empty list, and sel() then rejects every index.
 */
#include "app/modules/simplesel/controllers/simplesel_controller.h"

#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/numbers.h"

#include <QLocale>

namespace {

QVariantMap choice(const QString &name, const QString &value)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
}

} // namespace

QString SimpleselController::typeOf(const QVariant &argument)
{
    if (argument.metaType().id() != QMetaType::QVariantMap)
        return {};
    const QVariant type = argument.toMap().value(QStringLiteral("type"));
    // Tests the stored type instead of converting: a number under "type" gives the empty text, not
    // its digits.
    return type.metaType().id() == QMetaType::QString ? type.toString() : QString();
}

QString SimpleselController::shortestDecimal(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

SimpleselController::SimpleselController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
    , m_type(typeOf(scope.argument()))
{
    GlobalService *s = scope.registry().find<GlobalService>();
    if (m_type == themeType) {
        m_title = Langs::text(u"shensemoshi");
        m_choices = {choice(Langs::text(u"gensuixitong"), QStringLiteral("system")),
                     choice(Langs::text(u"shensemoshi"), QStringLiteral("dark")),
                     choice(Langs::text(u"qiansemoshi"), QStringLiteral("light"))};
        m_currentValue = GlobalService::themeModeName(s ? s->themeMode() : GlobalService::ThemeMode::System);
    } else if (m_type == languageType) {
        m_title = Langs::text(u"duoyuyan");
        m_choices = {choice(QStringLiteral("中文"), QStringLiteral("zh")),
                     choice(QStringLiteral("English"), QStringLiteral("en"))};
        const QLocale locale = s ? s->locale() : Langs::locale();
        // Gives "zh" for Chinese and "en" for English, the values of the two choices; another
        // language matches neither.
        m_currentValue = QLocale::languageToCode(locale.language());
    } else if (m_type == nearPointsType) {
        m_title = Langs::text(u"lingjinBSD");
        for (const char *v : {"0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "0.07", "0.08", "0.09", "0.1",
                              "0.15", "0.2"}) {
            const QString value = QString::fromLatin1(v);
            // The value text is what gets stored and the name is derived from it: "0.15" shows as
            // "15%". Rounding removes the error of the binary product.
            const int percent = qRound(Numbers::parse(value).value_or(0) * 100);
            m_choices.append(choice(QString::number(percent) + u'%', value));
        }
        // The number goes back to the spelling used in the list: 0.1 gives "0.1", not "0.10", so
        // it equals the choice's value.
        m_currentValue = shortestDecimal(s ? s->nearBSPoint() : GlobalService::defaultNearBSPoint);
    }
}

void SimpleselController::sel(int index)
{
    if (index < 0 || index >= m_choices.size())
        return;
    const QString value = m_choices.at(index).toMap().value(QStringLiteral("value")).toString();
    if (m_currentValue != value) {
        m_currentValue = value;
        Q_EMIT currentValueChanged();
    }
    if (GlobalService *s = m_scope.registry().find<GlobalService>()) {
        if (m_type == themeType) {
            s->changeThemeMode(value == QLatin1String("system") ? GlobalService::ThemeMode::System
                               : value == QLatin1String("dark") ? GlobalService::ThemeMode::Dark
                                                                : GlobalService::ThemeMode::Light);
        } else if (m_type == languageType) {
            s->changeLocale(value == QLatin1String("zh") ? QLocale(QLocale::Chinese) : QLocale(QLocale::English));
        } else if (m_type == nearPointsType) {
            if (const std::optional<double> point = Numbers::parse(value))
                s->changeNearBSPoint(*point);
        }
    }
    // Leaving does not depend on a change: taking the current choice again also goes back.
    if (AppNavigator *nav = m_scope.navigator())
        nav->back();
}

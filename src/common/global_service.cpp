#include "common/global_service.h"
#include "utils/future_utils.h"

#include "common/langs/langs.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"

#include <QJSEngine>

#include <cmath>

GlobalService::GlobalService(QObject *parent) : QObject(parent) {}

GlobalService *GlobalService::to()
{
    return Registry::global().find<GlobalService>();
}

GlobalService *GlobalService::create(QQmlEngine *, QJSEngine *)
{
    GlobalService *service = to();
    if (service)
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    else
        qWarning("GlobalService is used in QML before start-up registered it");
    return service;
}

QList<QLocale> GlobalService::supportedLocales()
{
    return {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English, QLocale::UnitedStates)};
}

QString GlobalService::themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::System:
        return QStringLiteral("system");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::Light:
        break;
    }
    return QStringLiteral("light");
}

KeyValueFile *GlobalService::preferences()
{
    if (!m_preferences)
        m_preferences = SharedPreferences::getInstance();
    return m_preferences;
}

std::optional<bool> GlobalService::readBool(const QString &key)
{
    return storedAs<bool>(preferences()->value(key), key);
}

std::optional<double> GlobalService::readReal(const QString &key)
{
    const std::optional<double> v = storedAs<double>(preferences()->value(key), key);
    if (v && !std::isfinite(*v)) {
        qWarning("stored value of \"%s\" is not a finite number: read as absent", qUtf8Printable(key));
        return std::nullopt;
    }
    return v;
}

std::optional<QString> GlobalService::readText(const QString &key)
{
    return storedAs<QString>(preferences()->value(key), key);
}

QString GlobalService::storedAddress(const QString &key) const
{
    KeyValueFile *store = m_preferences ? m_preferences : SharedPreferences::getInstance();
    return storedAs<QString>(store->value(key), key).value_or(QString()).trimmed();
}

GlobalService *GlobalService::init()
{
    m_preferences = SharedPreferences::getInstance();

    QString language = readText(languageCodeKey).value_or(QString());
    if (language.isEmpty())
        language = QStringLiteral("zh");
    for (const QLocale &supported : supportedLocales()) {
        if (QLocale::languageToCode(supported.language()) == language) {
            m_locale = supported;
            break;
        }
    }

    const QString theme = readText(themeCodeKey).value_or(QStringLiteral("dark"));
    if (theme == QLatin1String("light"))
        m_themeMode = ThemeMode::Light;
    else if (theme == QLatin1String("dark"))
        m_themeMode = ThemeMode::Dark;
    else
        m_themeMode = ThemeMode::System;

    m_nearBSPoint = readReal(nearBSPointKey).value_or(defaultNearBSPoint);
    m_lofEnabled = readBool(lofEnabledKey).value_or(false);
    m_msgRedDotEnabled = readBool(msgRedDotEnabledKey).value_or(true);
    m_msgHoldFilterEnabled = readBool(msgHoldFilterEnabledKey).value_or(true);
    m_quoteServiceUrl = readText(quoteServiceUrlKey).value_or(QString()).trimmed();
    m_listingServiceUrl = readText(listingServiceUrlKey).value_or(QString()).trimmed();
    m_lofServiceUrl = readText(lofServiceUrlKey).value_or(QString()).trimmed();

    Q_EMIT localeChanged();
    Q_EMIT themeModeChanged();
    Q_EMIT nearBSPointChanged();
    Q_EMIT lofEnabledChanged();
    Q_EMIT msgRedDotEnabledChanged();
    Q_EMIT msgHoldFilterEnabledChanged();
    return this;
}

void GlobalService::applyAppLocale(const QLocale &locale)
{
    Langs::setLocale(locale);
    Q_EMIT appLocaleSwitched(locale);
}

QFuture<void> GlobalService::changeLocale(const QLocale &locale)
{
    m_locale = locale;
    Q_EMIT localeChanged();
    return FutureUtils::then(preferences()->setValue(languageCodeKey, QLocale::languageToCode(locale.language())), this,
                             [this, locale] { applyAppLocale(locale); });
}

QFuture<void> GlobalService::changeThemeMode(ThemeMode mode)
{
    m_themeMode = mode;
    Q_EMIT themeModeChanged();
    return preferences()->setValue(themeCodeKey, themeModeName(mode));
}

QFuture<void> GlobalService::changeNearBSPoint(double value)
{
    m_nearBSPoint = value;
    Q_EMIT nearBSPointChanged();
    return preferences()->setValue(nearBSPointKey, value);
}

QFuture<void> GlobalService::changeLofEnabled(bool value)
{
    m_lofEnabled = value;
    Q_EMIT lofEnabledChanged();
    return preferences()->setValue(lofEnabledKey, value);
}

QFuture<void> GlobalService::changeMsgRedDotEnabled(bool value)
{
    m_msgRedDotEnabled = value;
    Q_EMIT msgRedDotEnabledChanged();
    return preferences()->setValue(msgRedDotEnabledKey, value);
}

QFuture<void> GlobalService::changeMsgHoldFilterEnabled(bool value)
{
    m_msgHoldFilterEnabled = value;
    Q_EMIT msgHoldFilterEnabledChanged();
    return preferences()->setValue(msgHoldFilterEnabledKey, value);
}

#pragma once

#include <QFuture>
#include <QLatin1String>
#include <QLocale>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class KeyValueFile;
class QJSEngine;
class QQmlEngine;

// The user's settings for the whole run, each an observable property persisted under its own key in the
// app's preferences store (shared with YdCache). Start-up makes it, runs init() and registers it.
//
// Every change operation sets the property first (observers see the new value before it is stored) and
// returns a future that finishes when the preferences write has completed, or fails with the write's error.
// A stored value of another type than the setting's reads as absent (the default), with one diagnostic line.
class GlobalService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(GlobalService::ThemeMode themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(GlobalService::ThemeMode rxThemeMode READ rxThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(QLocale rxLocale READ rxLocale NOTIFY localeChanged)
    Q_PROPERTY(double nearBSPoint READ nearBSPoint NOTIFY nearBSPointChanged)
    Q_PROPERTY(bool lofEnabled READ lofEnabled NOTIFY lofEnabledChanged)
    Q_PROPERTY(bool msgRedDotEnabled READ msgRedDotEnabled NOTIFY msgRedDotEnabledChanged)
    Q_PROPERTY(bool msgHoldFilterEnabled READ msgHoldFilterEnabled NOTIFY msgHoldFilterEnabledChanged)

public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    static constexpr QLatin1String languageCodeKey{"languageCodeKey"};
    static constexpr QLatin1String themeCodeKey{"themeCodeKey"};
    static constexpr QLatin1String nearBSPointKey{"nearBSPoint"};
    static constexpr QLatin1String lofEnabledKey{"lofEnabled"};
    static constexpr QLatin1String msgRedDotEnabledKey{"msgRedDotEnabled"};
    static constexpr QLatin1String msgHoldFilterEnabledKey{"msgHoldFilterEnabled"};

    // Addresses (scheme, host, port) of the outside services; each client has its own default for an
    // absent or empty text.
    static constexpr QLatin1String quoteServiceUrlKey{"quoteServiceUrl"};
    static constexpr QLatin1String listingServiceUrlKey{"listingServiceUrl"};
    static constexpr QLatin1String lofServiceUrlKey{"lofServiceUrl"};
    static constexpr QLatin1String repositoryUrlKey{"repositoryUrl"};
    static constexpr QLatin1String feedbackFormUrlKey{"feedbackFormUrl"};

    static constexpr double defaultNearBSPoint = 0.03;

    // No default constructor: QML must take the registered instance (create), never make its own.
    explicit GlobalService(QObject *parent);

    // The instance registered in the global registry, or nullptr.
    static GlobalService *to();
    static GlobalService *create(QQmlEngine *, QJSEngine *);

    // The supported locales in order: zh_CN, en_US.
    static QList<QLocale> supportedLocales();
    // "system", "light" or "dark".
    static QString themeModeName(ThemeMode mode);

    // Loads every setting from the preferences store; returns the service.
    GlobalService *init();

    ThemeMode themeMode() const { return m_themeMode; }
    ThemeMode rxThemeMode() const { return m_themeMode; }
    QLocale locale() const { return m_locale; }
    QLocale rxLocale() const { return m_locale; }
    double nearBSPoint() const { return m_nearBSPoint; }
    bool lofEnabled() const { return m_lofEnabled; }
    bool msgRedDotEnabled() const { return m_msgRedDotEnabled; }
    bool msgHoldFilterEnabled() const { return m_msgHoldFilterEnabled; }
    QString quoteServiceUrl() const { return m_quoteServiceUrl; }
    QString listingServiceUrl() const { return m_listingServiceUrl; }
    QString lofServiceUrl() const { return m_lofServiceUrl; }
    // An address setting as stored (trimmed); empty when absent or not a text. The outside pages, the
    // source repository and the feedback form keep their addresses under their own keys.
    QString storedAddress(const QString &key) const;

    // Stores the locale's language code; once stored, the running app switches to the locale
    // (translation table and default locale) and appLocaleSwitched is emitted.
    QFuture<void> changeLocale(const QLocale &locale);
    // The running app follows themeMode at once; then the mode's name is stored.
    QFuture<void> changeThemeMode(ThemeMode mode);
    QFuture<void> changeNearBSPoint(double value);
    QFuture<void> changeLofEnabled(bool value);
    QFuture<void> changeMsgRedDotEnabled(bool value);
    QFuture<void> changeMsgHoldFilterEnabled(bool value);

Q_SIGNALS:
    void themeModeChanged();
    void localeChanged();
    void nearBSPointChanged();
    void lofEnabledChanged();
    void msgRedDotEnabledChanged();
    void msgHoldFilterEnabledChanged();
    // The running app has switched to a new locale (after its language code was stored).
    void appLocaleSwitched(const QLocale &locale);

private:
    KeyValueFile *preferences();
    std::optional<bool> readBool(const QString &key);
    std::optional<double> readReal(const QString &key);
    std::optional<QString> readText(const QString &key);
    void applyAppLocale(const QLocale &locale);

    KeyValueFile *m_preferences = nullptr;
    ThemeMode m_themeMode = ThemeMode::System;
    QLocale m_locale = QLocale::system();
    double m_nearBSPoint = defaultNearBSPoint;
    bool m_lofEnabled = false;
    bool m_msgRedDotEnabled = true;
    bool m_msgHoldFilterEnabled = true;
    QString m_quoteServiceUrl;
    QString m_listingServiceUrl;
    QString m_lofServiceUrl;
};

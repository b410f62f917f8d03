#pragma once

#include <QDBusVariant>
#include <QObject>

// Tells whether the desktop prefers a dark colour scheme, and when that changes.
class SystemThemeProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    void changed();
};

// The desktop's own preference: on Linux the colour scheme of the desktop portal (followed over D-Bus),
// on Windows the "AppsUseLightTheme" value of the current user; else, and until the portal has answered,
// the lightness of the application palette; else light.
class DesktopThemeProbe : public SystemThemeProbe
{
    Q_OBJECT

public:
    explicit DesktopThemeProbe(QObject *parent = nullptr);

    bool prefersDark() const override;

    // The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else no preference.
    enum class PortalScheme { Unknown, NoPreference, Dark, Light };
    static PortalScheme portalSchemeOf(uint value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void queryPortal();
    void setPortalScheme(PortalScheme scheme);
    bool paletteIsDark() const;

    PortalScheme m_portal = PortalScheme::Unknown;
    bool m_lastDark = false;
};

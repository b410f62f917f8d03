#include "common/styles/system_theme_probe.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// Read answers a variant that may hold another variant.
QVariant unwrap(QVariant v)
{
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    return v;
}
} // namespace

DesktopThemeProbe::DesktopThemeProbe(QObject *parent)
    : SystemThemeProbe(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Windows has no session bus: the registry answers there.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                    SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
        queryPortal();
    }
    m_lastDark = prefersDark();
}

DesktopThemeProbe::PortalScheme DesktopThemeProbe::portalSchemeOf(uint value)
{
    switch (value) {
    case 1:
        return PortalScheme::Dark;
    case 2:
        return PortalScheme::Light;
    default:
        return PortalScheme::NoPreference;
    }
}

bool DesktopThemeProbe::prefersDark() const
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (light.isValid())
        return light.toInt() == 0;
#endif
    if (m_portal == PortalScheme::Dark)
        return true;
    if (m_portal == PortalScheme::Light || m_portal == PortalScheme::NoPreference)
        return false;
    return paletteIsDark();
}

bool DesktopThemeProbe::paletteIsDark() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool DesktopThemeProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = prefersDark();
        if (dark != m_lastDark) {
            m_lastDark = dark;
            Q_EMIT changed();
        }
    }
    return SystemThemeProbe::eventFilter(watched, event);
}

void DesktopThemeProbe::setPortalScheme(PortalScheme scheme)
{
    m_portal = scheme;
    const bool dark = prefersDark();
    if (dark != m_lastDark) {
        m_lastDark = dark;
        Q_EMIT changed();
    }
}

void DesktopThemeProbe::queryPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings,
                                                       QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    // Asked without waiting: a desktop without the portal must not hold up the start.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QVariant> reply = *w;
        if (reply.isError())
            return;
        const QVariant v = unwrap(reply.value());
        bool ok = false;
        const uint scheme = v.toUInt(&ok);
        if (ok)
            setPortalScheme(portalSchemeOf(scheme));
    });
}

void DesktopThemeProbe::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != kAppearance || key != kColorScheme)
        return;
    bool ok = false;
    const uint scheme = unwrap(value.variant()).toUInt(&ok);
    if (ok)
        setPortalScheme(portalSchemeOf(scheme));
}

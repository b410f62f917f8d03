/*
 * Decides whether the light or the dark colours apply and announces it when the answer changes.
 * Changes of mode, of probe and of the probe's preference all end in update(), which emits
 * themeChanged only if isDark() differs from the last announced value. The getters ask isDark()
 * afresh, so m_dark serves that comparison alone.
 */
#include "common/styles/app_theme.h"

#include "common/styles/system_theme_probe.h"

#include <QQmlEngine>

AppTheme::AppTheme(QObject *parent)
    : QObject(parent)
{
}

AppTheme *AppTheme::instance()
{
    static AppTheme *theme = new AppTheme(nullptr);
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *theme = instance();
    // The engine would otherwise delete the singleton when it shuts down and leave instance() with
    // a dangling pointer.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

const KeyColors &AppTheme::lightKeys()
{
    static const KeyColors keys{QColor(0x9B1B30), QColor(0xEDBAC2), QColor(0xA70043), QColor(0xFFD9DF),
                                QColor(0xA4121C), QColor(0xFFDAD5), QColor(0x790000)};
    return keys;
}

const KeyColors &AppTheme::darkKeys()
{
    static const KeyColors keys{QColor(0xE4677C), QColor(0x9B1B30), QColor(0xC87A98), QColor(0x910037),
                                QColor(0xBD545B), QColor(0x930012), QColor(0xCF6679)};
    return keys;
}

const ColorRoles &AppTheme::light()
{
    static const ColorRoles roles = ColorRoles::build(lightKeys(), ColorRoles::Brightness::Light);
    return roles;
}

const ColorRoles &AppTheme::dark()
{
    static const ColorRoles roles = ColorRoles::build(darkKeys(), ColorRoles::Brightness::Dark);
    return roles;
}

void AppTheme::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Going from Light to System on a light desktop emits this signal but not themeChanged.
    Q_EMIT modeChanged();
    update();
}

SystemThemeProbe *AppTheme::probe() const
{
    // The QPointer turns null when a replacement probe is destroyed, so the desktop's probe takes
    // over again.
    if (m_probe)
        return m_probe;
    if (!m_desktopProbe) {
        // Made only when "system" is first asked for; it lives with the theme.
        auto *self = const_cast<AppTheme *>(this);
        m_desktopProbe = new DesktopThemeProbe(self);
        connect(m_desktopProbe, &SystemThemeProbe::changed, self, [self] {
            // The connection stays while a replacement probe is set, so the desktop's signals must
            // be ignored then.
            if (!self->m_probe)
                self->update();
        });
    }
    return m_desktopProbe;
}

void AppTheme::setProbe(SystemThemeProbe *probe)
{
    if (m_probe)
        disconnect(m_probe, nullptr, this, nullptr);
    m_probe = probe;
    if (probe)
        connect(probe, &SystemThemeProbe::changed, this, &AppTheme::update);
    // The new probe may disagree with the old one at once, without emitting a signal.
    update();
}

bool AppTheme::isDark() const
{
    switch (m_mode) {
    case Mode::Light:
        return false;
    case Mode::Dark:
        return true;
    case Mode::System:
        break;
    }
    return probe()->prefersDark();
}

QColor AppTheme::appBarTitleColor() const
{
    return isDark() ? colors().onSurface : colors().onPrimaryContainer;
}

void AppTheme::update()
{
    const bool dark = isDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT themeChanged();
}

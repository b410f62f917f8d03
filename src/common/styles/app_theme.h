#pragma once

#include "common/styles/color_roles.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class SystemThemeProbe;

// The app's light and dark themes and the one in use. The theme mode (system, light, dark) comes from the
// settings; "system" follows the desktop's preference and its changes.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY themeChanged)
    Q_PROPERTY(ColorRoles colors READ colors NOTIFY themeChanged)
    Q_PROPERTY(QColor appBarTitleColor READ appBarTitleColor NOTIFY themeChanged)
    Q_PROPERTY(int appBarTitleSize READ appBarTitleSize CONSTANT)
    Q_PROPERTY(int appBarTitleWeight READ appBarTitleWeight CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY themeChanged)
    Q_PROPERTY(QColor mutedTextColor READ mutedTextColor NOTIFY themeChanged)
    Q_PROPERTY(QColor hintColor READ hintColor NOTIFY themeChanged)
    Q_PROPERTY(QColor dividerColor READ dividerColor NOTIFY themeChanged)

public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    // No default constructor: QML must take the one instance through create().
    explicit AppTheme(QObject *parent);

    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    static const KeyColors &lightKeys();
    static const KeyColors &darkKeys();
    // Built once, at their first use.
    static const ColorRoles &light();
    static const ColorRoles &dark();

    Mode mode() const { return m_mode; }
    // Start-up sets it from GlobalService and follows its changes; the user's choice is stored through
    // GlobalService.changeThemeMode.
    void setMode(Mode mode);
    // Replaces the desktop probe (the theme does not own it); nullptr restores the desktop's.
    void setProbe(SystemThemeProbe *probe);

    bool isDark() const;
    const ColorRoles &colors() const { return isDark() ? dark() : light(); }

    // The light theme's titles take the on-primary-container colour; the dark theme names none, so its
    // titles keep the default text colour.
    QColor appBarTitleColor() const;
    static int appBarTitleSize() { return 18; }
    static int appBarTitleWeight() { return 700; }
    QColor textColor() const { return colors().onSurface; }
    QColor mutedTextColor() const { return colors().onSurfaceVariant; }
    QColor hintColor() const { return colors().outline; }
    QColor dividerColor() const { return colors().outlineVariant; }

Q_SIGNALS:
    void modeChanged();
    void themeChanged();

private:
    SystemThemeProbe *probe() const;
    void update();

    Mode m_mode = Mode::Dark;
    QPointer<SystemThemeProbe> m_probe;
    mutable QPointer<SystemThemeProbe> m_desktopProbe;
    bool m_dark = true;
};

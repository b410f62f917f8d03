/*
 * Checks the colour arithmetic, the light and dark role tables, the choice of theme mode and the
 * text scale factor. Most of the role checks rest on ColorTone, so a fault in contrast() or
 * toneOf() would show there too, not just in the tests of those functions. Table tests get their
 * rows from the slot with the same name plus _data, which Qt Test runs first. Mode switching is
 * driven by a fake probe, so the real desktop setting has no influence on that result.
 */
#include "common/styles/app_theme.h"
#include "common/styles/color_roles.h"
#include "common/styles/screen_adapt.h"
#include "common/styles/system_theme_probe.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Lets a test play the desktop: in System mode the theme takes its brightness from prefersDark()
// and looks again on changed(). It declares no signal of its own and emits the inherited one, so
// it needs no Q_OBJECT.
class FakeProbe : public SystemThemeProbe
{
public:
    bool dark = false;
    bool prefersDark() const override { return dark; }
    void set(bool d)
    {
        // Stored before the signal goes out, because a directly connected listener asks
        // prefersDark() during the emit and would otherwise read the old answer.
        dark = d;
        Q_EMIT changed();
    }
};
} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contrastOfKnownColours()
    {
        // WCAG contrast is (lighter + 0.05) / (darker + 0.05) on luminances from 0 to 1, so white
        // on black gives 1.05 / 0.05 = 21, here 2100 after scaling. Rounding to hundredths keeps
        // floating-point noise out of the comparison.
        QCOMPARE(qRound(ColorTone::contrast(Qt::white, Qt::black) * 100), 2100);
        QCOMPARE(ColorTone::contrast(QColor(0x9B1B30), QColor(0x9B1B30)), 1.0);
        // Symmetric, and the WCAG value of a known pair (#777 on white is 4.48:1).
        QCOMPARE(ColorTone::contrast(QColor(0x777777), Qt::white), ColorTone::contrast(Qt::white, QColor(0x777777)));
        QCOMPARE(qRound(ColorTone::contrast(QColor(0x777777), Qt::white) * 100), 448);
    }

    void toneKeepsTheColourAtItsOwnTone()
    {
        for (const QColor &c : {QColor(0x9B1B30), QColor(0xE4677C), QColor(0xFFD9DF), QColor(0x790000),
                                QColor(0x910037)}) {
            // Taking a colour apart into tone and the rest and building it again ends in 8-bit
            // channels, so one step of rounding per channel is accepted.
            const QColor back = ColorTone::atTone(c, ColorTone::toneOf(c));
            QVERIFY2(qAbs(back.red() - c.red()) <= 1 && qAbs(back.green() - c.green()) <= 1
                         && qAbs(back.blue() - c.blue()) <= 1,
                     qPrintable(c.name() + u' ' + back.name()));
        }
        // The two ends of the tone scale leave no room for hue: whatever the source colour, 100 is
        // white and 0 is black.
        QCOMPARE(ColorTone::atTone(QColor(0x9B1B30), 100).name(), QStringLiteral("#ffffff"));
        QCOMPARE(ColorTone::atTone(QColor(0x9B1B30), 0).name(), QStringLiteral("#000000"));
        // A tone beyond the gamut of the hue's chroma still gives that tone.
        QVERIFY(qAbs(ColorTone::toneOf(ColorTone::atTone(QColor(0xE4677C), 95)) - 95) < 0.5);
    }

    void contrastTable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<QString>("background");
        const QList<ColorRoles::ContrastPair> pairs = ColorRoles::contrastPairs();
        for (bool dark : {false, true}) {
            for (const auto &p : pairs) {
                // The theme is part of the row name because each pair occurs twice, once per
                // theme, and a failure must tell which. newRow copies the text, so the local array
                // may end with the iteration.
                const QByteArray row = (dark ? "dark " : "light ") + p.foreground.toLatin1() + " on "
                                       + p.background.toLatin1();
                QTest::newRow(row.constData()) << dark << p.foreground << p.background;
            }
        }
    }
    void contrastTable()
    {
        QFETCH(bool, dark);
        QFETCH(QString, foreground);
        QFETCH(QString, background);
        const ColorRoles &roles = dark ? AppTheme::dark() : AppTheme::light();
        const QColor fg = roles.role(foreground);
        const QColor bg = roles.role(background);
        // Checked before the ratio, since role() answers an unknown name with an invalid colour,
        // whose contrast would mean nothing.
        QVERIFY(fg.isValid() && bg.isValid());
        const double ratio = ColorTone::contrast(fg, bg);
        // 4.5:1 is the WCAG AA minimum for text of normal size. The message names both colours,
        // the ratio and the role, as the row alone gives no numbers.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3 (%4)").arg(fg.name(), bg.name()).arg(ratio).arg(foreground)));
    }

    void everyOnColourIsPaired()
    {
        // A new "on" role without a pair would escape the contrast table.
        QStringList paired;
        for (const auto &p : ColorRoles::contrastPairs())
            paired << p.foreground;
        for (const QString &name : ColorRoles::roleNames()) {
            // The upper-case test tells roles such as onPrimaryContainer from names that merely
            // begin with the letters "on".
            if (name.startsWith(QLatin1String("on")) && name.at(2).isUpper())
                QVERIFY2(paired.contains(name), qPrintable(name));
        }
    }

    void keyColoursAreKeptAndSurfacesFollowTheBrightness()
    {
        const ColorRoles &light = AppTheme::light();
        const ColorRoles &dark = AppTheme::dark();
        QCOMPARE(light.primary, QColor(0x9B1B30));
        QCOMPARE(light.secondaryContainer, QColor(0xFFD9DF));
        QCOMPARE(light.error, QColor(0x790000));
        QCOMPARE(dark.primary, QColor(0xE4677C));
        QCOMPARE(dark.primaryContainer, QColor(0x9B1B30));
        QCOMPARE(dark.error, QColor(0xCF6679));
        QVERIFY(ColorTone::toneOf(light.surface) > 90);
        QVERIFY(ColorTone::toneOf(dark.surface) < 10);
        // The container steps run in opposite directions: from lowest to highest they get darker
        // in the light theme and lighter in the dark one.
        QVERIFY(ColorTone::toneOf(light.surfaceContainerLowest) > ColorTone::toneOf(light.surfaceContainerHighest));
        QVERIFY(ColorTone::toneOf(dark.surfaceContainerLowest) < ColorTone::toneOf(dark.surfaceContainerHighest));
        QCOMPARE(light.background, light.surface);
        // An unknown role name is no error but yields an invalid QColor; a default-built table is
        // enough to show it.
        QCOMPARE(ColorRoles().role(QStringLiteral("noSuchRole")), QColor());
    }

    void modeAndSystemPreference()
    {
        AppTheme theme(nullptr);
        FakeProbe probe;
        theme.setProbe(&probe);
        // Created after setProbe(), so the counts below start with the first change of mode.
        QSignalSpy changed(&theme, &AppTheme::themeChanged);
        QVERIFY(theme.isDark()); // the settings' default mode is dark
        theme.setMode(AppTheme::Mode::System);
        // The fake starts with dark == false, so System turns the default dark theme light, which
        // is one change.
        QVERIFY(!theme.isDark());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(theme.colors().surface, AppTheme::light().surface);
        QCOMPARE(theme.appBarTitleColor(), AppTheme::light().onPrimaryContainer);
        probe.set(true); // the desktop switches to dark
        QVERIFY(theme.isDark());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(theme.colors().surface, AppTheme::dark().surface);
        theme.setMode(AppTheme::Mode::Light); // a fixed mode ignores the desktop
        QVERIFY(!theme.isDark());
        // Both directions are tried, so a theme that still followed the probe would end up dark or
        // raise the count; it stays at 3, the third being the switch to Light.
        probe.set(false);
        probe.set(true);
        QVERIFY(!theme.isDark());
        QCOMPARE(changed.size(), 3);
        theme.setMode(AppTheme::Mode::Dark);
        QVERIFY(theme.isDark());
        // The probe is declared after the theme and therefore destroyed first; detaching it leaves
        // the theme no pointer to a dead object.
        theme.setProbe(nullptr);
    }

    void portalScheme_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("scheme");
        QTest::newRow("no preference") << 0u << int(DesktopThemeProbe::PortalScheme::NoPreference);
        QTest::newRow("dark") << 1u << int(DesktopThemeProbe::PortalScheme::Dark);
        QTest::newRow("light") << 2u << int(DesktopThemeProbe::PortalScheme::Light);
        // Values outside 0 to 2 count as no preference, so a desktop that sends something new does
        // not force a brightness.
        QTest::newRow("unknown value") << 7u << int(DesktopThemeProbe::PortalScheme::NoPreference);
    }
    void portalScheme()
    {
        QFETCH(uint, value);
        QFETCH(int, scheme);
        QCOMPARE(int(DesktopThemeProbe::portalSchemeOf(value)), scheme);
    }

    void screenFactor_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("factor");
        // The rows fit the smaller of width / 375 and height / 812, with the height raised to at
        // least 700 and the result held between 0.85 and 1.25. For 1280 x 720 that is min(3.41,
        // 0.887) = 0.887; for 300 x 812 the 0.8 becomes 0.85. A size of zero is a case apart: it
        // gives 1.0, not the lower limit.
        QTest::newRow("design size") << 375.0 << 812.0 << 1.0;
        QTest::newRow("desktop window: height decides") << 1280.0 << 720.0 << 720.0 / 812.0;
        QTest::newRow("low window counts as 700 high") << 1280.0 << 500.0 << 700.0 / 812.0;
        QTest::newRow("narrow window: width decides") << 400.0 << 1000.0 << 400.0 / 375.0;
        QTest::newRow("held at 0.85") << 300.0 << 812.0 << 0.85;
        QTest::newRow("held at 1.25") << 1920.0 << 1080.0 << 1.25;
        QTest::newRow("no size yet") << 0.0 << 0.0 << 1.0;
    }
    void screenFactor()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, factor);
        QVERIFY2(qAbs(ScreenAdapt::textFactor(width, height) - factor) < 1e-9,
                 qPrintable(QString::number(ScreenAdapt::textFactor(width, height))));
    }
};

QTEST_GUILESS_MAIN(TestAppTheme)
#include "tst_app_theme.moc"

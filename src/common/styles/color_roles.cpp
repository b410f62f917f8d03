/*
 * Builds a full colour scheme from seven key colours by working in CIE Lab, where lightness can be
 * set without changing the hue. ColorTone::atTone() converts a colour to Lab, replaces its
 * lightness, lowers the chroma until sRGB can show it and converts back. onColor() walks along
 * such tones until the contrast is high enough, and ColorRoles::build() combines the two.
 * Backgrounds must be filled in before the on-colours that are measured against them. The property
 * names of the gadget drive lookup by name and the list of contrast pairs.
 */
#include "common/styles/color_roles.h"

#include <QMetaProperty>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// These are the CIE limits between the cube root and the straight line near black. Their product
// is 8, the L* at which both branches meet.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;
// The D65 white point, with Y scaled to 1. Dividing by it gives white L* 100 and brings a and b of
// greys to about 0.
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};
constexpr double kMinContrast = 4.5;

struct Lab
{
    double l, a, b;
};

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// Testing the cube instead of the original value picks the same branch as labF(), because that
// function only rises.
double labFInv(double f)
{
    const double f3 = f * f * f;
    return f3 > kEpsilon ? f3 : (116.0 * f - 16.0) / kKappa;
}

double luminance(const QColor &c)
{
    return 0.2126 * toLinear(c.redF()) + 0.7152 * toLinear(c.greenF()) + 0.0722 * toLinear(c.blueF());
}

Lab toLab(const QColor &c)
{
    const double r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhite[0];
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kWhite[1];
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhite[2];
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Linear sRGB of a Lab colour; false when it lies outside the sRGB gamut.
bool fromLab(const Lab &lab, double rgb[3])
{
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = labFInv(fx) * kWhite[0];
    // Y depends on L* alone, so the branch is chosen by L* itself, at 8.
    const double y = (lab.l > kKappa * kEpsilon ? fy * fy * fy : lab.l / kKappa) * kWhite[1];
    const double z = labFInv(fz) * kWhite[2];
    rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    // Rounding in the matrices can push a colour on the gamut's edge slightly outside.
    // fromLinearRgb() clamps what this lets through.
    constexpr double slack = 1e-7;
    return std::all_of(rgb, rgb + 3, [](double v) { return v >= -slack && v <= 1.0 + slack; });
}

QColor fromLinearRgb(const double rgb[3])
{
    auto ch = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(ch(rgb[0])), float(ch(rgb[1])), float(ch(rgb[2])));
}

double minContrast(const QColor &fg, std::initializer_list<QColor> backgrounds)
{
    // No pair of colours exceeds 1.05 / 0.05 = 21, so this start value never hides a lower
    // contrast.
    double m = 21.0;
    for (const QColor &b : backgrounds)
        m = std::min(m, ColorTone::contrast(fg, b));
    return m;
}

// The tone of `hue` nearest to `preferred` whose contrast against every background is at least 4.5:1,
// searching towards the pole (black or white) that contrasts best. One of the poles always reaches it.
QColor onColor(const QColor &hue, double chroma, double preferred, std::initializer_list<QColor> backgrounds)
{
    const double towardsWhite = minContrast(Qt::white, backgrounds);
    const double towardsBlack = minContrast(Qt::black, backgrounds);
    // A tie goes to white. For the dark scheme's onPrimary on 0xE4677C, white reaches about 3.2:1
    // and black about 6.5:1, so the walk goes down. The preferred tone 20 gives only about 4.1:1,
    // and the first tone to pass is 16.5.
    const double step = towardsWhite >= towardsBlack ? 0.5 : -0.5;
    for (double t = preferred; t >= 0.0 && t <= 100.0; t += step) {
        const QColor c = ColorTone::atTone(hue, t, chroma);
        if (minContrast(c, backgrounds) >= kMinContrast)
            return c;
    }
    return step > 0 ? QColor(Qt::white) : QColor(Qt::black);
}

// The hue field holds a whole colour, of which atTone() takes the hue angle. A negative chroma
// keeps that colour's own chroma, while 0 or more replaces it.
struct Palette
{
    QColor hue;
    double chroma = -1;
    QColor tone(double t) const { return ColorTone::atTone(hue, t, chroma); }
};

} // namespace

namespace ColorTone {

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The added 0.05 keeps the ratio finite against black, and sorting by luminance makes the
    // order of the arguments irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double toneOf(const QColor &c)
{
    return toLab(c).l;
}

QColor atTone(const QColor &c, double tone, double chroma)
{
    tone = std::clamp(tone, 0.0, 100.0);
    const Lab lab = toLab(c);
    // For a grey, a and b are nearly 0 and the angle means little. That shows only when the caller
    // passes a chroma of its own.
    const double hue = std::atan2(lab.b, lab.a);
    double hi = chroma >= 0 ? chroma : std::hypot(lab.a, lab.b);
    double rgb[3];
    // Besides reporting whether the chroma fits, each call overwrites rgb, which the return
    // statement reads.
    auto at = [&](double ch) {
        return fromLab({tone, ch * std::cos(hue), ch * std::sin(hue)}, rgb);
    };
    if (!at(hi)) {
        // The largest chroma of this hue and tone that sRGB can show.
        double lo = 0.0;
        // lo stays at a chroma known to fit, or at 0, and hi at one that does not. Forty halvings
        // shrink the gap far below a visible difference.
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2.0;
            if (at(mid))
                lo = mid;
            else
                hi = mid;
        }
        // The last trial may have been a chroma that did not fit, so rgb is computed again for lo.
        at(lo);
    }
    return fromLinearRgb(rgb);
}

} // namespace ColorTone

ColorRoles ColorRoles::build(const KeyColors &keys, Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    auto pick = [dark](double light, double darkTone) { return dark ? darkTone : light; };
    const Palette p{keys.primary}, s{keys.secondary}, t{keys.tertiary}, e{keys.error};
    // Both neutral palettes borrow the primary hue at a low fixed chroma, which tints surfaces and
    // outlines faintly.
    const Palette n{keys.primary, 4.0}, nv{keys.primary, 8.0};

    ColorRoles r;
    r.primary = keys.primary;
    r.primaryContainer = keys.primaryContainer;
    r.secondary = keys.secondary;
    r.secondaryContainer = keys.secondaryContainer;
    r.tertiary = keys.tertiary;
    r.tertiaryContainer = keys.tertiaryContainer;
    r.error = keys.error;
    // KeyColors has no container colour for errors, so this one is derived. It must be set before
    // onErrorContainer is computed.
    r.errorContainer = e.tone(pick(90, 30));

    r.onPrimary = onColor(p.hue, -1, pick(100, 20), {r.primary});
    r.onPrimaryContainer = onColor(p.hue, -1, pick(10, 90), {r.primaryContainer});
    r.onSecondary = onColor(s.hue, -1, pick(100, 20), {r.secondary});
    r.onSecondaryContainer = onColor(s.hue, -1, pick(10, 90), {r.secondaryContainer});
    r.onTertiary = onColor(t.hue, -1, pick(100, 20), {r.tertiary});
    r.onTertiaryContainer = onColor(t.hue, -1, pick(10, 90), {r.tertiaryContainer});
    r.onError = onColor(e.hue, -1, pick(100, 20), {r.error});
    r.onErrorContainer = onColor(e.hue, -1, pick(10, 90), {r.errorContainer});

    // The fixed colours are the same in both schemes.
    auto fixed = [](const Palette &pal, QColor &fixed, QColor &dim, QColor &on, QColor &onVariant) {
        fixed = pal.tone(90);
        dim = pal.tone(80);
        // One text colour has to serve both backgrounds, so the one with the lower contrast
        // decides.
        on = onColor(pal.hue, -1, 10, {fixed, dim});
        onVariant = onColor(pal.hue, -1, 30, {fixed, dim});
    };
    fixed(p, r.primaryFixed, r.primaryFixedDim, r.onPrimaryFixed, r.onPrimaryFixedVariant);
    fixed(s, r.secondaryFixed, r.secondaryFixedDim, r.onSecondaryFixed, r.onSecondaryFixedVariant);
    fixed(t, r.tertiaryFixed, r.tertiaryFixedDim, r.onTertiaryFixed, r.onTertiaryFixedVariant);

    r.surface = n.tone(pick(98, 6));
    r.surfaceDim = n.tone(pick(87, 6));
    r.surfaceBright = n.tone(pick(98, 24));
    r.surfaceContainerLowest = n.tone(pick(100, 4));
    r.surfaceContainerLow = n.tone(pick(96, 10));
    r.surfaceContainer = n.tone(pick(94, 12));
    r.surfaceContainerHigh = n.tone(pick(92, 17));
    r.surfaceContainerHighest = n.tone(pick(90, 22));
    r.surfaceVariant = nv.tone(pick(90, 30));
    // The list copies the colours, so every surface must have its final value by this point.
    const auto surfaces = {r.surface,          r.surfaceDim,          r.surfaceBright,
                           r.surfaceContainerLowest, r.surfaceContainerLow, r.surfaceContainer,
                           r.surfaceContainerHigh,   r.surfaceContainerHighest, r.surfaceVariant};
    r.onSurface = onColor(n.hue, n.chroma, pick(10, 90), surfaces);
    // In the dark scheme the lightest of these backgrounds is surfaceVariant at tone 30. The
    // preferred tone 80 gives about 5.5:1 against it, so no walk is needed.
    r.onSurfaceVariant = onColor(nv.hue, nv.chroma, pick(30, 80), surfaces);
    // The outlines and inversePrimary are plain tones whose contrast is not checked here.
    r.outline = nv.tone(pick(50, 60));
    r.outlineVariant = nv.tone(pick(80, 30));
    r.inverseSurface = n.tone(pick(20, 90));
    r.onInverseSurface = onColor(n.hue, n.chroma, pick(95, 20), {r.inverseSurface});
    r.inversePrimary = p.tone(pick(80, 40));
    r.shadow = Qt::black;
    r.scrim = Qt::black;
    // These two are copies, so they follow once surface and onSurface are settled.
    r.background = r.surface;
    r.onBackground = r.onSurface;
    return r;
}

QColor ColorRoles::role(const QString &name) const
{
    const QMetaObject &mo = staticMetaObject;
    const int i = mo.indexOfProperty(name.toUtf8().constData());
    // An unknown name has index -1, which must not reach property().
    return i < 0 ? QColor() : mo.property(i).readOnGadget(this).value<QColor>();
}

QStringList ColorRoles::roleNames()
{
    QStringList names;
    const QMetaObject &mo = staticMetaObject;
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
        names << QString::fromLatin1(mo.property(i).name());
    return names;
}

QList<ColorRoles::ContrastPair> ColorRoles::contrastPairs()
{
    QList<ContrastPair> pairs;
    const QStringList names = roleNames();
    for (const QString &name : names) {
        // Every "onX" is drawn on "X"; "onXFixed" and "onXFixedVariant" on "xFixed" and "xFixedDim".
        if (!name.startsWith(QLatin1String("on")) || name.size() < 3 || !name.at(2).isUpper())
            continue;
        QString base = name.mid(2);
        base[0] = base[0].toLower();
        // Removes "Variant" and keeps "Fixed". Thus onPrimaryFixedVariant becomes primaryFixed and
        // is paired with both primaryFixedDim and primaryFixed.
        if (base.endsWith(QLatin1String("FixedVariant")))
            base.chop(7);
        if (base.endsWith(QLatin1String("Fixed")))
            pairs.append({name, base + QLatin1String("Dim")});
        // A role whose name merely looks like an on-colour gets no pair here unless its base is a
        // role too.
        if (names.contains(base))
            pairs.append({name, base});
    }
    // Text on the surfaces of sheets, cells and bars.
    for (const char *surface : {"surfaceDim", "surfaceBright", "surfaceContainerLowest", "surfaceContainerLow",
                                "surfaceContainer", "surfaceContainerHigh", "surfaceContainerHighest"}) {
        pairs.append({QStringLiteral("onSurface"), QString::fromLatin1(surface)});
        pairs.append({QStringLiteral("onSurfaceVariant"), QString::fromLatin1(surface)});
    }
    // The name loop already pairs onSurface with surface, but onSurfaceVariant only with
    // surfaceVariant, so this pair is added by hand.
    pairs.append({QStringLiteral("onSurfaceVariant"), QStringLiteral("surface")});
    return pairs;
}

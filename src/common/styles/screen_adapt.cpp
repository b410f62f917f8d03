#include "common/styles/screen_adapt.h"

#include <QQmlEngine>

#include <algorithm>

ScreenAdapt::ScreenAdapt(QObject *parent)
    : QObject(parent)
{
}

ScreenAdapt *ScreenAdapt::instance()
{
    static ScreenAdapt *adapt = new ScreenAdapt(nullptr);
    return adapt;
}

ScreenAdapt *ScreenAdapt::create(QQmlEngine *, QJSEngine *)
{
    ScreenAdapt *adapt = instance();
    QQmlEngine::setObjectOwnership(adapt, QQmlEngine::CppOwnership);
    return adapt;
}

qreal ScreenAdapt::textFactor(qreal width, qreal height)
{
    if (width <= 0 || height <= 0)
        return 1.0;
    const qreal f = std::min(width / designWidth(), std::max(height, 700.0) / designHeight());
    return std::clamp(f, 0.85, 1.25);
}

void ScreenAdapt::setWindowSize(qreal width, qreal height)
{
    const qreal f = textFactor(width, height);
    if (qFuzzyCompare(f, m_factor))
        return;
    m_factor = f;
    Q_EMIT factorChanged();
}

#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Adapts sizes from the design size 375 x 812 to the window. On a desktop window the factor is the text
// factor min(width / 375, max(height, 700) / 812), held within [0.85, 1.25], so that a wide window does
// not blow every size up. Views write sizes as design sizes times `factor`.
class ScreenAdapt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal factor READ factor NOTIFY factorChanged)
    Q_PROPERTY(qreal designWidth READ designWidth CONSTANT)
    Q_PROPERTY(qreal designHeight READ designHeight CONSTANT)

public:
    // No default constructor: QML must take the one instance through create().
    explicit ScreenAdapt(QObject *parent);

    static ScreenAdapt *instance();
    static ScreenAdapt *create(QQmlEngine *, QJSEngine *);

    static constexpr qreal designWidth() { return 375.0; }
    static constexpr qreal designHeight() { return 812.0; }
    static qreal textFactor(qreal width, qreal height);

    qreal factor() const { return m_factor; }
    // The root view reports its size.
    Q_INVOKABLE void setWindowSize(qreal width, qreal height);

Q_SIGNALS:
    void factorChanged();

private:
    qreal m_factor = 1.0;
};

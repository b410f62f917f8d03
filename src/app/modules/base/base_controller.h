#pragma once

#include "app/routes/route_hooks.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The base of the screen controllers that take part in being left and entered. Its route's visibility
// drives it: shown resumes, covered by another page pauses. Subclasses call the base and add their work.
class BaseController : public QObject, public RouteVisibility
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(bool isResumed READ isResumed NOTIFY isResumedChanged)

public:
    explicit BaseController(QObject *parent = nullptr);

    bool isResumed() const { return m_isResumed; }

    Q_INVOKABLE virtual void onResume();
    Q_INVOKABLE virtual void onPause();

    void routeShown() override;
    void routeHidden() override;

Q_SIGNALS:
    void isResumedChanged();

private:
    void setResumed(bool resumed);

    bool m_isResumed = false;
};

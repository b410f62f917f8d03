#include "app/modules/base/base_controller.h"

BaseController::BaseController(QObject *parent)
    : QObject(parent)
{
}

void BaseController::onResume()
{
    setResumed(true);
}

void BaseController::onPause()
{
    setResumed(false);
}

void BaseController::routeShown()
{
    onResume();
}

void BaseController::routeHidden()
{
    onPause();
}

void BaseController::setResumed(bool resumed)
{
    if (m_isResumed == resumed)
        return;
    m_isResumed = resumed;
    Q_EMIT isResumedChanged();
}

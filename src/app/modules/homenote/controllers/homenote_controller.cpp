#include "app/modules/homenote/controllers/homenote_controller.h"

HomenoteController::HomenoteController(RouteScope &scope, QObject *parent)
    : TabListController(parent)
    , m_scope(scope)
{
}

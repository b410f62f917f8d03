#include "app/modules/homestock/controllers/homestock_controller.h"

HomestockController::HomestockController(RouteScope &scope, QObject *parent)
    : TabListController(parent)
    , m_scope(scope)
{
}

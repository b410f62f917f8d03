/*
 * Registers a factory for the controller in the route's scope, then asks the scope for the
 * controller and returns it.
 */
#include "app/modules/homenote/bindings/homenote_binding.h"

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/routes/route_scope.h"

QObject *HomenoteBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<HomenoteController>([&scope] { return new HomenoteController(scope); });
    return scope.find<HomenoteController>();
}

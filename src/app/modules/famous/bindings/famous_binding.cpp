/*
 * Registers a factory for the controller in the route's scope, then asks the scope for the
 * controller and returns it.
 */
#include "app/modules/famous/bindings/famous_binding.h"

#include "app/modules/famous/controllers/famous_controller.h"
#include "app/routes/route_scope.h"

QObject *FamousBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<FamousController>([&scope] { return new FamousController(scope); });
    return scope.find<FamousController>();
}

/*
 * Registers a factory for the stock list controller in the route's scope and returns the
 * controller found there.
 */
#include "app/modules/homestock/bindings/homestock_binding.h"

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/routes/route_scope.h"

QObject *HomestockBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<HomestockController>([&scope] { return new HomestockController(scope); });
    return scope.find<HomestockController>();
}

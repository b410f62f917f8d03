/*
 * Registers a factory that passes the route scope to the choice page's controller, then fetches
 * the instance.
 */
#include "app/modules/simplesel/bindings/simplesel_binding.h"

#include "app/modules/simplesel/controllers/simplesel_controller.h"
#include "app/routes/route_scope.h"

QObject *SimpleselBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<SimpleselController>([&scope] { return new SimpleselController(scope); });
    return scope.find<SimpleselController>();
}

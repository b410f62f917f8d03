#include "app/modules/datesource/bindings/datesource_binding.h"

#include "app/modules/datesource/controllers/datesource_controller.h"
#include "app/routes/route_scope.h"

QObject *DatesourceBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<DatesourceController>([&scope] { return new DatesourceController(scope); });
    return scope.find<DatesourceController>();
}

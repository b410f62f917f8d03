#include "app/modules/use/bindings/use_binding.h"

#include "app/modules/use/controllers/use_controller.h"
#include "app/routes/route_scope.h"

QObject *UseBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<UseController>([] { return new UseController; });
    return scope.find<UseController>();
}

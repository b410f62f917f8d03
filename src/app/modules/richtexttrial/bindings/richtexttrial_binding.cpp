/*
 * Gives the route scope a factory for the trial page's controller, then asks for the instance at
 * once.
 */
#include "app/modules/richtexttrial/bindings/richtexttrial_binding.h"

#include "app/modules/richtexttrial/controllers/richtexttrial_controller.h"
#include "app/routes/route_scope.h"

QObject *RichtexttrialBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<RichtexttrialController>([] { return new RichtexttrialController; });
    return scope.find<RichtexttrialController>();
}

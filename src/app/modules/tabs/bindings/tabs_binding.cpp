#include "app/modules/tabs/bindings/tabs_binding.h"

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/route_scope.h"

QObject *TabsBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<TabsController>([&scope] { return new TabsController(scope); });
    scope.lazyPut<HomestockController>([&scope] { return new HomestockController(scope); });
    scope.lazyPut<HomenoteController>([&scope] { return new HomenoteController(scope); });
    return scope.find<TabsController>();
}

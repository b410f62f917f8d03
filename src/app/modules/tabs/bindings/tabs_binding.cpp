#include "app/modules/tabs/bindings/tabs_binding.h"

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/route_scope.h"

QObject *TabsBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<TabsController>([&scope] { return new TabsController(scope); });
    // The stock list reads its file from the moment it is made, while its page is still being built.
    scope.lazyPut<HomestockController>([&scope] {
        auto *c = new HomestockController(scope);
        c->startFirstLoad();
        return c;
    });
    scope.lazyPut<HomenoteController>([&scope] { return new HomenoteController(scope); });
    return scope.find<TabsController>();
}

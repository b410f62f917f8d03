#include "app/modules/about/bindings/about_binding.h"

#include "app/modules/about/controllers/about_controller.h"
#include "app/routes/route_scope.h"

QObject *AboutBinding::dependencies(RouteScope &scope)
{
    AppNavigator *navigator = scope.navigator();
    scope.lazyPut<AboutController>([navigator] { return new AboutController(navigator); });
    return scope.find<AboutController>();
}

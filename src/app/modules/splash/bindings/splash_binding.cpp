/*
 * Registers a factory that passes the route scope to the splash controller, then fetches the
 * instance.
 */
#include "app/modules/splash/bindings/splash_binding.h"

#include "app/modules/splash/controllers/splash_controller.h"
#include "app/routes/route_scope.h"

QObject *SplashBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<SplashController>([&scope] { return new SplashController(scope); });
    return scope.find<SplashController>();
}

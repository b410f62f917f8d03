/*
 * Registers a factory that passes the route scope to the settings controller, then fetches the
 * instance.
 */
#include "app/modules/setting/bindings/setting_binding.h"

#include "app/modules/setting/controllers/setting_controller.h"
#include "app/routes/route_scope.h"

QObject *SettingBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<SettingController>([&scope] { return new SettingController(scope); });
    return scope.find<SettingController>();
}

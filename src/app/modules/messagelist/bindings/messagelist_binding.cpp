#include "app/modules/messagelist/bindings/messagelist_binding.h"

#include "app/modules/messagelist/controllers/messagelist_controller.h"
#include "app/routes/route_scope.h"

QObject *MessagelistBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<MessagelistController>([&scope] { return new MessagelistController(scope); });
    return scope.find<MessagelistController>();
}

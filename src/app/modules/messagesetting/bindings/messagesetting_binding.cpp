#include "app/modules/messagesetting/bindings/messagesetting_binding.h"

#include "app/modules/messagesetting/controllers/messagesetting_controller.h"
#include "app/routes/route_scope.h"

QObject *MessagesettingBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<MessagesettingController>([&scope] { return new MessagesettingController(scope); });
    return scope.find<MessagesettingController>();
}

#include "app/modules/notedetail/bindings/notedetail_binding.h"

#include "app/modules/notedetail/controllers/notedetail_controller.h"
#include "app/routes/route_scope.h"

QObject *NotedetailBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<NotedetailController>([] { return new NotedetailController; });
    return scope.find<NotedetailController>();
}

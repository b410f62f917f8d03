/*
 * Registers a factory for the stock detail controller, which takes nothing from the scope, then
 * fetches the instance.
 */
#include "app/modules/stockdetail/bindings/stockdetail_binding.h"

#include "app/modules/stockdetail/controllers/stockdetail_controller.h"
#include "app/routes/route_scope.h"

QObject *StockdetailBinding::dependencies(RouteScope &scope)
{
    scope.lazyPut<StockdetailController>([] { return new StockdetailController; });
    return scope.find<StockdetailController>();
}

#include "app/modules/tradelist/bindings/tradelist_binding.h"

#include "app/modules/base/database_binding.h"
#include "app/modules/tradelist/controllers/tradelist_controller.h"

Q_DECLARE_LOGGING_CATEGORY(lcTradelist)

QObject *TradelistBinding::dependencies(RouteScope &scope)
{
    // Without a database the page shows an empty list instead of stopping the app.
    return bindWithDatabase<TradelistController>(scope, lcTradelist(), [&scope](std::shared_ptr<AppDatabase> db) {
        return new TradelistController(db, scope.navigator());
    });
}

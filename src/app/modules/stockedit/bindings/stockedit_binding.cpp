#include "app/modules/stockedit/bindings/stockedit_binding.h"

#include "app/modules/base/database_binding.h"
#include "app/modules/stockedit/controllers/stockedit_controller.h"

QObject *StockeditBinding::dependencies(RouteScope &scope)
{
    // Each open editor page has its own controller, registered under its page's tag. Without a database the
    // page shows nothing to edit instead of stopping the app.
    return bindWithDatabase<StockeditController>(scope, lcStockedit(), [&scope](std::shared_ptr<AppDatabase> db) {
        auto *c = new StockeditController(db, scope.registry(), scope.navigator(), scope.argument());
        c->onInit();
        return c;
    });
}

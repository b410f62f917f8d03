#include "app/modules/stocknote/bindings/stocknote_binding.h"

#include "app/modules/base/database_binding.h"
#include "app/modules/stocknote/controllers/stocknote_controller.h"

QObject *StocknoteBinding::dependencies(RouteScope &scope)
{
    // Without a database the page opens; saving then says it failed.
    return bindWithDatabase<StocknoteController>(
        scope, lcStocknote(),
        [&scope](std::shared_ptr<AppDatabase> db) {
            return new StocknoteController(db, scope.registry(), scope.navigator(), scope.argument());
        },
        WithoutDatabase::NullDatabase);
}

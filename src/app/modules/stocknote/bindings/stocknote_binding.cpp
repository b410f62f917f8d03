#include "app/modules/stocknote/bindings/stocknote_binding.h"

#include "app/modules/stocknote/controllers/stocknote_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"

QObject *StocknoteBinding::dependencies(RouteScope &scope)
{
    std::shared_ptr<AppDatabase> db;
    try {
        DatabaseManager *manager = scope.registry().find<DatabaseManager>();
        if (!manager)
            throw DatabaseError(QStringLiteral("Database not initialized"));
        db = manager->db();
    } catch (const DatabaseError &e) {
        // The page opens; saving then says it failed.
        qCWarning(lcStocknote) << e.message();
    }
    scope.lazyPut<StocknoteController>([&scope, db] {
        return new StocknoteController(db, scope.registry(), scope.navigator(), scope.argument());
    });
    return scope.find<StocknoteController>();
}

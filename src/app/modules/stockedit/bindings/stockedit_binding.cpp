#include "app/modules/stockedit/bindings/stockedit_binding.h"

#include "app/modules/stockedit/controllers/stockedit_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"

QObject *StockeditBinding::dependencies(RouteScope &scope)
{
    std::shared_ptr<AppDatabase> db;
    try {
        DatabaseManager *manager = scope.registry().find<DatabaseManager>();
        if (!manager)
            throw DatabaseError(QStringLiteral("Database not initialized"));
        db = manager->db();
    } catch (const DatabaseError &e) {
        // The page then shows nothing to edit instead of stopping the app.
        qCWarning(lcStockedit) << e.message();
        return nullptr;
    }
    // Each open editor page has its own controller, registered under its page's tag.
    scope.lazyPut<StockeditController>([&scope, db] {
        auto *c = new StockeditController(db, scope.registry(), scope.navigator(), scope.argument());
        c->onInit();
        return c;
    });
    return scope.find<StockeditController>();
}

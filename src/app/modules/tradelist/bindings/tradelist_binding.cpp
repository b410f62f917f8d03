#include "app/modules/tradelist/bindings/tradelist_binding.h"

#include "app/modules/tradelist/controllers/tradelist_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTradelist)

QObject *TradelistBinding::dependencies(RouteScope &scope)
{
    std::shared_ptr<AppDatabase> db;
    try {
        DatabaseManager *manager = scope.registry().find<DatabaseManager>();
        if (!manager)
            throw DatabaseError(QStringLiteral("Database not initialized"));
        db = manager->db();
    } catch (const DatabaseError &e) {
        // The page then shows an empty list instead of stopping the app.
        qCWarning(lcTradelist) << e.message();
        return nullptr;
    }
    scope.lazyPut<TradelistController>([&scope, db] { return new TradelistController(db, scope.navigator()); });
    return scope.find<TradelistController>();
}

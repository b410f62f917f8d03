#include "app/modules/noteedit/bindings/noteedit_binding.h"

#include "app/modules/noteedit/controllers/noteedit_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"

QObject *NoteeditBinding::dependencies(RouteScope &scope)
{
    std::shared_ptr<AppDatabase> db;
    try {
        DatabaseManager *manager = scope.registry().find<DatabaseManager>();
        if (!manager)
            throw DatabaseError(QStringLiteral("Database not initialized"));
        db = manager->db();
    } catch (const DatabaseError &e) {
        // The page then offers nothing to store instead of stopping the app.
        qCWarning(lcNoteedit) << e.message();
        return nullptr;
    }
    scope.lazyPut<NoteeditController>([&scope, db] {
        return new NoteeditController(db, scope.registry(), scope.navigator(), scope.argument());
    });
    return scope.find<NoteeditController>();
}

#pragma once

#include "app/routes/route_scope.h"
#include "common/database/database_manager.h"
#include "common/database/sqlite_db.h"

#include <QLoggingCategory>
#include <QObject>

#include <functional>
#include <memory>

class AppDatabase;

// What a page does when there is no open database (no manager registered, or none opened yet).
enum class WithoutDatabase {
    NoController, // the page gets no controller and offers nothing to store
    NullDatabase, // the controller is made with a null database (its saving then says it failed)
};

// The open database of the registry's DatabaseManager; nullptr, with a warning in `category`, when no
// manager is registered or it has no database.
inline std::shared_ptr<AppDatabase> openDatabaseOf(Registry &registry, const QLoggingCategory &category)
{
    try {
        DatabaseManager *manager = registry.find<DatabaseManager>();
        if (!manager)
            throw DatabaseError(QStringLiteral("Database not initialized"));
        return manager->db();
    } catch (const DatabaseError &e) {
        qCWarning(category) << e.message();
        return nullptr;
    }
}

// A page binding whose controller works on the open database: registers C lazily in `scope`, made by
// `make(db)`, and returns it. Without a database, `without` decides.
template<class C>
QObject *bindWithDatabase(RouteScope &scope, const QLoggingCategory &category,
                          std::function<C *(std::shared_ptr<AppDatabase>)> make,
                          WithoutDatabase without = WithoutDatabase::NoController)
{
    std::shared_ptr<AppDatabase> db = openDatabaseOf(scope.registry(), category);
    if (!db && without == WithoutDatabase::NoController)
        return nullptr;
    scope.lazyPut<C>([make = std::move(make), db] { return make(db); });
    return scope.find<C>();
}

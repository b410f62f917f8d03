#include "app/modules/noteedit/bindings/noteedit_binding.h"

#include "app/modules/base/database_binding.h"
#include "app/modules/noteedit/controllers/noteedit_controller.h"

QObject *NoteeditBinding::dependencies(RouteScope &scope)
{
    // Without a database the page offers nothing to store instead of stopping the app.
    return bindWithDatabase<NoteeditController>(scope, lcNoteedit(), [&scope](std::shared_ptr<AppDatabase> db) {
        return new NoteeditController(db, scope.registry(), scope.navigator(), scope.argument());
    });
}

#include "app/modules/homestock/controllers/homestock_first_load.h"

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "common/database/app_database.h"
#include "utils/registry.h"

HomestockFirstLoad::HomestockFirstLoad(const std::shared_ptr<AppDatabase> &db, int mode)
    : m_db(db)
    , m_mode(mode)
{
    if (db)
        m_rows = HomestockController::modeQuery(*db, mode, -1);
}

void HomestockFirstLoad::start(Registry &registry, const std::shared_ptr<AppDatabase> &db)
{
    if (db)
        registry.put(new HomestockFirstLoad(db, HomestockController::storedMode()));
}

std::optional<QFuture<QList<StockItem>>> HomestockFirstLoad::take(const AppDatabase *db, int mode)
{
    std::optional<QFuture<QList<StockItem>>> rows;
    rows.swap(m_rows);
    const std::shared_ptr<AppDatabase> own = m_db.lock();
    if (!rows || !own || own.get() != db || mode != m_mode)
        return std::nullopt;
    return rows;
}

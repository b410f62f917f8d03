/*
 * Issues one stock list load early and hands it over at most once. take() empties the slot before
 * it compares database and mode, so a mismatch discards the load. The weak reference does not keep
 * the database alive, and a closed one cannot match.
 */
#include "app/modules/homestock/controllers/homestock_first_load.h"

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "common/database/app_database.h"
#include "utils/registry.h"

HomestockFirstLoad::HomestockFirstLoad(const std::shared_ptr<AppDatabase> &db, int mode)
    : m_db(db)
    , m_mode(mode)
{
    if (db)
        m_load = HomestockController::loadQuery(*db, mode, -1);
}

void HomestockFirstLoad::start(Registry &registry, const std::shared_ptr<AppDatabase> &db)
{
    if (db)
        registry.put(new HomestockFirstLoad(db, HomestockController::storedMode()));
}

std::optional<HomestockLoad> HomestockFirstLoad::take(const AppDatabase *db, int mode)
{
    std::optional<HomestockLoad> load;
    load.swap(m_load);
    const std::shared_ptr<AppDatabase> own = m_db.lock();
    if (!load || !own || own.get() != db || mode != m_mode)
        return std::nullopt;
    return load;
}

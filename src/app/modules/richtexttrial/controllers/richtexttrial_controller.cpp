/*
 * Reads one stock row when the controller is made, keeps its id and note, and writes edited text
 * back to that same row. Both ways use the database that the global registry's manager holds at
 * that moment. The id found by the read is what lets a later save run.
 */
#include "app/modules/richtexttrial/controllers/richtexttrial_controller.h"

#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/langs/langs.h"
#include "utils/future_utils.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRichtexttrial, "pelomar.richtexttrial")

namespace {

std::shared_ptr<AppDatabase> openDatabase()
{
    auto *manager = Registry::global().find<DatabaseManager>();
    return manager ? manager->db() : nullptr;
}

} // namespace

RichtexttrialController::RichtexttrialController(QObject *parent)
    : QObject(parent)
{
    const auto db = openDatabase();
    if (!db) {
        qCWarning(lcRichtexttrial, "Database not initialized");
        return;
    }
    FutureUtils::then(db->getStockItemsByIds({1}), this, [this](const QList<StockItem> &stocks) {
        if (!stocks.isEmpty()) {
            m_stockId = stocks.first().id;
            m_note = stocks.first().rNote.value_or(QString());
        }
        m_ready = true;
        Q_EMIT loaded();
    });
}

void RichtexttrialController::save(const QString &json)
{
    const auto db = openDatabase();
    // An id of 0 means no row was read, so a save before the load ends writes nothing.
    if (!db || m_stockId == 0 || m_saving)
        return;
    m_saving = true;
    FutureUtils::then(db->updateStockRNote(m_stockId, json), this, [this](int) {
        m_saving = false;
        YdHud::showToast(Langs::joined({Langs::text(u"baochun"), Langs::text(u"success")}));
    });
}

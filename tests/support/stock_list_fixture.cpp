#include "support/stock_list_fixture.h"

#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/event_bus.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "support/temp_home.h"
#include "support/wait_for_future.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QDir>

namespace {

const char *const kTags[] = {
    "DELETE FROM stock_item_tags",
    "INSERT INTO stock_item_tags (id, name, sort_order) VALUES (101, 'A', 0), (102, 'B', 1), (103, 'C', 2)",
    "INSERT INTO stock_tags (stock_id, tag_id) VALUES (1, 101), (2, 101), (2, 102), (3, 103)",
};

} // namespace

StockListFixture::StockListFixture(const QStringList &stockRows)
    : m_home(std::make_unique<TempHome>())
{
    bool ready = m_home->isValid() && QDir().mkpath(AppPaths::current().documents());
    YdCache::preInit();
    Langs::setCurrent(AppLang::Zh);
    ItemExtras::clear();
    m_registry = std::make_unique<Registry>();
    m_settings = m_registry->put(new GlobalService(nullptr));
    m_settings->init();
    m_manager = m_registry->put(new DatabaseManager);
    m_manager->init();
    for (const QString &statement : stockRows)
        ready = ready && exec(statement);
    for (const char *statement : kTags)
        ready = ready && exec(QString::fromLatin1(statement));
    m_hud = std::make_unique<HudModel>(nullptr);
    HudModel::setCurrent(m_hud.get());
    m_nav = std::make_unique<AppNavigator>(*m_registry);
    m_ready = ready;
}

StockListFixture::~StockListFixture()
{
    m_nav.reset();
    HudModel::setCurrent(nullptr);
    m_hud.reset();
    m_registry.reset();
    eventBus().clear();
    YdCache::resetForTests();
    ItemExtras::clear();
    m_home.reset();
}

std::shared_ptr<AppDatabase> StockListFixture::db() const
{
    return m_manager->db();
}

bool StockListFixture::exec(const QString &sql) const
{
    QFuture<void> done = db()->customStatement(sql);
    if (!waitForFuture(done))
        return false;
    try {
        done.waitForFinished();
    } catch (...) {
        return false;
    }
    return true;
}

TabsController *StockListFixture::openTabs(HomestockController::QuoteRequest quotes)
{
    m_nav->offAllNamed(QStringLiteral("/tabs"));
    auto *tabs = qobject_cast<TabsController *>(m_nav->currentController());
    HomestockController *list = tabs ? tabs->homestockController() : nullptr;
    if (!list)
        return nullptr;
    list->setQuoteRequest(std::move(quotes));
    return tabs;
}

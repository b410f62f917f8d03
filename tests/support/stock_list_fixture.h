#pragma once

#include "app/modules/homestock/controllers/homestock_controller.h"

#include <QString>
#include <QStringList>

#include <memory>

class AppDatabase;
class AppNavigator;
class DatabaseManager;
class GlobalService;
class HudModel;
class Registry;
class TabsController;
class TempHome;

// The stock list's world on a fresh data source in a temporary home: the settings and the data-source
// manager in a registry, a hud and a navigator. The data source holds the given stock rows and the tags
// A, B, C (ids 101, 102, 103) on stocks 1 (A), 2 (A, B) and 3 (C). Everything goes with the fixture, the
// process-wide state (event bus, cache, side records) cleared.
class StockListFixture
{
public:
    explicit StockListFixture(const QStringList &stockRows);
    ~StockListFixture();
    StockListFixture(const StockListFixture &) = delete;
    StockListFixture &operator=(const StockListFixture &) = delete;

    // Whether the home, the data source and every fixture statement are in place.
    bool isReady() const { return m_ready; }

    Registry &registry() const { return *m_registry; }
    AppNavigator &navigator() const { return *m_nav; }
    HudModel &hud() const { return *m_hud; }
    GlobalService &settings() const { return *m_settings; }
    DatabaseManager &manager() const { return *m_manager; }
    std::shared_ptr<AppDatabase> db() const;

    // Runs one statement on the open data source; true when it ran without an error.
    bool exec(const QString &sql) const;

    // Opens the tab shell, its stock list asking `quotes` for prices; null when either is missing.
    TabsController *openTabs(HomestockController::QuoteRequest quotes);

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<AppNavigator> m_nav;
    GlobalService *m_settings = nullptr;
    DatabaseManager *m_manager = nullptr;
    bool m_ready = false;
};

// The page bindings that need the open database: without a data-source manager, or before it opened a
// database, a page gets no controller (or, for the stock note, one without a database) and the app goes on;
// with one, the controller is made once with the open database and kept under the route's tag.
#include "app/modules/base/database_binding.h"
#include "app/modules/noteedit/bindings/noteedit_binding.h"
#include "app/modules/stockedit/bindings/stockedit_binding.h"
#include "app/modules/stocknote/bindings/stocknote_binding.h"
#include "app/modules/stocknote/controllers/stocknote_controller.h"
#include "app/modules/tradelist/bindings/tradelist_binding.h"
#include "common/database/app_database.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

Q_LOGGING_CATEGORY(lcProbe, "pelomar.test.probe")

namespace {

// A page controller that keeps the database it was made with.
class ProbeController : public QObject
{
public:
    explicit ProbeController(std::shared_ptr<AppDatabase> db) : db(std::move(db)) {}
    std::shared_ptr<AppDatabase> db;
};

} // namespace

class TestDatabaseBinding : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        YdCache::preInit();
    }
    void cleanup()
    {
        YdCache::resetForTests();
        m_home.reset();
    }

    void withoutDatabase_data()
    {
        QTest::addColumn<int>("manager"); // 0 none registered, 1 registered but not opened
        QTest::addColumn<bool>("nullDatabase"); // else no controller
        QTest::addColumn<bool>("controller");
        QTest::newRow("no manager, no controller") << 0 << false << false;
        QTest::newRow("not opened, no controller") << 1 << false << false;
        QTest::newRow("no manager, null database") << 0 << true << true;
        QTest::newRow("not opened, null database") << 1 << true << true;
    }
    void withoutDatabase()
    {
        QFETCH(int, manager);
        QFETCH(bool, nullDatabase);
        QFETCH(bool, controller);
        Registry registry;
        if (manager == 1)
            registry.put<DatabaseManager>(new DatabaseManager);
        RouteScope scope(registry, nullptr, QStringLiteral("/probe"), QString(), QVariant());
        int made = 0;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Database not initialized")));
        QObject *bound = bindWithDatabase<ProbeController>(
            scope, lcProbe(), [&made](std::shared_ptr<AppDatabase> db) { return ++made, new ProbeController(db); },
            nullDatabase ? WithoutDatabase::NullDatabase : WithoutDatabase::NoController);
        QCOMPARE(bound != nullptr, controller);
        QCOMPARE(registry.isRegistered<ProbeController>(), controller);
        QCOMPARE(made, controller ? 1 : 0);
        if (controller)
            QVERIFY(!static_cast<ProbeController *>(bound)->db);
    }

    void openDatabase()
    {
        Registry registry;
        auto *manager = registry.put<DatabaseManager>(new DatabaseManager);
        manager->init();
        RouteScope scope(registry, nullptr, QStringLiteral("/probe"), QStringLiteral("2"), QVariant());
        int made = 0;
        const auto make = [&made](std::shared_ptr<AppDatabase> db) { return ++made, new ProbeController(db); };
        QObject *bound = bindWithDatabase<ProbeController>(scope, lcProbe(), make);
        QVERIFY(bound);
        QCOMPARE(static_cast<ProbeController *>(bound)->db, manager->db());
        QCOMPARE(registry.find<ProbeController>(QStringLiteral("2")), bound);
        // The page's binding runs again (the page is built anew): the same controller.
        QCOMPARE(bindWithDatabase<ProbeController>(scope, lcProbe(), make), bound);
        QCOMPARE(made, 1);
        scope.retire();
        scope.release();
        manager->closeForShutDown();
    }

    // The pages' own bindings without a data-source manager: the editors and the trade list get no
    // controller, the stock note opens (its saving reports the failure).
    void pageBindings_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("controller");
        QTest::newRow("note editor") << 0 << false;
        QTest::newRow("stock editor") << 1 << false;
        QTest::newRow("trade list") << 2 << false;
        QTest::newRow("stock note") << 3 << true;
    }
    void pageBindings()
    {
        QFETCH(int, page);
        QFETCH(bool, controller);
        using Binding = QObject *(*)(RouteScope &);
        const Binding bindings[] = {&NoteeditBinding::dependencies, &StockeditBinding::dependencies,
                                    &TradelistBinding::dependencies, &StocknoteBinding::dependencies};
        Registry registry;
        RouteScope scope(registry, nullptr, QStringLiteral("/page"), QString(), QVariant());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Database not initialized")));
        QObject *bound = bindings[page](scope);
        QCOMPARE(bound != nullptr, controller);
        if (controller)
            QVERIFY(qobject_cast<StocknoteController *>(bound));
        scope.retire();
        scope.release();
    }
};

QTEST_MAIN(TestDatabaseBinding)
#include "tst_database_binding.moc"

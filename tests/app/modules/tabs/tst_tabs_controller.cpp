// The tab shell's controller against recording list controllers: tab switching with pause and resume,
// scroll-to-top, the multi-select bar, the centre button, deep-link operations and the double-back rule.
#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/route_scope.h"
#include "utils/registry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Points at the running test's m_log between init() and cleanup(). The fakes are built by
// factories that know nothing of the test object, so they report through this pointer. Tests
// compare the whole list in order, so an extra or misplaced call fails as surely as a missing one.
QStringList *g_log = nullptr;

// Does nothing while no test has set a log, so a call made outside init() and cleanup() is
// harmless.
void record(const QString &entry)
{
    if (g_log)
        *g_log << entry;
}

// Resume and pause run the real controller first and then log. The other overrides replace the
// real work, so the log shows what the shell asked for while no list operation is carried out.
class FakeStock : public HomestockController
{
public:
    using HomestockController::HomestockController;
    void onResume() override { HomestockController::onResume(); record(QStringLiteral("stock:resume")); }
    void onPause() override { HomestockController::onPause(); record(QStringLiteral("stock:pause")); }
    void clickTabOpAllCheck() override { record(QStringLiteral("stock:allCheck")); }
    void clickTabOpBack() override { record(QStringLiteral("stock:opBack")); }
    void clickTabOpBatchDelete() override { record(QStringLiteral("stock:batchDelete")); }
    void clickScrollToTop() override { record(QStringLiteral("stock:top")); }
    void cancelUIoP() override { record(QStringLiteral("stock:cancel")); }
    void openDrawer() override { record(QStringLiteral("stock:openDrawer")); }
    void closeDrawer() override { record(QStringLiteral("stock:closeDrawer")); }
    void deeplinkMeetBS() override { record(QStringLiteral("stock:meetbs")); }
    void deeplinkNearBS() override { record(QStringLiteral("stock:nearbs")); }
    void deeplinkSearch() override { record(QStringLiteral("stock:search")); }
};

// The constructor logs too, because the moment this controller is made is itself under test.
// Whatever is not overridden runs as in the real class; escapeReachesTheNotesList depends on that
// for the signals and the open pane id.
class FakeNote : public HomenoteController
{
public:
    explicit FakeNote(RouteScope &scope)
        : HomenoteController(scope)
    {
        record(QStringLiteral("note:made"));
    }
    void onResume() override { HomenoteController::onResume(); record(QStringLiteral("note:resume")); }
    void onPause() override { HomenoteController::onPause(); record(QStringLiteral("note:pause")); }
    void clickTabOpAllCheck() override { record(QStringLiteral("note:allCheck")); }
    void clickTabOpBack() override { record(QStringLiteral("note:opBack")); }
    void clickTabOpBatchDelete() override { record(QStringLiteral("note:batchDelete")); }
    void clickScrollToTop() override { record(QStringLiteral("note:top")); }
};

// The fakes are registered under their base types, so a lookup of HomestockController or
// HomenoteController yields the recording version. The factories hold scope by reference and may
// run only while it lives. Finding the shell does not by itself make the notes list, which waits
// for its first use.
QObject *bindTabs(RouteScope &scope)
{
    scope.lazyPut<TabsController>([&scope] { return new TabsController(scope); });
    scope.lazyPut<HomestockController>([&scope] { return new FakeStock(scope); });
    scope.lazyPut<HomenoteController>([&scope] { return new FakeNote(scope); });
    return scope.find<TabsController>();
}

// The list is static because the navigator is given its address, which has to stay valid across
// the tests. The two edit pages have no bind function: the tests look at route names and depth,
// not at an edit controller.
const QList<AppRoute> &testRoutes()
{
    static const QList<AppRoute> routes = {
        {QStringLiteral("/tabs"), QUrl(QStringLiteral("qrc:/tabs.qml")), RouteTransition::RightToLeft, &bindTabs},
        {QStringLiteral("/stockedit"), QUrl(QStringLiteral("qrc:/e.qml")), RouteTransition::RightToLeft, nullptr},
        {QStringLiteral("/noteedit"), QUrl(QStringLiteral("qrc:/n.qml")), RouteTransition::Zoom, nullptr},
    };
    return routes;
}

} // namespace

class TestTabsController : public QObject
{
    Q_OBJECT
private:
    QStringList m_log;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<AppNavigator> m_nav;
    TabsController *m_tabs = nullptr;
    // Fake time in microseconds, so adding 1'500'000 moves the clock by 1.5 s.
    qint64 m_now = 0;
    QStringList m_toasts;
    int m_leaves = 0;

    // Shows the shell as the sole page and swaps its clock, toast and leave actions for test
    // hooks. The hooks must be set before the first backPressed(). The clock hook reads m_now at
    // the time of the call, so a test moves time by changing that field.
    void open(const QVariant &argument = {})
    {
        m_nav->offAllNamed(QStringLiteral("/tabs"), argument);
        m_tabs = qobject_cast<TabsController *>(m_nav->currentController());
        QVERIFY(m_tabs);
        m_tabs->setClock([this] { return m_now; });
        m_tabs->setToast([this](const QString &t) { m_toasts << t; });
        m_tabs->setLeave([this] { ++m_leaves; });
    }

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        g_log = &m_log;
        m_toasts.clear();
        m_leaves = 0;
        m_now = 1'000'000'000;
        m_registry = std::make_unique<Registry>();
        m_nav = std::make_unique<AppNavigator>(*m_registry, &testRoutes());
    }
    void cleanup()
    {
        // The navigator was built on a reference to the registry, so it goes first. The log is
        // detached last because tearing down the pages may still reach the fakes.
        m_nav.reset();
        m_registry.reset();
        g_log = nullptr;
    }

    void switchingTabs()
    {
        open();
        // The shell shown resumes the stock list only; the notes list is made at the first tap on its tab.
        QCOMPARE(m_log, QStringList({"stock:resume"}));
        m_log.clear();
        m_tabs->clickTab(1);
        QCOMPARE(m_tabs->currentIndex(), 1);
        // Leaving the stock list closes its open swipe pane.
        QCOMPARE(m_log, QStringList({"stock:closeDrawer", "stock:cancel", "stock:pause", "note:made", "note:resume"}));
        m_log.clear();
        // A tap on the tab already shown neither pauses nor resumes anything; it asks that list to
        // scroll to its top.
        m_tabs->clickTab(1);
        QCOMPARE(m_log, QStringList({"stock:closeDrawer", "note:top"}));
        m_log.clear();
        // The first tap returns to the stock list without making the notes list again, and the
        // second is a repeated tap. No "stock:cancel" appears, as that belongs to leaving the
        // stock tab.
        m_tabs->clickTab(0);
        m_tabs->clickTab(0);
        QCOMPARE(m_log, QStringList({"stock:closeDrawer", "note:pause", "stock:resume", "stock:closeDrawer",
                                     "stock:top"}));
    }

    void pushingAPagePausesTheShownTab()
    {
        open();
        m_tabs->clickTab(1);
        m_log.clear();
        // The shown tab picks the page: index 1 opens "/noteedit" and index 0 "/stockedit". Only
        // the shown list is paused by the push and resumed by back().
        m_tabs->pushCreatePage();
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs", "/noteedit"}));
        QCOMPARE(m_nav->currentArgument(), QVariant());
        m_nav->back();
        QCOMPARE(m_log, QStringList({"stock:closeDrawer", "note:pause", "note:resume"}));

        m_tabs->clickTab(0);
        m_tabs->pushCreatePage();
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/stockedit"));
    }

    void multiSelectBar()
    {
        open();
        m_tabs->clickTab(1);
        m_tabs->setIsOpMode(true);
        m_log.clear();
        m_tabs->clickOpTab(0);
        QVERIFY(m_tabs->isOpMode());
        // While the multi-select mode is on, the same call deletes the picked rows instead of
        // opening a page, so the depth stays at 1 and the mode stays on until clickOpTab(1).
        m_tabs->pushCreatePage(); // the delete button
        QCOMPARE(m_nav->depth(), 1);
        m_tabs->clickOpTab(1);
        QVERIFY(!m_tabs->isOpMode());
        QCOMPARE(m_log, QStringList({"note:allCheck", "stock:closeDrawer", "note:batchDelete", "note:opBack"}));

        m_tabs->setIsOpMode(true);
        m_log.clear();
        // The second way out of the mode. The stock list gets its cancel even though the notes tab
        // is shown, and then the shown list is told to leave the mode.
        m_tabs->cancelUIoP();
        QVERIFY(!m_tabs->isOpMode());
        QCOMPARE(m_log, QStringList({"stock:cancel", "note:opBack"}));
    }

    // Escape on the shell reaches the list shown: on the notes tab its open swipe pane closes and its search
    // field lets the focus go; on the stock tab the notes list is not made for it.
    void escapeReachesTheNotesList()
    {
        open();
        m_tabs->cancelUIoP();
        // No "note:made" entry: cancelling on the stock tab did not create the notes list.
        QCOMPARE(m_log, QStringList({"stock:resume", "stock:cancel"}));
        m_tabs->clickTab(1);
        HomenoteController *notes = m_tabs->homenoteController();
        QVERIFY(notes);
        notes->paneOpened(7);
        // The spies start after paneOpened(7), so they count just what the cancel below emits.
        QSignalSpy panes(notes, &HomenoteController::closeSwipePanesRequested);
        QSignalSpy focus(notes, &HomenoteController::searchFocusCleared);
        m_tabs->cancelUIoP();
        QCOMPARE(panes.size(), 1);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(notes->openPaneId(), -1);
    }

    void deepLinkOperations_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QStringList>("calls");
        auto op = [](const char *v) { return QVariant(QVariantMap({{QStringLiteral("op"), QString::fromLatin1(v)}})); };
        QTest::newRow("saying") << op("saying") << QStringList({"stock:openDrawer"});
        QTest::newRow("meetbs") << op("meetbs") << QStringList({"stock:meetbs"});
        QTest::newRow("nearbs") << op("nearbs") << QStringList({"stock:nearbs"});
        QTest::newRow("search") << op("search") << QStringList({"stock:search"});
        QTest::newRow("other value") << op("x") << QStringList();
        QTest::newRow("other key") << QVariant(QVariantMap({{QStringLiteral("mode"), QStringLiteral("search")}}))
                                   << QStringList();
        QTest::newRow("absent") << QVariant() << QStringList();
    }

    void deepLinkOperations()
    {
        QFETCH(QVariant, argument);
        QFETCH(QStringList, calls);
        open(argument);
        // Drops the "stock:resume" entry logged by opening, leaving what onReady() causes.
        m_log.clear();
        m_tabs->onReady();
        m_tabs->onReady(); // once per shell
        QCOMPARE(m_log, calls);
    }

    void doubleBack()
    {
        open();
        QCOMPARE(m_tabs->backPressed(), TabsController::BackHint);
        QCOMPARE(m_toasts.size(), 1);
        // 1.5 s after the hint is still inside the window, so the second press leaves. That uses
        // up the pair: the next press, at the same clock time, is a hint again.
        m_now += 1'500'000;
        QCOMPARE(m_tabs->backPressed(), TabsController::BackLeave);
        QCOMPARE(m_leaves, 1);

        // A second press after 2.5 s only shows the hint again.
        QCOMPARE(m_tabs->backPressed(), TabsController::BackHint);
        m_now += 2'500'000;
        QCOMPARE(m_tabs->backPressed(), TabsController::BackHint);
        QCOMPARE(m_toasts.size(), 3);

        // In multi-select mode the press only leaves the mode, without a toast.
        m_tabs->setIsOpMode(true);
        m_log.clear();
        // The clock stands still from here on, yet the next press gives a hint and not a leave, so
        // a press spent on the mode also forgets the earlier hint.
        QCOMPARE(m_tabs->backPressed(), TabsController::BackUsed);
        QVERIFY(!m_tabs->isOpMode());
        QCOMPARE(m_toasts.size(), 3);
        QCOMPARE(m_log, QStringList({"stock:cancel", "stock:opBack"}));

        // A rebuild of the shell (tab switch) starts the rule over.
        QCOMPARE(m_tabs->backPressed(), TabsController::BackHint);
        m_tabs->clickTab(1);
        QCOMPARE(m_tabs->backPressed(), TabsController::BackHint);
        QCOMPARE(m_leaves, 1);
    }
};

QTEST_GUILESS_MAIN(TestTabsController)
#include "tst_tabs_controller.moc"

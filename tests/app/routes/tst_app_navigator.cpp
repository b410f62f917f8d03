// Named navigation over a route table of the test's own: registry lifetimes of a route's controllers,
// opening the current route again, visibility calls and the leave check before closing all pages.
#include "app/modules/base/base_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/route_scope.h"
#include "utils/registry.h"

#include <QPointer>
#include <QTest>

namespace {

// Recorders and helpers write here while a test runs. Null between tests, so a destructor that
// runs then logs nothing instead of writing to a list that may be gone.
QStringList *g_log = nullptr;

// A page controller that records what happens to it.
class Recorder : public BaseController
{
public:
    explicit Recorder(QString name)
        : name(std::move(name))
    {
        // The parameter has been moved from by now, so the object name has to be read from the
        // member.
        setObjectName(this->name);
    }
    ~Recorder() override
    {
        if (g_log)
            *g_log << name + QStringLiteral(":deleted");
    }
    void onResume() override
    {
        // The base class goes first, as it keeps the state behind isResumed(), which
        // visibilityFollowsTheTopPage() reads beside the log.
        BaseController::onResume();
        if (g_log)
            *g_log << name + QStringLiteral(":resume");
    }
    void onPause() override
    {
        BaseController::onPause();
        if (g_log)
            *g_log << name + QStringLiteral(":pause");
    }
    QString name;
};
// A type of its own for each page, because the registry finds its entries by type.
struct PageA : Recorder
{
    PageA()
        : Recorder(QStringLiteral("A"))
    {
    }
};
struct PageB : Recorder
{
    PageB()
        : Recorder(QStringLiteral("B"))
    {
    }
};
// A helper controller that the "/b" binding registers beside its page controller.
struct Helper
{
    ~Helper()
    {
        if (g_log)
            *g_log << QStringLiteral("helper:deleted");
    }
};

// The binding registers a factory and then asks for the object, which creates it. What it returns
// becomes the route's current controller; a route with a null binding has none.
QObject *bindA(RouteScope &scope)
{
    scope.lazyPut<PageA>([] { return new PageA; });
    return scope.find<PageA>();
}

// The helper is registered before the page, so that taking the entries back in reverse order
// deletes the page controller while its helper still exists.
QObject *bindB(RouteScope &scope)
{
    scope.lazyPut<Helper>([] { return new Helper; });
    scope.lazyPut<PageB>([] { return new PageB; });
    // Forces the helper into being. A lazy entry that nobody asks for would have no object to
    // delete and leave no trace in the log.
    scope.find<Helper>();
    return scope.find<PageB>();
}

const QList<AppRoute> &testRoutes()
{
    // Static because the navigators get a pointer to the list. The view addresses are passed on
    // but not loaded, so no such QML files are needed.
    static const QList<AppRoute> routes = {
        {QStringLiteral("/a"), QUrl(QStringLiteral("qrc:/a.qml")), RouteTransition::RightToLeft, &bindA},
        {QStringLiteral("/b"), QUrl(QStringLiteral("qrc:/b.qml")), RouteTransition::Zoom, &bindB},
        {QStringLiteral("/plain"), QUrl(QStringLiteral("qrc:/plain.qml")), RouteTransition::DownToUp, nullptr},
    };
    return routes;
}

} // namespace

class TestAppNavigator : public QObject
{
    Q_OBJECT
private:
    QStringList m_log;

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        g_log = &m_log;
    }
    void cleanup() { g_log = nullptr; }

    void appTableHasEveryRouteOnce()
    {
        const QStringList expected = {"/tabs", "/homestock", "/homenote", "/stockdetail", "/notedetail", "/splash",
                                      "/setting", "/about", "/simplesel", "/stockedit", "/stocknote", "/noteedit",
                                      "/use", "/datesource", "/famous", "/tradelist", "/messagelist",
                                      "/messagesetting"};
        QStringList names;
        for (const AppRoute &r : AppPages::routes()) {
            names << r.name;
            // Checks the form of the address alone: it is valid and ends in View.qml. The view
            // itself is not loaded.
            QVERIFY2(r.view.isValid() && r.view.toString().endsWith(QStringLiteral("View.qml")), qPrintable(r.name));
        }
        // Comparing whole lists also pins the order and catches a route entered twice.
        QCOMPARE(names, expected);
        QCOMPARE(AppPages::route(u"/stocknote")->transition, RouteTransition::DownToUp);
        QCOMPARE(AppPages::route(u"/noteedit")->transition, RouteTransition::Zoom);
        QCOMPARE(AppPages::route(u"/tabs")->transition, RouteTransition::RightToLeft);
        QVERIFY(!AppPages::route(u"/nosuchroute"));
    }

    void controllersLiveAsLongAsTheirRoute()
    {
        Registry registry;
        AppNavigator nav(registry, &testRoutes());
        // An unknown name is refused with false and opens nothing, so "/a" below becomes the first
        // route.
        QVERIFY(!nav.toNamed(QStringLiteral("/nosuchroute")));
        QVERIFY(nav.toNamed(QStringLiteral("/a")));
        QVERIFY(nav.toNamed(QStringLiteral("/b"), 7));
        QCOMPARE(nav.routeNames(), QStringList({"/a", "/b"}));
        QCOMPARE(nav.currentArgument(), QVariant(7));
        QVERIFY(registry.isRegistered<PageB>() && registry.isRegistered<Helper>());
        QCOMPARE(nav.currentController(), registry.find<PageB>());

        // Drops the entries from opening the pages, so that the comparison covers closing alone.
        m_log.clear();
        nav.back();
        QCOMPARE(nav.routeNames(), QStringList({"/a"}));
        QVERIFY(!registry.isRegistered<PageB>() && !registry.isRegistered<Helper>());
        // Deleted the last registered first, then the page below is shown again.
        QCOMPARE(m_log, QStringList({"B:deleted", "helper:deleted", "A:resume"}));

        nav.back(); // the first route stays
        QCOMPARE(nav.depth(), 1);

        QVERIFY(nav.toNamed(QStringLiteral("/b")));
        m_log.clear();
        QVERIFY(nav.offAllNamed(QStringLiteral("/a"), QStringLiteral("x")));
        QCOMPARE(nav.routeNames(), QStringList({"/a"}));
        QCOMPARE(nav.currentArgument(), QVariant(QStringLiteral("x")));
        QVERIFY(!registry.isRegistered<PageB>());
        // The old pages are deleted before the new "/a" is bound, so the new controller takes the
        // registry entry the old one held. Pages that are closed log no pause; that comes when a
        // page is covered by another.
        QCOMPARE(m_log, QStringList({"B:deleted", "helper:deleted", "A:deleted", "A:resume"}));
        QCOMPARE(registry.find<PageA>(), nav.currentController());
    }

    void currentRouteAgainNeedsAnotherArgument()
    {
        Registry registry;
        AppNavigator nav(registry, &testRoutes());
        QVERIFY(nav.toNamed(QStringLiteral("/a")));
        QVERIFY(nav.toNamed(QStringLiteral("/b"), QStringLiteral("sh600519")));
        // Same route and same argument: refused, and the depth stays at 2. A different argument
        // opens a further page of the route.
        QVERIFY(!nav.toNamed(QStringLiteral("/b"), QStringLiteral("sh600519")));
        QCOMPARE(nav.depth(), 2);
        QObject *first = nav.currentController();
        QVERIFY(nav.toNamed(QStringLiteral("/b"), QStringLiteral("sz000001")));
        QCOMPARE(nav.depth(), 3);
        QObject *second = nav.currentController();
        QVERIFY(second && second != first);
        // The first page of a route keeps the plain entry; the further one has its own.
        QCOMPARE(registry.find<PageB>(), first);
        // Turns null when the controller is deleted, which shows that closing the second page
        // removed its own controller and not the first one's.
        QPointer<QObject> watch = second;
        nav.back();
        QVERIFY(!watch);
        QCOMPARE(registry.find<PageB>(), first);
        QCOMPARE(nav.currentController(), first);
    }

    void visibilityFollowsTheTopPage()
    {
        Registry registry;
        AppNavigator nav(registry, &testRoutes());
        nav.toNamed(QStringLiteral("/a"));
        nav.toNamed(QStringLiteral("/b"));
        nav.toNamed(QStringLiteral("/plain")); // no controller
        nav.back();
        // Opening "/b" pauses A and resumes B, "/plain" pauses B and has no controller to resume,
        // and going back resumes B. A stays paused throughout, as it does not reach the top again.
        QCOMPARE(m_log, QStringList({"A:resume", "A:pause", "B:resume", "B:pause", "B:resume"}));
        auto *a = registry.find<PageA>();
        auto *b = registry.find<PageB>();
        QVERIFY(!a->isResumed());
        QVERIFY(b->isResumed());
    }

    void closedRouteWaitsForItsPage()
    {
        Registry registry;
        AppNavigator nav(registry, &testRoutes());
        int pushedId = 0;
        QString pushedTransition;
        // Plays the part of the view: it notes the id of each pushed route, which trackPage()
        // needs to tie a page object to that route.
        connect(&nav, &AppNavigator::pushRequested, this,
                [&](const QUrl &, const QString &, const QVariant &, int id, QObject *, const QString &t) {
                    pushedId = id;
                    pushedTransition = t;
                });
        nav.attachView();
        // An attached view alone is not enough; a route has to be open too.
        QVERIFY(!nav.isReady());
        nav.toNamed(QStringLiteral("/a"));
        QVERIFY(nav.isReady());
        nav.toNamed(QStringLiteral("/b"));
        QCOMPARE(pushedTransition, QStringLiteral("zoom"));
        auto *page = new QObject;
        // From here on the controller of "/b" lives until this object is destroyed, even if the
        // route is closed earlier.
        nav.trackPage(pushedId, page);
        QPointer<BaseController> b = registry.find<PageB>();
        nav.back();
        // Out of the registry at once, alive while its page is on screen (the closing transition).
        QVERIFY(!registry.isRegistered<PageB>());
        QVERIFY(b);
        // Stands for the end of the closing transition: destroying the page deletes the controller
        // at once, without a turn of the event loop.
        delete page;
        QVERIFY(!b);

        // Detaching the view closes the routes still open and takes their controllers out of the
        // registry.
        nav.detachView();
        QVERIFY(!nav.isReady());
        QCOMPARE(nav.depth(), 0);
        QVERIFY(!registry.isRegistered<PageA>());
    }
};

// Runs on a QCoreApplication, so no display is needed: the navigator works through signals and
// plain objects here.
QTEST_GUILESS_MAIN(TestAppNavigator)
#include "tst_app_navigator.moc"

/*
 * Checks the order, the waiting and the failure handling of start-up by running AppStartup against
 * steps that only record their names. All steps write to one shared log, which the tests compare
 * at chosen moments. The cache, settings and database steps return futures that stay pending until
 * a test finishes their promise, so the test decides when start-up may go on; with the ready flag
 * set they are done at once. The first-frame callback is kept and called by hand, after start-up
 * has handed it over. The refresh rule is checked separately, as a plain function of a state and a
 * fixed time.
 */
#include "app_startup.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Records every step; the three awaited steps answer with futures that the test finishes.
class FakeSteps : public StartupSteps
{
public:
    QStringList log;
    bool ready = false; // the awaited steps are done at once
    QPromise<void> cache, settings, database;
    // Empty until start-up calls afterFirstFrame; calling it before that throws
    // std::bad_function_call.
    std::function<void()> firstFrame;
    NameListState names;
    QDateTime clock = QDateTime(QDate(2024, 3, 10), QTime(12, 0));
    bool refreshFails = false;

    QFuture<void> answer(const QString &step, QPromise<void> &promise)
    {
        // Logged before the future is returned, so a step shows as begun while it is still
        // pending.
        log << step;
        if (ready)
            return QtFuture::makeReadyFuture();
        promise.start();
        return promise.future();
    }
    void requestPortraitOrientation() override { log << "portrait"; }
    QFuture<void> openCache() override { return answer("cache", cache); }
    QFuture<void> loadSettings() override { return answer("settings", settings); }
    QFuture<void> openDatabase() override { return answer("database", database); }
    void registerLofService() override { log << "lof"; }
    void startSayingsLoad() override { log << "sayings"; }
    void runRootView() override { log << "rootView"; }
    void attachLinkListener() override { log << "links"; }
    void afterFirstFrame(std::function<void()> callback) override
    {
        log << "firstFrameHook";
        firstFrame = std::move(callback);
    }
    NameListState nameListState() override
    {
        log << "nameListState";
        return names;
    }
    QFuture<void> refreshNameList() override
    {
        log << "refresh";
        // The failure travels inside the future and is not thrown here, and the log entry above it
        // proves that the refresh was tried.
        if (refreshFails)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("no network")));
        return QtFuture::makeReadyFuture();
    }
    QDateTime now() const override { return clock; }
};

void finish(QPromise<void> &p)
{
    p.finish();
}

} // namespace

class TestAppStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepsRunInOrderAndAwaitTheServices()
    {
        FakeSteps steps;
        AppStartup startup(steps);
        startup.start();
        // Cache and settings start together; nothing else before both are done.
        QCOMPARE(steps.log, (QStringList{"portrait", "cache", "settings"}));
        // Only one of the two is finished, and the wait lets queued continuations run; a log still
        // at 3 entries shows that the cache is awaited too.
        finish(steps.settings);
        QTest::qWait(20);
        QCOMPARE(steps.log.size(), 3);
        finish(steps.cache);
        QTRY_COMPARE(steps.log.size(), 4);
        QCOMPARE(steps.log.last(), QStringLiteral("database"));
        QTest::qWait(20);
        QVERIFY(!startup.rootViewStarted()); // the database is awaited
        finish(steps.database);
        QTRY_VERIFY(steps.log.contains("links"));
        QCOMPARE(steps.log, (QStringList{"portrait", "cache", "settings", "database", "lof", "sayings", "rootView",
                                         "firstFrameHook", "links"}));
        // The name list is looked at only after the first frame, and then after half a second.
        QTest::qWait(50);
        QVERIFY(!steps.log.contains("nameListState"));
        // The spy must exist before the callback runs, or an early signal would be missed.
        QSignalSpy checked(&startup, &AppStartup::nameListChecked);
        steps.firstFrame();
        QTest::qWait(200);
        QVERIFY(!steps.log.contains("nameListState"));
        QVERIFY(checked.wait(2000));
        // Nine entries, portrait to links, take indexes 0 to 8, so mid(9) holds just what came
        // after the first frame.
        QCOMPARE(steps.log.mid(9), (QStringList{"nameListState", "refresh"})); // the empty list is fetched
    }

    void readyServicesReachTheRootViewAtOnce()
    {
        FakeSteps steps;
        steps.ready = true;
        AppStartup startup(steps);
        startup.start();
        // With finished futures start() gets this far without the event loop, hence no retrying
        // check.
        QVERIFY(startup.rootViewStarted());
        QCOMPARE(steps.log.last(), QStringLiteral("firstFrameHook"));
        QVERIFY(!steps.log.contains("links")); // attached right after start-up returned
        QTRY_VERIFY(steps.log.contains("links"));
    }

    void failingStepDoesNotStopStartUp()
    {
        FakeSteps steps;
        AppStartup startup(steps);
        startup.start();
        // Set before finish(), because a finished promise ignores an exception.
        steps.settings.setException(std::make_exception_ptr(std::runtime_error("bad preferences file")));
        finish(steps.settings);
        finish(steps.cache);
        QTRY_VERIFY(steps.log.contains("database"));
        finish(steps.database);
        QTRY_VERIFY(startup.rootViewStarted());
    }

    void refreshFailureIsDropped()
    {
        FakeSteps steps;
        steps.ready = true;
        steps.refreshFails = true;
        AppStartup startup(steps);
        QSignalSpy checked(&startup, &AppStartup::nameListChecked);
        startup.start();
        // Safe to call only because the ready steps let start() store the callback before
        // returning.
        steps.firstFrame();
        QVERIFY(checked.wait(2000));
        QVERIFY(steps.log.contains("refresh"));
    }

    void refreshRule_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qint64>("ageSeconds"); // -1: no last refresh known
        QTest::addColumn<bool>("refresh");
        const qint64 day = 24 * 3600;
        QTest::newRow("empty map, never refreshed") << true << qint64(-1) << true;
        QTest::newRow("empty map, refreshed today") << true << qint64(60) << true;
        QTest::newRow("map without a last time") << false << qint64(-1) << false;
        QTest::newRow("6 days") << false << 6 * day << false;
        QTest::newRow("6 days 23 hours") << false << 6 * day + 23 * 3600 << false;
        // The limit is inclusive: 7 days are 604800 seconds and refresh, while 6 days 23 hours are
        // 601200 and do not.
        QTest::newRow("7 days") << false << 7 * day << true;
        QTest::newRow("30 days") << false << 30 * day << true;
        // An age of minus 8 days puts the last time 8 days after now; a rule using the absolute
        // distance would wrongly refresh.
        QTest::newRow("clock set back: last time ahead") << false << -8 * day << false;
    }
    void refreshRule()
    {
        QFETCH(bool, empty);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, refresh);
        const QDateTime now(QDate(2024, 3, 10), QTime(12, 0));
        NameListState state;
        state.empty = empty;
        // For -1 the time stays at its default, which stands for no known refresh.
        if (ageSeconds != -1)
            state.lastUpdate = now.addSecs(-ageSeconds);
        QCOMPARE(nameListNeedsRefresh(state, now), refresh);
    }
};

QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_app_startup.moc"

#include "utils/future_utils.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPromise>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcTest, "pelomar.test")

// A future finished by a plain thread (as the database worker does) once `go` is set.
struct OffThread
{
    QPromise<int> promise;
    std::atomic<bool> go{false};
    std::thread thread;

    explicit OffThread(int value, bool fail = false)
    {
        promise.start();
        thread = std::thread([this, value, fail] {
            while (!go.load())
                std::this_thread::yield();
            if (fail)
                promise.setException(std::make_exception_ptr(std::runtime_error("refused")));
            else
                promise.addResult(value);
            promise.finish();
        });
    }
    ~OffThread() { thread.join(); }
    QFuture<int> future() { return promise.future(); }
};
} // namespace

class TestFutureUtils : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheContextsThread()
    {
        QObject context;
        OffThread work(7);
        QThread *ran = nullptr;
        QFuture<int> doubled = FutureUtils::then(work.future(), &context, [&ran](int v) {
            ran = QThread::currentThread();
            return v * 2;
        });
        work.go = true;
        QTRY_VERIFY(doubled.isFinished());
        QCOMPARE(ran, QThread::currentThread());
        QCOMPARE(doubled.result(), 14);
    }

    // A page closed while its query runs: the continuation never runs and the chain ends canceled.
    void contextGoneFirst()
    {
        auto context = std::make_unique<QObject>();
        OffThread work(1);
        bool ran = false;
        QFuture<void> after = FutureUtils::then(work.future(), context.get(), [&ran](QFuture<int>) { ran = true; });
        context.reset();
        work.go = true;
        QTRY_VERIFY(after.isFinished());
        QTest::qWait(10);
        QVERIFY(!ran);
        QVERIFY(after.isCanceled());
    }

    // The worker posts nothing to the context itself: an event posted from the worker to an object being
    // destroyed on its own thread meanwhile is a use after free (seen as a crash when a controller went
    // away while its query finished). The context is only read on its own thread.
    void nothingIsPostedToTheContextFromTheWorker()
    {
        struct Context : QObject
        {
            std::atomic<int> calls{0};
            bool event(QEvent *e) override
            {
                if (e->type() == QEvent::MetaCall)
                    ++calls;
                return QObject::event(e);
            }
        } context;
        OffThread work(1);
        bool ran = false;
        FutureUtils::onDone(work.future(), &context, [&ran](const QFuture<int> &) { ran = true; });
        work.go = true;
        QTRY_VERIFY(ran);
        QCOMPARE(context.calls.load(), 0);
    }

    void failuresAndCancellation()
    {
        QObject context;
        {
            // The value form passes a failure on without running.
            OffThread work(0, true);
            bool ran = false;
            QFuture<int> next = FutureUtils::then(work.future(), &context, [&ran](int v) {
                ran = true;
                return v;
            });
            work.go = true;
            QTRY_VERIFY(next.isFinished());
            QVERIFY(!ran);
            QVERIFY(!FutureUtils::succeeded(next, lcTest(), "the test step"));
        }
        {
            // The future form sees the failure and can end the chain well.
            OffThread work(0, true);
            QFuture<bool> next = FutureUtils::then(work.future(), &context, [](QFuture<int> done) {
                return FutureUtils::succeeded(done, lcTest(), "the test step");
            });
            work.go = true;
            QTRY_VERIFY(next.isFinished());
            QCOMPARE(next.result(), false);
        }
        {
            // A thrown step fails the chain.
            OffThread work(3);
            QFuture<void> next = FutureUtils::then(work.future(), &context, [](int) { throw std::runtime_error("x"); });
            work.go = true;
            QTRY_VERIFY(next.isFinished());
            QVERIFY(!FutureUtils::succeeded(next, lcTest(), "the test step"));
        }
        {
            // A canceled future runs nothing and passes the cancellation on.
            QPromise<void> promise;
            promise.start();
            bool ran = false;
            QFuture<void> next = FutureUtils::then(promise.future(), &context, [&ran] { ran = true; });
            promise.future().cancel();
            promise.finish();
            QTRY_VERIFY(next.isFinished());
            QVERIFY(!ran);
            QVERIFY(next.isCanceled());
        }
    }

    // Already finished on the context's thread: runs at once, as QFuture::then does.
    void readyFutureRunsAtOnce()
    {
        QObject context;
        int seen = 0;
        FutureUtils::onDone(QtFuture::makeReadyFuture(5), &context, [&seen](const QFuture<int> &f) { seen = f.result(); });
        QCOMPARE(seen, 5);
    }
};

QTEST_GUILESS_MAIN(TestFutureUtils)
#include "tst_future_utils.moc"

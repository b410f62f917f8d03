#pragma once

#include <QFuture>
#include <QObject>

#include <functional>

class Registry;

// The writes the user asked for that are still under way. A save is often a chain of steps, each issued
// when the one before it is done; closing the database after what was issued would drop the steps not
// issued yet. Pages hand such chains here, and the shut-down path waits for them (within a bound) before
// it tears down the pages and closes the database.
class PendingWork : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    explicit PendingWork(QObject *parent = nullptr);

    // The instance of `registry`, made on first use.
    static PendingWork *of(Registry &registry);

    // Counts `future` as pending until it finishes, fails or is canceled. A failure or a cancellation (its
    // chain dropped) is reported by failed(); so is a bool future's false.
    template<class T>
    void track(const QFuture<T> &future)
    {
        add(QFuture<void>(future), {});
    }
    void track(const QFuture<bool> &future);

    bool isBusy() const { return m_count > 0; }
    int count() const { return m_count; }

    // Runs the event loop until nothing is pending or `timeoutMs` have passed; whether nothing is pending.
    bool waitIdle(int timeoutMs);

Q_SIGNALS:
    void busyChanged();
    // A piece of work ended without doing what it was for.
    void failed();
    // The last pending work finished.
    void idle();

private:
    // `succeeded`, when given, tells whether a future that ended without failure did what it was for.
    void add(QFuture<void> future, std::function<bool()> succeeded);
    void finishOne();

    int m_count = 0;
};

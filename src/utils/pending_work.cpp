/*
 * Counts the futures under way and signals when work starts, fails and has all ended. track() and
 * add() put a watcher on a future, whose end leads to finishOne(); waitIdle() waits for the idle
 * signal that this sends.
 */
#include "utils/pending_work.h"

#include "utils/registry.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

PendingWork::PendingWork(QObject *parent) : QObject(parent) {}

PendingWork *PendingWork::of(Registry &registry)
{
    return registry.findOrPut<PendingWork>([] { return new PendingWork; });
}

namespace {

// Whether a finished future ended without failure and was not canceled.
bool endedWell(const QFuture<void> &future)
{
    if (future.isCanceled())
        return false;
    try {
        // Rethrows the future's exception; the future has finished, so nothing blocks.
        QFuture<void>(future).waitForFinished();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

void PendingWork::track(const QFuture<bool> &future)
{
    // The count is asked first, as result() needs a result to return.
    add(QFuture<void>(future), [future] { return future.resultCount() > 0 && QFuture<bool>(future).result(); });
}

void PendingWork::add(QFuture<void> future, std::function<bool()> succeeded)
{
    if (future.isFinished())
        return;
    ++m_count;
    if (m_count == 1)
        Q_EMIT busyChanged();
    // A watcher reports the end however the future ends, also when it is canceled (its promise dropped).
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, succeeded = std::move(succeeded)] {
        watcher->deleteLater();
        // Failure is signalled before the count drops, so it comes ahead of idle().
        if (!endedWell(watcher->future()) || (succeeded && !succeeded()))
            Q_EMIT failed();
        finishOne();
    });
    // Set after connecting, so that the end cannot be missed.
    watcher->setFuture(future);
}

void PendingWork::finishOne()
{
    if (--m_count > 0)
        return;
    Q_EMIT busyChanged();
    Q_EMIT idle();
}

bool PendingWork::waitIdle(int timeoutMs)
{
    if (!isBusy() || timeoutMs <= 0)
        return !isBusy();
    QEventLoop loop;
    connect(this, &PendingWork::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked again, since the timeout ends the loop too.
    return !isBusy();
}

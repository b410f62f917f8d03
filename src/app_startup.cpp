#include "app_startup.h"
#include "utils/future_utils.h"

#include <QTimer>

#include <cstdio>
#include <exception>

bool nameListNeedsRefresh(const NameListState &state, const QDateTime &now)
{
    if (state.empty)
        return true;
    if (!state.lastUpdate || !state.lastUpdate->isValid())
        return false;
    const qint64 days = state.lastUpdate->secsTo(now) / (24 * 3600);
    return days > 6;
}

namespace {

// The failure of a finished future, or empty.
QString failureOf(const QFuture<void> &future)
{
    try {
        QFuture<void> f = future;
        f.waitForFinished();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}

} // namespace

AppStartup::AppStartup(StartupSteps &steps, QObject *parent)
    : QObject(parent)
    , m_steps(steps)
{
}

void AppStartup::whenDone(const QFuture<void> &future, const char *what, std::function<void()> next)
{
    auto finish = [what, next = std::move(next)](const QFuture<void> &f) {
        const QString failure = failureOf(f);
        if (!failure.isEmpty())
            std::fprintf(stderr, "pelomar: start-up: %s failed: %s\n", what, qPrintable(failure));
        next();
    };
    if (future.isFinished()) {
        finish(future);
        return;
    }
    QFuture<void> f = future;
    FutureUtils::then(f, this, [finish](QFuture<void> done) { finish(done); });
}

void AppStartup::start()
{
    m_steps.requestPortraitOrientation();
    m_pendingServices = 2;
    const QFuture<void> cache = m_steps.openCache();
    const QFuture<void> settings = m_steps.loadSettings();
    auto oneReady = [this] {
        if (--m_pendingServices == 0)
            servicesReady();
    };
    whenDone(cache, "the key-value cache", oneReady);
    whenDone(settings, "the settings", oneReady);
}

void AppStartup::servicesReady()
{
    whenDone(m_steps.openDatabase(), "the data source", [this] { databaseReady(); });
}

void AppStartup::databaseReady()
{
    m_steps.registerLofService();
    m_steps.startSayingsLoad();
    m_steps.runRootView();
    m_rootViewStarted = true;
    Q_EMIT rootViewRunning();
    // Right after the root view runs; a link handed over meanwhile waits in the platform's stream.
    QTimer::singleShot(0, this, [this] { m_steps.attachLinkListener(); });
    m_steps.afterFirstFrame([this] { QTimer::singleShot(nameListDelayMs, this, [this] { checkNameList(); }); });
}

void AppStartup::checkNameList()
{
    try {
        if (!nameListNeedsRefresh(m_steps.nameListState(), m_steps.now())) {
            Q_EMIT nameListChecked();
            return;
        }
        FutureUtils::then(m_steps.refreshNameList(), this, [this](QFuture<void> done) {
            failureOf(done); // dropped: no toast, no retry
            Q_EMIT nameListChecked();
        });
    } catch (...) {
        Q_EMIT nameListChecked();
    }
}

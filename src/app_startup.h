#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

// The cached A-share name list as start-up sees it.
struct NameListState
{
    bool empty = true;
    std::optional<QDateTime> lastUpdate;
};

// Whether start-up refreshes the name list: when it is empty, or when its last refresh lies more than
// 6 whole days (of 24 hours, truncated) back. A list without a known last refresh is left alone.
bool nameListNeedsRefresh(const NameListState &state, const QDateTime &now);

// What start-up does, one step each; main.cpp gives the real services, tests give fakes.
class StartupSteps
{
public:
    virtual ~StartupSteps() = default;

    virtual void requestPortraitOrientation() = 0;
    // Both started at once; the database waits for both.
    virtual QFuture<void> openCache() = 0;
    virtual QFuture<void> loadSettings() = 0;
    // Opens the data source and registers the manager once it is open.
    virtual QFuture<void> openDatabase() = 0;
    virtual void registerLofService() = 0;
    // Not awaited.
    virtual void startSayingsLoad() = 0;
    // The root view on its first route, "/tabs".
    virtual void runRootView() = 0;
    // Subscribes to the links that the operating system hands over.
    virtual void attachLinkListener() = 0;
    // Calls `callback` once after the root view's first frame.
    virtual void afterFirstFrame(std::function<void()> callback) = 0;
    virtual NameListState nameListState() = 0;
    virtual QFuture<void> refreshNameList() = 0;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

// Runs the steps in their order. A step that is already done when its turn comes is followed at once, so
// that with services that open synchronously everything up to the root view happens inside start().
// A failing step is reported on standard error and start-up goes on (the step's service then works with
// what it has); failures of the name-list refresh are dropped.
class AppStartup : public QObject
{
    Q_OBJECT

public:
    static constexpr int nameListDelayMs = 500;

    explicit AppStartup(StartupSteps &steps, QObject *parent = nullptr);

    void start();
    bool rootViewStarted() const { return m_rootViewStarted; }

Q_SIGNALS:
    void rootViewRunning();
    // The name-list check after the first frame has finished (refreshed or not, failed or not).
    void nameListChecked();

private:
    void whenDone(const QFuture<void> &future, const char *what, std::function<void()> next);
    void servicesReady();
    void databaseReady();
    void checkNameList();

    StartupSteps &m_steps;
    int m_pendingServices = 0;
    bool m_rootViewStarted = false;
};

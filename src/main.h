#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AppStartup;
class ExitSignals;
class QQmlApplicationEngine;
class QQuickWindow;
class StartupSteps;

struct AppStartOptions
{
    QString assetsPath;   // the engine's asset folder
    QStringList arguments; // entry-point arguments (ignored by the application)
};

// The application inside its engine (the app object): it owns the QML engine, runs start-up and holds the
// one shut-down path. The services of the run live in the application's registry; this object decides
// when they go.
//
// Shut-down runs once, while the application object still exists: from the engine's destroy call and when
// the event loop ends. When the last window closes, new work stops and the database and the key-value
// stores are closed and flushed at once; the rest follows with the engine. Every way out of the app ends
// here (AppExit asks the windows to close; SIGTERM, SIGINT and SIGHUP ask AppExit).
//
// Saves still under way (PendingWork) are finished first: a close of the root window waits for them,
// showing "baocunzhong", for at most kSaveWaitMs, and the window then closes by itself; the shut-down path
// waits for what is left of that time too.
class AppLifecycle : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSaveWaitMs = 15000;

    explicit AppLifecycle(AppStartOptions options, QObject *parent = nullptr);
    ~AppLifecycle() override; // shuts down

    QQmlApplicationEngine *qmlEngine() const { return m_qml.get(); }

    // Once per process, before the first QML engine: the controls' style and the way text is drawn.
    static void setViewDefaults();

    // Runs start-up: the cache and settings, the data source, then the root view on "/tabs". Returns the
    // root window, or nullptr when the root view could not be loaded. The services open synchronously on
    // this desktop, so the root view runs when this returns.
    QQuickWindow *start();
    QQuickWindow *rootWindow() const;

    // Stops accepting new work (start-up's timers, handed-over links, later starts), tears down the views
    // with the controllers of their routes, drains and closes the open database and waits for it, flushes
    // the key-value stores, then clears the registry, the last registered first. Later calls do nothing.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

    // A close of the app's window (its close button, the host's, every way out of the app) first asks the
    // open pages with a leave check: while one holds unsaved changes, its question shows and the close
    // waits (true). Once the user has answered and no page holds unsaved changes any more, the app closes
    // as asked; when the page stays (a dismissed question, a failed save), so does the app.
    bool askBeforeClosing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopNewWork();
    void closeStores();
    void lastWindowClosed();
    void rootWindowLoaded(QQuickWindow *window);
    // Whether a close of the root window waits for pending saves (it then closes by itself).
    bool holdClose();
    void releaseClose();
    // While a close waits for saves: no hand-overs from later starts, no handed-over links passed on.
    void holdLinks(bool hold);
    void waitForPendingWork();
    void storeWriteFailed(const QString &path);
    void afterLeaveAnswer();

    AppStartOptions m_options;
    std::unique_ptr<QQmlApplicationEngine> m_qml;
    std::unique_ptr<StartupSteps> m_steps;
    std::unique_ptr<AppStartup> m_startup;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<ExitSignals> m_signals;
    bool m_shutDown = false;
    bool m_storesClosed = false;
    bool m_closeHeld = false;
    bool m_closeReleased = false;
    bool m_saveFailed = false;
    bool m_exitBySignal = false;
    // A page's question about its unsaved changes shows for a close.
    bool m_leaveAsked = false;
    QList<QMetaObject::Connection> m_leaveConnections;
    quint64 m_holdGeneration = 0;
    QList<QMetaObject::Connection> m_holdConnections;
    int m_savingIndicator = 0;
    QElapsedTimer m_saveWait;
    bool m_writeFailureShown = false;
};

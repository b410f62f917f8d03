// Every way out of the app runs the one shut-down path while the application object still exists: writes
// queued without waiting are all in the file afterwards, and the registry is empty before any static goes.
// The real engine interface runs inside the real host window, as the program runs them.
#include "app/modules/noteedit/controllers/noteedit_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "host_window.h"
#include "linux/qt_window_platform.h"
#include "pelomar/engine.h"
#include "support/temp_home.h"
#include "utils/app_exit.h"
#include "utils/app_link_stream.h"
#include "utils/pending_work.h"
#include "utils/yd_hud.h"
#include "common/langs/langs.h"
#include "utils/future_utils.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace {

constexpr int kQueuedNotes = 150;

qint64 queuedNotesInFile(const QString &path)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM note_items WHERE title LIKE 'queued %'", -1, &st,
                               nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

qint64 notesTitled(const QString &path, const QString &title)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray text = title.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM note_items WHERE title = ?", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

// A tag-attaching list read followed by a note insert, again and again, none of them waited for.
void queueWrites()
{
    std::shared_ptr<AppDatabase> db = Registry::global().find<DatabaseManager>()->db();
    NoteItem first;
    first.id = 1;
    for (int i = 0; i < kQueuedNotes; ++i) {
        db->getNoteItemsWithTagsByNoteItems({first});
        db->addNote(NoteItemsCompanion::insert(QStringLiteral("queued %1").arg(i)));
    }
}

TabsController *tabShell()
{
    return qobject_cast<TabsController *>(AppNavigator::instance()->currentController());
}

// Runs `then` once the current route is `route` (routes opened by links arrive from the event loop).
void whenRoute(const QString &route, std::function<void()> then)
{
    if (AppNavigator::instance()->currentRoute() == route) {
        then();
        return;
    }
    QTimer::singleShot(20, QCoreApplication::instance(), [route, then] { whenRoute(route, then); });
}

} // namespace

class TestAppShutdown : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { YdCache::resetForTests(); }
    void cleanup() { YdCache::resetForTests(); }

    void queuedWritesSurviveEveryExit_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::newRow("closing the window") << QStringLiteral("close");
        QTest::newRow("the double-back rule") << QStringLiteral("doubleBack");
        QTest::newRow("leaving from a page a link opened") << QStringLiteral("link");
        QTest::newRow("the event loop asked to end") << QStringLiteral("quit");
    }

    void queuedWritesSurviveEveryExit()
    {
        QFETCH(QString, exit);
        TempHome home;
        QtWindowPlatform platform;
        EngineSettings settings;
        settings.assetsPath = PELOMAR_ASSETS_DIR;
        bool exited = false;
        {
            HostWindow host(platform, *pelomar_engine_api(), settings);
            QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
            host.setQuitWhenClosed(true);
            host.onRevealed = [&] {
                QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));
                if (exit == QLatin1String("close")) {
                    queueWrites();
                    host.window()->close();
                } else if (exit == QLatin1String("doubleBack")) {
                    queueWrites();
                    TabsController *tabs = tabShell();
                    QVERIFY(tabs);
                    QCOMPARE(tabs->backPressed(), TabsController::BackHint);
                    QCOMPARE(tabs->backPressed(), TabsController::BackLeave);
                } else if (exit == QLatin1String("link")) {
                    AppLinkStream::instance()->deliver(QStringLiteral("pelomar://open#/splash"));
                    whenRoute(QStringLiteral("/splash"), [] {
                        queueWrites();
                        AppExit::request(); // what the page's own way out does
                    });
                } else {
                    queueWrites();
                    QCoreApplication::quit();
                }
                exited = true;
            };
            // Never hangs: a run that does not end fails below.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
            guard.start(60000);
            QCOMPARE(platform.runLoop(), 0);
        }
        QVERIFY(exited);
        // Nothing is left for static destruction.
        QVERIFY(Registry::global().isEmpty());
        QCOMPARE(queuedNotesInFile(home.paths().documents() + QStringLiteral("/stock_database.sqlite")),
                 qint64(kQueuedNotes));
    }

    // A save is a chain: its last step is issued only when the one before is done. Whichever way the app
    // is left while such a chain runs, the chain finishes first (the window says "baocunzhong" meanwhile)
    // and its last step is in the file. The chain's continuations are bound to the tab shell's controller,
    // which goes with the views.
    void savesUnderWayFinishFirst_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::newRow("closing the window") << QStringLiteral("close");
        QTest::newRow("closing it twice") << QStringLiteral("closeTwice");
        QTest::newRow("the double-back rule") << QStringLiteral("doubleBack");
        QTest::newRow("the event loop asked to end") << QStringLiteral("quit");
#ifdef Q_OS_UNIX
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
        QTest::newRow("SIGINT") << QStringLiteral("SIGINT");
        QTest::newRow("SIGHUP") << QStringLiteral("SIGHUP");
#endif
    }

    void savesUnderWayFinishFirst()
    {
        QFETCH(QString, exit);
        TempHome home;
        QtWindowPlatform platform;
        EngineSettings settings;
        settings.assetsPath = PELOMAR_ASSETS_DIR;
        QString shownWhileSaving;
        {
            HostWindow host(platform, *pelomar_engine_api(), settings);
            QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
            host.setQuitWhenClosed(true);
            host.onRevealed = [&] {
                QObject *page = AppNavigator::instance()->currentController();
                QVERIFY(page);
                // The first step takes a while (another program holds the file), then the last is issued.
                auto chain = std::make_shared<QPromise<void>>();
                chain->start();
                PendingWork::of(Registry::global())->track(chain->future());
                QTimer::singleShot(600, page, [&shownWhileSaving, chain, page] {
                    shownWhileSaving = HudModel::current()->loadingVisible() ? HudModel::current()->loadingText() : QString();
                    std::shared_ptr<AppDatabase> db = Registry::global().find<DatabaseManager>()->db();
                    FutureUtils::onDone(db->addNote(NoteItemsCompanion::insert(QStringLiteral("last step"))), page,
                                        [chain](const QFuture<qint64> &) { chain->finish(); });
                });
                if (exit == QLatin1String("close")) {
                    host.window()->close();
                } else if (exit == QLatin1String("closeTwice")) {
                    host.window()->close();
                    QTimer::singleShot(100, [&host] { host.window()->close(); });
                } else if (exit == QLatin1String("doubleBack")) {
                    TabsController *tabs = tabShell();
                    QVERIFY(tabs);
                    QCOMPARE(tabs->backPressed(), TabsController::BackHint);
                    QCOMPARE(tabs->backPressed(), TabsController::BackLeave);
                } else if (exit == QLatin1String("quit")) {
                    QCoreApplication::quit();
                } else {
#ifdef Q_OS_UNIX
                    ::raise(exit == QLatin1String("SIGTERM") ? SIGTERM : exit == QLatin1String("SIGINT") ? SIGINT : SIGHUP);
#endif
                }
            };
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
            guard.start(60000);
            QCOMPARE(platform.runLoop(), 0);
        }
        QVERIFY(Registry::global().isEmpty());
        QCOMPARE(notesTitled(home.paths().documents() + QStringLiteral("/stock_database.sqlite"), QStringLiteral("last step")),
                 qint64(1));
        // The event loop that has ended shows nothing any more; a closing window says what it waits for.
        if (exit != QLatin1String("quit"))
            QCOMPARE(shownWhileSaving, Langs::text(u"baocunzhong"));
    }

    // The note editor's save works its text out on a worker before its write is issued. Left in the same
    // turn of the event loop as the save started (so while that step runs), whichever way, the app
    // finishes the save first and the note is in the file.
    void noteSaveWorkingOutItsTextFinishesFirst_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::newRow("closing the window") << QStringLiteral("close");
        QTest::newRow("the event loop asked to end") << QStringLiteral("quit");
#ifdef Q_OS_UNIX
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
#endif
    }

    void noteSaveWorkingOutItsTextFinishesFirst()
    {
        QFETCH(QString, exit);
        TempHome home;
        QtWindowPlatform platform;
        EngineSettings settings;
        settings.assetsPath = PELOMAR_ASSETS_DIR;
        const QString title = QStringLiteral("saved while closing");
        bool saving = false;
        {
            HostWindow host(platform, *pelomar_engine_api(), settings);
            QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
            host.setQuitWhenClosed(true);
            host.onRevealed = [&] {
                AppNavigator::instance()->toNamed(QStringLiteral("/noteedit"));
                auto *editor = qobject_cast<NoteeditController *>(AppNavigator::instance()->currentController());
                QVERIFY(editor);
                editor->setTitleText(title);
                const QFuture<bool> saved = editor->saveOnly();
                saving = editor->saving() && !saved.isFinished();
                if (exit == QLatin1String("close")) {
                    host.window()->close();
                } else if (exit == QLatin1String("quit")) {
                    QCoreApplication::quit();
                } else {
#ifdef Q_OS_UNIX
                    ::raise(SIGTERM);
#endif
                }
            };
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
            guard.start(60000);
            QCOMPARE(platform.runLoop(), 0);
        }
        QVERIFY(saving);
        QVERIFY(Registry::global().isEmpty());
        QCOMPARE(notesTitled(home.paths().documents() + QStringLiteral("/stock_database.sqlite"), title), qint64(1));
    }

    // Closing the window while the note editor holds typed text asks first and keeps the window until the
    // user answers: "bu baochun" closes without the text, "baochun" stores it and closes, a question
    // dismissed keeps the window and the page, and the next close asks again.
    void unsavedPageAsksBeforeClosing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("do not save") << QStringLiteral("dontSave") << qint64(0);
        QTest::newRow("save") << QStringLiteral("save") << qint64(1);
        QTest::newRow("dismissed, then do not save") << QStringLiteral("dismiss") << qint64(0);
    }
    void unsavedPageAsksBeforeClosing()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, stored);
        TempHome home;
        QtWindowPlatform platform;
        EngineSettings settings;
        settings.assetsPath = PELOMAR_ASSETS_DIR;
        const QString title = QStringLiteral("typed before closing");
        // What was seen while the question showed: the window, the page and the question.
        QStringList seen;
        const auto look = [&seen] {
            const QWindowList shown = QGuiApplication::topLevelWindows();
            const bool visible = std::any_of(shown.begin(), shown.end(), [](QWindow *w) { return w->isVisible(); });
            seen << QStringLiteral("%1 %2 %3").arg(visible ? "shown" : "gone", AppNavigator::instance()->currentRoute())
                        .arg(HudModel::current()->dialogCount());
        };
        {
            HostWindow host(platform, *pelomar_engine_api(), settings);
            QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
            host.setQuitWhenClosed(true);
            host.onRevealed = [&] {
                AppNavigator::instance()->toNamed(QStringLiteral("/noteedit"));
                auto *editor = qobject_cast<NoteeditController *>(AppNavigator::instance()->currentController());
                QVERIFY(editor);
                editor->setTitleText(title);
                host.window()->close();
                QTimer::singleShot(500, editor, [&, editor] {
                    look();
                    HudModel *hud = HudModel::current();
                    const int question = hud->dialogIds().value(0);
                    if (answer == QLatin1String("dontSave")) {
                        hud->pressButton(question, 0);
                    } else if (answer == QLatin1String("save")) {
                        hud->pressButton(question, 1);
                    } else {
                        hud->tapMask(question);
                        QTimer::singleShot(500, editor, [&] {
                            look();
                            host.window()->close();
                            QTimer::singleShot(500, QCoreApplication::instance(), [&] {
                                look();
                                HudModel *again = HudModel::current();
                                again->pressButton(again->dialogIds().value(0), 0);
                            });
                        });
                    }
                });
            };
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
            guard.start(60000);
            QCOMPARE(platform.runLoop(), 0);
        }
        QStringList expected{QStringLiteral("shown /noteedit 1")};
        if (answer == QLatin1String("dismiss"))
            expected << QStringLiteral("shown /noteedit 0") << QStringLiteral("shown /noteedit 1");
        QCOMPARE(seen, expected);
        QVERIFY(Registry::global().isEmpty());
        QCOMPARE(notesTitled(home.paths().documents() + QStringLiteral("/stock_database.sqlite"), title), stored);
    }

    // A save that fails while the close waits (the file held past the busy time) keeps the window open with
    // its page, says "fails", and a later close ends the app as usual.
    void failedSaveKeepsTheWindow()
    {
        TempHome home;
        QtWindowPlatform platform;
        EngineSettings settings;
        settings.assetsPath = PELOMAR_ASSETS_DIR;
        bool stayed = false;
        QString toast;
        {
            HostWindow host(platform, *pelomar_engine_api(), settings);
            QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
            host.setQuitWhenClosed(true);
            host.onRevealed = [&] {
                QObject *page = AppNavigator::instance()->currentController();
                auto save = std::make_shared<QPromise<bool>>();
                save->start();
                PendingWork::of(Registry::global())->track(save->future());
                QTimer::singleShot(300, page, [save] {
                    save->addResult(false);
                    save->finish();
                });
                QTimer::singleShot(900, page, [&] {
                    const QWindowList shown = QGuiApplication::topLevelWindows();
                    stayed = std::any_of(shown.begin(), shown.end(), [](QWindow *w) { return w->isVisible(); })
                             && !HudModel::current()->loadingVisible();
                    toast = HudModel::current()->toastVisible() ? HudModel::current()->toastText() : QString();
                    host.window()->close(); // nothing waits now
                });
                host.window()->close();
            };
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
            guard.start(60000);
            QCOMPARE(platform.runLoop(), 0);
        }
        QVERIFY(stayed);
        QCOMPARE(toast, Langs::text(u"fails"));
        QVERIFY(Registry::global().isEmpty());
    }
};

QTEST_MAIN(TestAppShutdown)
#include "tst_app_shutdown.moc"

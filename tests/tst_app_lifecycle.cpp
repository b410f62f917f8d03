// The application inside its engine: the root view comes only after the settings, the cache and the
// data source are ready; every route opens a page; shut-down empties the registry.
#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/modules/notedetail/controllers/notedetail_controller.h"
#include "app/modules/stockdetail/controllers/stockdetail_controller.h"
#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/startup/source_choice.h"
#include "common/database/app_database.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/styles/app_theme.h"
#include "main.h"
#include "support/file_access.h"
#include "support/temp_home.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace {

QStringList *g_warnings = nullptr;

template<class T>
std::optional<T> resultOf(const QFuture<T> &future)
{
    if (!waitForFuture(future))
        return std::nullopt;
    try {
        return QFuture<T>(future).result();
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// A data-source file of this app with one stock named `stock`.
bool makeSource(const QString &path, const QString &stock)
{
    AppDatabase db(path);
    const bool added = resultOf(db.addStock(StockItemsCompanion::insert(QStringLiteral("sh"), stock, QStringLiteral("sh600519"))))
                           .has_value();
    return waitForFuture(db.close()) && added;
}

QStringList stockNamesIn(DatabaseManager &manager)
{
    QStringList names;
    if (const auto rows = resultOf(manager.db()->getStockItemsOnHome(false, false, true))) {
        for (const auto &row : *rows)
            names << row.name;
    }
    return names;
}

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && g_warnings)
        *g_warnings << message;
}

} // namespace

class TestAppLifecycle : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<AppLifecycle> m_app;

private Q_SLOTS:
    void init()
    {
        YdCache::resetForTests();
        m_home = std::make_unique<TempHome>();
    }
    void cleanup()
    {
        m_app.reset();
        YdCache::resetForTests();
        m_home.reset();
    }

    // The first frame already shows the stored theme and language: the root view is made after them.
    void rootViewComesAfterTheServices()
    {
        KeyValueFile *prefs = SharedPreferences::getInstance();
        prefs->setValue(QString(GlobalService::themeCodeKey), QStringLiteral("light"));
        prefs->setValue(QString(GlobalService::languageCodeKey), QStringLiteral("en"));
        YdCache::resetForTests(); // as a new start

        AppTheme::instance()->setMode(AppTheme::Mode::Dark);
        Langs::setCurrent(AppLang::Zh);
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        bool settings = false;
        bool database = false;
        AppTheme::Mode mode = AppTheme::Mode::Dark;
        AppLang lang = AppLang::Zh;
        connect(m_app->qmlEngine(), &QQmlApplicationEngine::objectCreated, this, [&](QObject *root) {
            QVERIFY(root);
            settings = Registry::global().isRegistered<GlobalService>();
            database = Registry::global().isRegistered<DatabaseManager>();
            mode = AppTheme::instance()->mode();
            lang = Langs::current();
        });
        QQuickWindow *window = m_app->start();
        QVERIFY(window);
        QVERIFY(settings);
        QVERIFY(database);
        QCOMPARE(mode, AppTheme::Mode::Light);
        QCOMPARE(lang, AppLang::En);
        QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));

        m_app->shutDown();
        QVERIFY(Registry::global().isEmpty());
        m_app->shutDown(); // once only
        Langs::setCurrent(AppLang::Zh);
    }

    // A preferences store that cannot be read is said once, when the root view runs, and left where it is.
    void unreadableStoreIsToldAtStart()
    {
        const QString prefs = AppPaths::current().settings() + QStringLiteral("/preferences.cbor");
        QVERIFY(QDir().mkpath(prefs)); // a folder where the file should be
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("preferences.cbor cannot be read"));
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        QVERIFY(HudModel::current()->toastVisible());
        QCOMPARE(HudModel::current()->toastText(), Langs::text(u"errorcunchuwufaduqu"));
        QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));
        m_app->shutDown();
        QVERIFY(QFileInfo(prefs).isDir());
    }

    // Without the box that holds the chosen data source, no file is opened in its place: the question
    // names the unreadable box and offers the data-source files of the documents folder, and only the
    // one picked is opened. Closing the question brings it back.
    void unreadableBoxAsksForTheDataSource()
    {
        const QString documents = AppPaths::current().documents();
        const QString box = documents + QStringLiteral("/yd_cache.cbor");
        const QString chosen = documents + QStringLiteral("/pelomar_mine.db");
        {
            AppDatabase mine(chosen);
            QVERIFY(resultOf(mine.addStock(StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("贵州茅台"), QStringLiteral("sh600519")))));
            AppDatabase other(documents + QStringLiteral("/pelomar_other.db"));
            QVERIFY(resultOf(other.getUnreadMessageCount()));
            QVERIFY(waitForFuture(mine.close()));
            QVERIFY(waitForFuture(other.close()));
        }
        QFile junk(documents + QStringLiteral("/notes.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database at all");
        junk.close();
        QVERIFY(QDir().mkpath(box));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("yd_cache.cbor cannot be read"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the chosen data source is unknown"));
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());

        auto *manager = Registry::global().find<DatabaseManager>();
        QVERIFY(manager && manager->needsChoice());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, manager->db());
        QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/stock_database.sqlite")));
        QCOMPARE(AppNavigator::instance()->currentRoute(), QString());

        auto question = [] {
            HudModel *hud = HudModel::current();
            const QVariantMap properties = hud->data(hud->index(hud->rowCount() - 1), HudModel::PropertiesRole).toMap();
            return qobject_cast<SourceChoice *>(properties.value(QStringLiteral("choice")).value<QObject *>());
        };
        QCOMPARE(HudModel::current()->rowCount(), 1);
        SourceChoice *choice = question();
        QVERIFY(choice);
        QVERIFY2(choice->message().contains(QDir::toNativeSeparators(box)), qPrintable(choice->message()));
        QCOMPARE(choice->names(), (QStringList{QStringLiteral("pelomar_mine.db"), QStringLiteral("pelomar_other.db")}));

        // A tap beside it closes it: it comes back.
        HudModel::current()->tapMask(HudModel::current()->data(HudModel::current()->index(0), HudModel::DialogIdRole).toInt());
        QTRY_COMPARE(HudModel::current()->rowCount(), 1);
        QCOMPARE(question(), choice);

        choice->choose(0);
        QCOMPARE(manager->path(), chosen);
        QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));
        QTRY_COMPARE(HudModel::current()->rowCount(), 0);
        const auto rows = resultOf(manager->db()->getStockItemsOnHome(false, false, true));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        m_app->shutDown();
        QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/stock_database.sqlite")));
        QVERIFY(QFileInfo(box).isDir());
    }

    void refusedDataFileAsksForAnother_data()
    {
        // What the file start-up would open holds: "text", "empty", "foreign" (another program's SQLite
        // file), "cut" (this app's, cut to half), "locked" (this app's, another program holding it)
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("selected"); // "ab" selected, or nothing (the default file)
        QTest::addColumn<QStringList>("offered"); // empty: opened without a question
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("selectionAfter");
        QTest::addColumn<QString>("stockAfter");
        const QString fallback = QStringLiteral("stock_database.sqlite");
        QTest::newRow("selected: text") << "text" << true << QStringList{"cd", "gh", fallback} << 0 << "cd" << "丙";
        QTest::newRow("selected: empty") << "empty" << true << QStringList{"cd", "gh", fallback} << 2 << "" << "默认";
        QTest::newRow("selected: foreign") << "foreign" << true << QStringList{"cd", "gh", fallback} << 1 << "gh" << "";
        QTest::newRow("selected: cut short") << "cut" << true << QStringList{"cd", "gh", fallback} << 0 << "cd" << "丙";
        QTest::newRow("default: text") << "text" << false << QStringList{"ab", "cd", "gh"} << 1 << "cd" << "丙";
        // Opened as before: a first start that stopped early, a file busy for a while.
        QTest::newRow("default: empty") << "empty" << false << QStringList{} << -1 << "" << "";
        QTest::newRow("selected: locked") << "locked" << true << QStringList{} << -1 << "ab" << "";
    }
    // A file that is no database of this app is neither opened nor written at start-up: a question names it
    // and why, and offers the data sources that open (the first entry of each other name, a file not there
    // yet, the default file); the pick is opened and selected, and the next start opens it again.
    void refusedDataFileAsksForAnother()
    {
        QFETCH(QString, content);
        QFETCH(bool, selected);
        QFETCH(QStringList, offered);
        QFETCH(int, pick);
        QFETCH(QString, selectionAfter);
        QFETCH(QString, stockAfter);
        const QString documents = AppPaths::current().documents();
        QVERIFY(QDir().mkpath(documents));
        const QString fallback = documents + QStringLiteral("/stock_database.sqlite");
        const QString refused = selected ? documents + QStringLiteral("/pelomar_ab.db") : fallback;
        const QString cd = documents + QStringLiteral("/pelomar_cd.db");
        QVERIFY(makeSource(cd, QStringLiteral("丙")));
        QVERIFY(makeSource(documents + QStringLiteral("/pelomar_cd2.db"), QStringLiteral("丙二")));
        const QString foreign = documents + QStringLiteral("/pelomar_ef.db");
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(foreign).constData(), &raw), SQLITE_OK);
            QCOMPARE(sqlite3_exec(raw, "CREATE TABLE photos (a)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }
        if (selected)
            QVERIFY(makeSource(fallback, QStringLiteral("默认")));
        if (content == QLatin1String("text")) {
            QFile f(refused);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("my shopping list\n") > 0);
        } else if (content == QLatin1String("empty")) {
            QFile f(refused);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (content == QLatin1String("foreign")) {
            QVERIFY(QFile::copy(foreign, refused));
        } else {
            QVERIFY(makeSource(refused, QStringLiteral("乙")));
            QFile f(refused);
            if (content == QLatin1String("cut"))
                QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2));
        }
        // gh (and ab, when not selected): not there yet, a new data source at the first write; ef: no
        // database of this app; the second cd: not what a start would open for "cd".
        YdCache::preInit();
        DataSources::storeEntries({{QStringLiteral("ab"), documents + QStringLiteral("/pelomar_ab.db"), {}},
                                   {QStringLiteral("cd"), cd, {}},
                                   {QStringLiteral("ef"), foreign, {}},
                                   {QStringLiteral("cd"), documents + QStringLiteral("/pelomar_cd2.db"), {}},
                                   {QStringLiteral("gh"), documents + QStringLiteral("/pelomar_gh.db"), {}}});
        DataSources::storeSelectedName(selected ? QStringLiteral("ab") : QString());
        YdCache::flush();
        YdCache::resetForTests(); // as a new start
        const QByteArray before = digest(refused);
        std::optional<HeldLock> held;
        if (content == QLatin1String("locked"))
            QVERIFY(held.emplace(refused, false).isValid());

        if (!offered.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not opening .* at start-up"));
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        auto *manager = Registry::global().find<DatabaseManager>();
        QVERIFY(manager);
        if (offered.isEmpty()) {
            QVERIFY(!manager->needsChoice());
            QCOMPARE(manager->path(), refused);
            QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));
            QCOMPARE(DataSources::selectedName(), selectionAfter);
            held.reset();
            m_app->shutDown();
            return;
        }
        QVERIFY(manager->needsChoice());
        QCOMPARE(manager->refusedPath(), refused);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, manager->db());
        QCOMPARE(AppNavigator::instance()->currentRoute(), QString());
        HudModel *hud = HudModel::current();
        QCOMPARE(hud->rowCount(), 1);
        const QVariantMap properties = hud->data(hud->index(0), HudModel::PropertiesRole).toMap();
        auto *choice = qobject_cast<SourceChoice *>(properties.value(QStringLiteral("choice")).value<QObject *>());
        QVERIFY(choice);
        QVERIFY2(choice->message().contains(QDir::toNativeSeparators(refused)), qPrintable(choice->message()));
        QVERIFY2(choice->message().contains(Langs::text(u"wenjianbushibenyingyongshujuku")), qPrintable(choice->message()));
        QCOMPARE(choice->names(), offered);
        QCOMPARE(digest(refused), before);

        const QString chosen = choice->files().value(pick);
        choice->choose(pick);
        QCOMPARE(manager->path(), chosen);
        QCOMPARE(AppNavigator::instance()->currentRoute(), QStringLiteral("/tabs"));
        QTRY_COMPARE(hud->rowCount(), 0);
        QCOMPARE(DataSources::selectedName(), selectionAfter);
        QCOMPARE(stockNamesIn(*manager), stockAfter.isEmpty() ? QStringList() : QStringList{stockAfter});
        m_app->shutDown();
        m_app.reset();
        QCOMPARE(digest(refused), before);
        QVERIFY(!QFileInfo::exists(refused + QStringLiteral("-journal")));

        // The next start opens the pick without asking.
        YdCache::resetForTests();
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        manager = Registry::global().find<DatabaseManager>();
        QVERIFY(manager && !manager->needsChoice());
        QCOMPARE(manager->path(), chosen);
        m_app->shutDown();
        QCOMPARE(digest(refused), before);
    }

    // The refused file is the default one and no other data source is listed: the question names the file
    // and says what to do with it (not that there is no file), and the file stays as it is.
    void refusedDefaultFileWithNothingElse()
    {
        const QString documents = AppPaths::current().documents();
        QVERIFY(QDir().mkpath(documents));
        const QString fallback = documents + QStringLiteral("/stock_database.sqlite");
        {
            QFile f(fallback);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("my shopping list\n") > 0);
        }
        const QByteArray before = digest(fallback);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not opening .* at start-up"));
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        auto *manager = Registry::global().find<DatabaseManager>();
        QVERIFY(manager && manager->needsChoice());
        HudModel *hud = HudModel::current();
        QCOMPARE(hud->rowCount(), 1);
        const QVariantMap properties = hud->data(hud->index(0), HudModel::PropertiesRole).toMap();
        auto *choice = qobject_cast<SourceChoice *>(properties.value(QStringLiteral("choice")).value<QObject *>());
        QVERIFY(choice);
        QVERIFY2(choice->message().contains(QDir::toNativeSeparators(fallback)), qPrintable(choice->message()));
        QVERIFY(choice->names().isEmpty());
        QCOMPARE(choice->emptyText(), Langs::text(u"meiyouqitashujuyuan"));
        m_app->shutDown();
        m_app.reset();
        QCOMPARE(digest(fallback), before);
    }

    // A store that cannot be written (its folder gone, a full disk): one toast in a run, the values kept in
    // memory, and the next change writes them all.
    void failedStoreWriteIsToldOnceAndRetried()
    {
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        auto *settings = Registry::global().find<GlobalService>();
        QVERIFY(settings);
        const QString folder = AppPaths::current().settings();
        const QString prefs = folder + QStringLiteral("/preferences.cbor");
        YdCache::flush();
        // A file where the folder should be: no write can go there.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QFile blocker(folder);
        QVERIFY2(blocker.open(QIODevice::WriteOnly), qPrintable(folder + QStringLiteral(": ") + blocker.errorString()));
        blocker.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot (create the folder of|write) .*preferences.cbor"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("a store could not be written"));
        settings->changeMsgRedDotEnabled(false);
        QTRY_VERIFY(HudModel::current()->toastVisible());
        QCOMPARE(HudModel::current()->toastText(), Langs::text(u"fails"));
        HudModel::current()->showToast(QStringLiteral("another"), 60);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot (create the folder of|write) .*preferences.cbor"));
        settings->changeMsgHoldFilterEnabled(false);
        YdCache::flush();
        QTest::qWait(50);
        QCOMPARE(HudModel::current()->toastText(), QStringLiteral("another")); // no second toast in a run
        QCOMPARE(settings->msgRedDotEnabled(), false);

        QVERIFY(QFile::remove(folder));
        settings->changeLofEnabled(true);
        YdCache::flush();
        QFile file(prefs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QCborMap stored = QCborValue::fromCbor(file.readAll()).toMap();
        QCOMPARE(stored.value(QString(GlobalService::msgRedDotEnabledKey)).toBool(true), false);
        QCOMPARE(stored.value(QString(GlobalService::msgHoldFilterEnabledKey)).toBool(true), false);
        QCOMPARE(stored.value(QString(GlobalService::lofEnabledKey)).toBool(false), true);
        m_app->shutDown();
    }

    // The notes list's controller is made at the first tap on its tab, also in a tab shell opened anew.
    void notesControllerAtTheFirstTap()
    {
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QVERIFY(m_app->start());
        AppNavigator *nav = AppNavigator::instance();
        for (int shell = 0; shell < 2; ++shell) {
            auto *tabs = qobject_cast<TabsController *>(nav->currentController());
            QVERIFY(tabs);
            QTest::qWait(50); // the shell's ready hook and first frame
            QVERIFY(Registry::global().isMade<HomestockController>());
            QVERIFY(Registry::global().isRegistered<HomenoteController>());
            QVERIFY(!Registry::global().isMade<HomenoteController>());
            tabs->clickTab(1);
            QVERIFY(Registry::global().isMade<HomenoteController>());
            nav->offAllNamed(QStringLiteral("/tabs"), QVariantMap{{QStringLiteral("op"), QStringLiteral("x")}});
        }
    }

    // Each of the 18 routes opens a page of its own in the routes host, without a warning.
    void everyRouteOpensAPage()
    {
        m_app = std::make_unique<AppLifecycle>(AppStartOptions{});
        QQuickWindow *window = m_app->start();
        QVERIFY(window);
        auto *host = window->findChild<QQuickItem *>(QStringLiteral("routesHost"));
        QVERIFY(host);
        QCOMPARE(AppPages::routes().size(), 18);

        QStringList warnings;
        g_warnings = &warnings;
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        AppNavigator *nav = AppNavigator::instance();
        QStringList failed;
        for (const AppRoute &route : AppPages::routes()) {
            nav->offAllNamed(route.name);
            auto *page = host->property("currentItem").value<QQuickItem *>();
            if (!page || page->property("route").toString() != route.name)
                failed << route.name;
        }
        qInstallMessageHandler(previous);
        g_warnings = nullptr;
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u' ')));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));

        // The placeholder stock detail page is bound to a controller of its own and says so.
        nav->offAllNamed(QStringLiteral("/stockdetail"));
        auto *detail = host->property("currentItem").value<QQuickItem *>();
        QVERIFY(detail);
        QVERIFY(qobject_cast<StockdetailController *>(detail->property("controller").value<QObject *>()));
        auto *text = detail->findChild<QObject *>(QStringLiteral("stockdetailText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("StockdetailView is working"));

        // So is the note detail page.
        nav->offAllNamed(QStringLiteral("/notedetail"));
        auto *noteDetail = host->property("currentItem").value<QQuickItem *>();
        QVERIFY(noteDetail);
        QVERIFY(qobject_cast<NotedetailController *>(noteDetail->property("controller").value<QObject *>()));
        auto *noteText = noteDetail->findChild<QObject *>(QStringLiteral("notedetailText"));
        QVERIFY(noteText);
        QCOMPARE(noteText->property("text").toString(), QStringLiteral("NotedetailView is working"));
    }
};

QTEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"

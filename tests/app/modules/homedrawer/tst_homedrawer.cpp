// The drawer's controller: the data-source row (the first creation with its dialog, and what a restart
// then opens) and saving the support picture.
#include "app/modules/datesource/controllers/name_input_request.h"
#include "app/modules/homedrawer/controllers/homedrawer_vc.h"
#include "common/database/app_database.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/event_bus.h"
#include "common/langs/langs.h"
#include "utils/save_file_dialog.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"
#include "support/wait_for_future.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

// Drives HomedrawerVC with a real database manager, cache and HUD inside a temporary home, so
// dialogs, toasts and files can be checked directly. The data-source test answers the name dialog
// through the request object taken from the HUD, then tears down and rebuilds the manager and
// cache over the same home to act as a restart. The picture test replaces the file picker with a
// function that answers at once. Cache, item extras, event bus, language and current HUD are
// shared by the whole process, so cleanup() resets them after each run.
class TestHomedrawer : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    // Held by pointer so that firstCreation() can swap in a second manager in the middle of the
    // test.
    std::unique_ptr<DatabaseManager> m_manager;
    std::unique_ptr<HudModel> m_hud;

    QString docs() const { return AppPaths::current().documents(); }
    // The newest dialog is the last row of the model, and its request travels in the properties
    // map as a QObject pointer. The result is null when no dialog is open or when the entry is not
    // a NameInputRequest.
    NameInputRequest *topRequest() const
    {
        if (m_hud->dialogCount() == 0)
            return nullptr;
        const QVariantMap p = m_hud->data(m_hud->index(m_hud->dialogCount() - 1), HudModel::PropertiesRole).toMap();
        return qobject_cast<NameInputRequest *>(p.value(QStringLiteral("request")).value<QObject *>());
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        // The documents folder has to exist before data source files can be created in it.
        QVERIFY(QDir().mkpath(docs()));
        YdCache::preInit();
        m_manager = std::make_unique<DatabaseManager>();
        m_manager->init();
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        Langs::setCurrent(AppLang::En);
    }
    void cleanup()
    {
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        // The databases are closed before the manager goes, and the home is removed only after
        // that.
        m_manager->closeForShutDown();
        m_manager.reset();
        eventBus().clear();
        YdCache::resetForTests();
        ItemExtras::clear();
        m_home.reset();
        Langs::setCurrent(AppLang::Zh);
    }

    // With none selected the row asks for a first name; the new data source is selected and open at once,
    // so what is written next is there after a restart.
    void firstCreation()
    {
        // Looks up db() on every call, so the same helper writes to whichever database is open at
        // that moment: the initial one first, the new data source later.
        const auto add = [this](const QString &code) {
            QFuture<qint64> f = m_manager->db()->addStock(
                StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("N"), code));
            QVERIFY(waitForFuture(f));
        };
        // Written before any data source exists; the row count at the end shows that it was
        // carried over into the new one.
        add(QStringLiteral("600000"));
        HomedrawerVC vc(m_manager.get(), nullptr);
        vc.clickShujuyuan();
        NameInputRequest *request = topRequest();
        QVERIFY(request);
        QCOMPARE(request->title(), Langs::text(u"shoucichuangjianshujuyuan"));
        QCOMPARE(request->maxLength(), 10);
        // An empty name is refused with a toast, and the request stays usable: the same object is
        // confirmed again below.
        QVERIFY(!request->confirm(QString()));
        QCOMPARE(m_hud->toastText(), Langs::text(u"qingshuru"));
        QVERIFY(request->confirm(QStringLiteral("ab")));
        // The file may become ready only after confirm() has returned, so the test keeps the event
        // loop running for up to five seconds.
        QVERIFY(QTest::qWaitFor([&] { return !vc.firstFile().isEmpty(); }, 5000));
        const QString path = QDir(docs()).filePath(QStringLiteral("pelomar_ab.db"));
        QCOMPARE(vc.firstFile(), path);
        QCOMPARE(DataSources::selectedName(), QStringLiteral("ab"));
        QVERIFY(m_manager->isOpenFile(path));
        add(QStringLiteral("600001"));

        // Acts as a restart: the databases are closed and the state held in memory is dropped,
        // while the files in the home stay. The explicit close matters because the assignment
        // below constructs the new manager before it destroys the old one.
        m_manager->closeForShutDown();
        YdCache::resetForTests();
        ItemExtras::clear();
        YdCache::preInit();
        m_manager = std::make_unique<DatabaseManager>();
        m_manager->init();
        // Nothing here names the file, so init() has to find the selected data source by itself.
        QVERIFY(m_manager->isOpenFile(path));
        QFuture<QList<StockItem>> rows = m_manager->db()->select(m_manager->db()->stockItems);
        QVERIFY(waitForFuture(rows));
        // Two rows: 600000 from before the creation and 600001 from after it.
        QCOMPARE(rows.result().size(), 2);

        // Selected now: the row opens the page and asks nothing.
        HomedrawerVC again(m_manager.get(), nullptr);
        // The HUD was not rebuilt with the rest, so the test compares with the current count
        // instead of zero.
        const int before = m_hud->dialogCount();
        again.clickShujuyuan();
        QCOMPARE(m_hud->dialogCount(), before);
    }

    void saveSupportPicture_data()
    {
        QTest::addColumn<QString>("target"); // "" cancels; a folder cannot be written
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("saved") << "zst.jpg" << "success";
        QTest::newRow("canceled") << "" << "";
        QTest::newRow("cannot write") << "folder" << "fails";
    }
    void saveSupportPicture()
    {
        QFETCH(QString, target);
        QFETCH(QString, toastKey);
        QString path;
        if (!target.isEmpty()) {
            path = m_home->file(target);
            if (target == QLatin1String("folder"))
                QVERIFY(QDir().mkpath(path));
        }
        QStringList asked;
        SaveFileDialog::instance()->setPicker(
            [&asked, path](const QString &title, const QString &fileName, std::function<void(const QString &)> done) {
                asked << title << fileName;
                done(path);
            });
        HomedrawerVC vc(m_manager.get(), nullptr);
        vc.saveZstImage();
        // Comparing the whole list also proves that the picker was opened exactly once; a second
        // call would add two more entries.
        QCOMPARE(asked, (QStringList{Langs::text(u"baochun"), QStringLiteral("zst.jpg")}));
        QCOMPARE(m_hud->toastVisible() ? m_hud->toastText() : QString(), toastKey.isEmpty() ? QString() : Langs::text(toastKey));
        if (toastKey == QLatin1String("success")) {
            QFile asset(QStringLiteral(":/assets/images/zst.jpg"));
            QVERIFY(asset.open(QIODevice::ReadOnly));
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            // The saved file must match the embedded resource byte for byte, so the picture has to
            // be copied and not encoded again.
            QCOMPARE(saved.readAll(), asset.readAll());
        }
    }
};

QTEST_MAIN(TestHomedrawer)
#include "tst_homedrawer.moc"

// The data-source page's controller on real files in a temporary home: opening, selecting, deleting with
// its question, renaming, taking files in (picked or handed over) with the same-name question, exporting.
#include "app/modules/datesource/controllers/datesource_controller.h"
#include "app/modules/datesource/controllers/name_input_request.h"
#include "common/database/app_database.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/event_bus.h"
#include "common/langs/langs.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/file_access.h"
#include "support/temp_home.h"
#include "support/wait_for_future.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

template<class T>
T resultOf(const QFuture<T> &future)
{
    if (!waitForFuture(future, 10000))
        qFatal("a call did not finish");
    return future.result();
}

void finish(const QFuture<void> &future)
{
    if (!waitForFuture(future, 10000))
        qFatal("a call did not finish");
}

QStringList codesIn(AppDatabase &db)
{
    QStringList codes;
    for (const StockItem &s : resultOf(db.select(db.stockItems)))
        codes.append(s.code);
    codes.sort();
    return codes;
}

QString makeSource(const QString &path, const QString &code)
{
    AppDatabase db(path);
    resultOf(db.addStock(StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("N"), code)));
    finish(db.close());
    return path;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database file that lost its second half (a copy that stopped, a full disk).
void cutToHalf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 8192 || !f.resize(f.size() / 2))
        qFatal("cannot cut %s", qPrintable(path));
}

QStringList names()
{
    QStringList n;
    for (const DataSourceEntry &e : DataSources::entries())
        n.append(e.name);
    return n;
}

} // namespace

class TestDatesourceController : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DatabaseManager> m_manager;
    std::unique_ptr<HudModel> m_hud;
    int m_changed = 0;

    QString docs() const { return AppPaths::current().documents(); }
    QString doc(const QString &name) const { return QDir(docs()).filePath(name); }

    std::unique_ptr<DatesourceController> page(const QVariant &argument = {})
    {
        auto c = std::make_unique<DatesourceController>(m_manager.get(), argument);
        c->setReveal([](const QString &) {});
        new QAbstractItemModelTester(c->entries(), QAbstractItemModelTester::FailureReportingMode::QtTest, c.get());
        return c;
    }
    QString toast() const { return m_hud->toastVisible() ? m_hud->toastText() : QString(); }
    int topDialog() const { return m_hud->dialogIds().isEmpty() ? 0 : m_hud->dialogIds().constLast(); }
    QString dialogTitle(int id) const
    {
        const int row = int(m_hud->dialogIds().indexOf(id));
        return m_hud->data(m_hud->index(row), HudModel::TitleRole).toString();
    }
    NameInputRequest *nameRequest(int id) const
    {
        const int row = int(m_hud->dialogIds().indexOf(id));
        const QVariantMap p = m_hud->data(m_hud->index(row), HudModel::PropertiesRole).toMap();
        return qobject_cast<NameInputRequest *>(p.value(QStringLiteral("request")).value<QObject *>());
    }
    // A selected data source "ab" that is open, with one stock.
    QString selectedAb()
    {
        resultOf(m_manager->db()->addStock(StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("N"), QStringLiteral("ab"))));
        DataSources sources(m_manager.get());
        return resultOf(sources.createFirst(QStringLiteral("ab")));
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(QDir().mkpath(docs()));
        QVERIFY(QDir().mkpath(AppPaths::current().downloads()));
        YdCache::preInit();
        m_manager = std::make_unique<DatabaseManager>();
        m_manager->init();
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        Langs::setCurrent(AppLang::En);
        m_changed = 0;
        eventBus().on(EventNames::eventBusDbChanged, nullptr, [this](const QString &) { ++m_changed; });
    }
    void cleanup()
    {
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        m_manager->closeForShutDown();
        m_manager.reset();
        eventBus().clear();
        YdCache::resetForTests();
        ItemExtras::clear();
        m_home.reset();
        Langs::setCurrent(AppLang::Zh);
    }

    void openingPage()
    {
        const QString ab = selectedAb();
        m_changed = 0;
        auto c = page();
        c->onReady();
        QCOMPARE(c->selectedName(), QStringLiteral("ab"));
        QCOMPARE(c->nameField(), QStringLiteral("ab"));
        QCOMPARE(c->importMode(), QStringLiteral("doInputSel"));
        QCOMPARE(c->entries()->rowCount(), 1);
        QCOMPARE(c->entries()->index(0).data(DatesourceListModel::SelectedRole).toBool(), true);
        // The open file is the selected one: the snapshot writes nothing.
        QCOMPARE(resultOf(c->currentLocalBackup()), QString());
        QCOMPARE(m_changed, 0);
    }

    void selecting()
    {
        const QString ab = selectedAb();
        const QString cd = makeSource(doc(QStringLiteral("pelomar_cd.db")), QStringLiteral("cd"));
        QList<DataSourceEntry> list = DataSources::entries();
        list.prepend({QStringLiteral("cd"), cd, {}});
        DataSources::storeEntries(list);
        auto c = page();
        c->onReady();
        m_changed = 0;
        c->clickSelectedDateSource(QStringLiteral("ab"));
        QCOMPARE(m_changed, 0);
        c->clickSelectedDateSource(QStringLiteral("cd"));
        QVERIFY(QTest::qWaitFor([&] { return m_changed == 1; }, 5000));
        QVERIFY(m_manager->isOpenFile(cd));
        QCOMPARE(DataSources::selectedName(), QStringLiteral("cd"));
        QCOMPARE(c->nameField(), QStringLiteral("cd"));
        QVERIFY(QTest::qWaitFor([&] { return toast() == QStringLiteral("Switching data sourcescdsuccess"); }, 5000));
        QCOMPARE(codesIn(*m_manager->db()), QStringList{"cd"});
        QVERIFY(QFileInfo::exists(ab));
    }

    // Selecting an entry whose file is no database of this app (text, empty, cut short) is refused with a
    // message: the open data source, the selection and the file stay as they were. A database switches.
    void selectingRefusesNonDatabase_data()
    {
        // "db": a database of this app, "cut": one cut to half; "noread": one that cannot be read (its mode),
        // "locked": one another program holds locked
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("switches");
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("text file") << QByteArray("notes, not a database\n") << false << "shujuyuanbushishujuku";
        QTest::newRow("zero bytes") << QByteArray() << false << "shujuyuanbushishujuku";
        QTest::newRow("cut short") << QByteArray("cut") << false << "shujuyuanbushishujuku";
        QTest::newRow("no read permission") << QByteArray("noread") << false << "wenjianwufadakai";
        QTest::newRow("locked by another program") << QByteArray("locked") << false << "wenjianzhengbeizhanyong";
        QTest::newRow("a database") << QByteArray("db") << true << "";
    }
    void selectingRefusesNonDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, switches);
        QFETCH(QString, toastKey);
        const QString ab = selectedAb();
        const QString cd = doc(QStringLiteral("pelomar_cd.db"));
        const bool database = content == "db" || content == "cut" || content == "noread" || content == "locked";
        if (database)
            makeSource(cd, QStringLiteral("cd"));
        if (content == "cut")
            cutToHalf(cd);
        else if (!database)
            writeFile(cd, content);
        const QByteArray before = bytesOf(cd);
        std::optional<NoReadAccess> noRead;
        std::optional<HeldLock> held;
        if (content == "noread")
            QVERIFY(noRead.emplace(cd).isValid());
        if (content == "locked")
            QVERIFY(held.emplace(cd, false).isValid());
        QList<DataSourceEntry> list = DataSources::entries();
        list.append({QStringLiteral("cd"), cd, {}});
        DataSources::storeEntries(list);
        auto c = page();
        c->onReady();
        m_changed = 0;
        c->clickSelectedDateSource(QStringLiteral("cd"));
        if (switches) {
            QVERIFY(QTest::qWaitFor([&] { return m_changed == 1 && !c->busy(); }, 5000));
            QVERIFY(m_manager->isOpenFile(cd));
            QCOMPARE(codesIn(*m_manager->db()), QStringList{"cd"});
            return;
        }
        QCOMPARE(toast(), Langs::text(toastKey));
        QCOMPARE(c->selectedName(), QStringLiteral("ab"));
        QCOMPARE(c->entries()->index(0).data(DatesourceListModel::SelectedRole).toBool(), true);
        QCOMPARE(c->entries()->index(1).data(DatesourceListModel::SelectedRole).toBool(), false);
        QCOMPARE(DataSources::selectedName(), QStringLiteral("ab"));
        // Selected from elsewhere (DataSources::select) it is refused as well.
        DataSources sources(m_manager.get());
        const QFuture<void> selected = sources.select(QStringLiteral("cd"));
        QVERIFY(waitForFuture(selected, 5000));
        QVERIFY_THROWS_EXCEPTION(NotADataSourceFile, QFuture<void>(selected).waitForFinished());
        QCOMPARE(DataSources::selectedName(), QStringLiteral("ab"));
        // And so is a switch to it by its path; the page names the same reason.
        const QFuture<void> switched = sources.switchTo(cd);
        QVERIFY(waitForFuture(switched, 5000));
        QVERIFY_THROWS_EXCEPTION(NotADataSourceFile, QFuture<void>(switched).waitForFinished());
        YdHud::showToast(QStringLiteral("-"));
        finish(c->setDbDateSource(cd));
        QCOMPARE(toast(), Langs::text(toastKey));
        QTest::qWait(50);
        QCOMPARE(m_changed, 0);
        QVERIFY(m_manager->isOpenFile(ab));
        QCOMPARE(codesIn(*m_manager->db()), QStringList{"ab"});
        noRead.reset();
        held.reset();
        QCOMPARE(bytesOf(cd), before);
        QVERIFY(!QFileInfo::exists(cd + QStringLiteral("-journal")));
    }

    // Deleting asks first; only "queding" deletes. The selected entry is refused without asking.
    void deletingAsks()
    {
        selectedAb();
        const QString cd = makeSource(doc(QStringLiteral("pelomar_cd.db")), QStringLiteral("cd"));
        QList<DataSourceEntry> list = DataSources::entries();
        list.append({QStringLiteral("cd"), cd, {}});
        DataSources::storeEntries(list);
        auto c = page();
        c->onReady();
        c->clickCellDelete(0);
        QCOMPARE(m_hud->dialogCount(), 0);
        QCOMPARE(toast(), Langs::text(u"danqianxuanzhongsjybnsc"));
        c->clickCellDelete(1);
        const int asked = topDialog();
        QVERIFY(asked != 0);
        QCOMPARE(dialogTitle(asked), Langs::text(u"querenshanchu"));
        m_hud->pressButton(asked, 0); // quxiao
        QVERIFY(QFileInfo::exists(cd));
        QCOMPARE(names(), (QStringList{"ab", "cd"}));
        c->clickCellDelete(1);
        m_hud->pressButton(topDialog(), 1); // queding
        QVERIFY(!QFileInfo::exists(cd));
        QCOMPARE(names(), QStringList{"ab"});
        QCOMPARE(c->entries()->rowCount(), 1);
        QCOMPARE(toast(), QStringLiteral("Deletesuccess"));
    }

    void renaming()
    {
        const QString ab = selectedAb();
        auto c = page();
        c->onReady();
        c->showEditDialog(0);
        const int id = topDialog();
        NameInputRequest *request = nameRequest(id);
        QVERIFY(request);
        QCOMPARE(request->title(), Langs::text(u"gengaimingzi"));
        QCOMPARE(request->initialText(), QStringLiteral("ab"));
        QVERIFY(!request->confirm(QString()));
        QCOMPARE(toast(), Langs::text(u"qingshuru"));
        QVERIFY(request->confirm(QStringLiteral("xy")));
        QCOMPARE(c->selectedName(), QStringLiteral("xy"));
        QCOMPARE(c->nameField(), QStringLiteral("xy"));
        QCOMPARE(DataSources::selectedName(), QStringLiteral("xy"));
        QCOMPARE(DataSources::entries().at(0).path, ab);
    }

    void importModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("selects");
        QTest::newRow("import and select") << "doInputSel" << true;
        QTest::newRow("only import") << "doInput" << false;
    }
    void importModes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, selects);
        const QString ab = selectedAb();
        const QString source = makeSource(m_home->file(QStringLiteral("pelomar_q.db")), QStringLiteral("q"));
        auto c = page();
        c->onReady();
        c->clickImportMode(mode);
        QString asked;
        c->setFilePicker([&asked, source](std::function<void(const QString &)> done) {
            asked = QStringLiteral("asked");
            done(source);
        });
        m_changed = 0;
        c->inputBackup();
        QCOMPARE(asked, QStringLiteral("asked"));
        QVERIFY(QTest::qWaitFor([&] { return names().size() == 2; }, 5000));
        QCOMPARE(names(), (QStringList{"q", "ab"}));
        QCOMPARE(DataSources::entries().at(0).path, doc(QStringLiteral("pelomar_q.db")));
        if (selects) {
            QVERIFY(QTest::qWaitFor([&] { return m_changed == 1; }, 5000));
            QVERIFY(m_manager->isOpenFile(doc(QStringLiteral("pelomar_q.db"))));
            QCOMPARE(DataSources::selectedName(), QStringLiteral("q"));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return toast() == QStringLiteral("success"); }, 5000));
            QCOMPARE(m_changed, 0);
            QVERIFY(m_manager->isOpenFile(ab));
            QCOMPARE(DataSources::selectedName(), QStringLiteral("ab"));
        }
    }

    void importSameName_data()
    {
        QTest::addColumn<int>("button"); // or: -1 Escape / a tap beside the question, -2 the page left
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("copyKept");
        QTest::newRow("quxiao") << 0 << QStringList{"q", "ab"} << false;
        QTest::newRow("tihuan") << 1 << QStringList{"q", "ab"} << true;
        QTest::newRow("xinzen") << 2 << QStringList{"q1", "q", "ab"} << true;
        QTest::newRow("Escape or the mask") << -1 << QStringList{"q", "ab"} << false;
        QTest::newRow("page left") << -2 << QStringList{"q", "ab"} << false;
    }
    void importSameName()
    {
        QFETCH(int, button);
        QFETCH(QStringList, after);
        QFETCH(bool, copyKept);
        const QString ab = selectedAb();
        const QString q = makeSource(doc(QStringLiteral("pelomar_q.db")), QStringLiteral("old"));
        QList<DataSourceEntry> list = DataSources::entries();
        list.prepend({QStringLiteral("q"), q, {}});
        DataSources::storeEntries(list);
        const QString source = makeSource(m_home->file(QStringLiteral("pelomar_q.db")), QStringLiteral("new"));
        auto c = page();
        c->onReady();
        c->clickImportMode(QStringLiteral("doInput"));
        QFuture<void> done = c->importFile(source);
        QVERIFY(QTest::qWaitFor([&] { return m_hud->dialogCount() == 1; }, 5000));
        QCOMPARE(dialogTitle(topDialog()), Langs::text(u"tongming"));
        const QString copy = doc(QStringLiteral("pelomar_q_1.db"));
        QVERIFY(QFileInfo::exists(copy));
        if (button >= 0)
            m_hud->pressButton(topDialog(), button);
        else if (button == -1)
            m_hud->tapMask(topDialog()); // what the dialog's closing by Escape or a tap beside it calls
        else
            c.reset();
        finish(done);
        QCOMPARE(m_hud->dialogCount(), 0);
        QCOMPARE(names(), after);
        QCOMPARE(QFileInfo::exists(copy), copyKept);
        QVERIFY(QFileInfo::exists(q));
        const int qIndex = DataSources::indexOf(DataSources::entries(), QStringLiteral("q"));
        QCOMPARE(DataSources::entries().at(qIndex).path, button == 1 ? copy : q);
        QCOMPARE(DataSources::selectedName(), QStringLiteral("ab"));
        QVERIFY(m_manager->isOpenFile(ab));
    }

    // "tihuan" on the entry of the open data source while only importing (picked, or handed over by a
    // second start): the app goes on in the copy, so a row written afterwards is found after a restart,
    // and the page's snapshot leaves the replaced file as it was.
    void replacingTheOpenEntry_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("only import") << false;
        QTest::newRow("handed over") << true;
    }
    void replacingTheOpenEntry()
    {
        QFETCH(bool, handedOver);
        const QString ab = selectedAb();
        const QString source = makeSource(m_home->file(QStringLiteral("pelomar_ab.db")), QStringLiteral("exported"));
        auto c = page(handedOver ? QVariant(QUrl::fromLocalFile(source).toString()) : QVariant());
        c->onReady();
        QFuture<void> done = QtFuture::makeReadyFuture();
        if (!handedOver) {
            c->clickImportMode(QStringLiteral("doInput"));
            done = c->importFile(source);
        }
        QVERIFY(QTest::qWaitFor([&] { return m_hud->dialogCount() == 1; }, 5000));
        QCOMPARE(dialogTitle(topDialog()), Langs::text(u"tongming"));
        const QString copy = doc(QStringLiteral("pelomar_ab_1.db"));
        m_changed = 0;
        m_hud->pressButton(topDialog(), 1); // tihuan
        finish(done);
        QVERIFY(QTest::qWaitFor([&] { return m_changed == 1 && !c->busy(); }, 5000));
        QVERIFY(m_manager->isOpenFile(copy));
        QCOMPARE(DataSources::entries().at(0).path, copy);
        resultOf(m_manager->db()->addStock(StockItemsCompanion::insert(QStringLiteral("sh"), QStringLiteral("N"), QStringLiteral("later"))));

        c.reset();
        m_manager->closeForShutDown();
        m_manager.reset();
        YdCache::resetForTests();
        ItemExtras::clear();
        YdCache::preInit();
        m_manager = std::make_unique<DatabaseManager>();
        m_manager->init();
        QVERIFY(m_manager->isOpenFile(copy));
        QCOMPARE(codesIn(*m_manager->db()), (QStringList{"exported", "later"}));

        auto again = page();
        again->onReady();
        QCOMPARE(again->selectedName(), QStringLiteral("ab"));
        QCOMPARE(resultOf(again->currentLocalBackup()), QString());
        AppDatabase replaced(ab);
        QCOMPARE(codesIn(replaced), QStringList{"ab"});
        finish(replaced.close());

        // The replaced file has no entry, but stays reachable: taken in again from the documents folder it
        // becomes an entry of its own with its rows, and the file itself is left as it was.
        const QByteArray kept = bytesOf(ab);
        again->clickImportMode(QStringLiteral("doInput"));
        QFuture<void> retaken = again->importFile(ab);
        QVERIFY(QTest::qWaitFor([&] { return m_hud->dialogCount() == 1; }, 5000));
        m_hud->pressButton(topDialog(), 2); // xinzen
        finish(retaken);
        QCOMPARE(names(), (QStringList{"ab1", "ab"}));
        AppDatabase retakenCopy(DataSources::entries().at(0).path);
        QCOMPARE(codesIn(retakenCopy), QStringList{"ab"});
        finish(retakenCopy.close());
        QCOMPARE(bytesOf(ab), kept);
        QVERIFY(m_manager->isOpenFile(copy));
    }

    void importRefused_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // "cut": a database of this app cut to half its size
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("not .db") << "notes.txt" << QByteArray("x") << "errorFile";
        QTest::newRow("not a database") << "pelomar_t.db" << QByteArray("not a database, only text") << "wenjianbushishujuku";
        QTest::newRow("empty") << "pelomar_e.db" << QByteArray() << "wenjianbushishujuku";
        QTest::newRow("cut short") << "pelomar_c.db" << QByteArray("cut") << "wenjianbushishujuku";
        QTest::newRow("no read permission") << "pelomar_r.db" << QByteArray("noread") << "wenjianwufadakai";
        QTest::newRow("locked by another program") << "pelomar_l.db" << QByteArray("locked") << "wenjianzhengbeizhanyong";
        QTest::newRow("locked while it writes") << "pelomar_w.db" << QByteArray("writing") << "wenjianzhengbeizhanyong";
    }
    void importRefused()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, toastKey);
        selectedAb();
        const QString source = m_home->file(fileName);
        std::optional<NoReadAccess> noRead;
        std::optional<HeldLock> held;
        if (content == "cut") {
            cutToHalf(makeSource(source, QStringLiteral("c")));
        } else if (content == "noread") {
            QVERIFY(noRead.emplace(makeSource(source, QStringLiteral("r"))).isValid());
        } else if (content == "locked" || content == "writing") {
            QVERIFY(held.emplace(makeSource(source, QStringLiteral("l")), content == "writing").isValid());
        } else {
            writeFile(source, content);
        }
        const QStringList before = QDir(docs()).entryList(QDir::Files);
        auto c = page();
        c->onReady();
        finish(c->importFile(source));
        QCOMPARE(toast(), Langs::text(toastKey));
        QCOMPARE(names(), QStringList{"ab"});
        QCOMPARE(QDir(docs()).entryList(QDir::Files), before);
    }

    void handedOver_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("database"); // a data source, or a file of text
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("data source") << "pelomar_x.db" << true << "" << QStringList{"x", "ab"};
        QTest::newRow("no prefix") << "abc.db" << true << "errorwjmbhsn" << QStringList{"ab"};
        // Checked when it is used, not only when the link came.
        QTest::newRow("not a database") << "pelomar_y.db" << false << "wenjianbushishujuku" << QStringList{"ab"};
    }
    void handedOver()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, database);
        QFETCH(QString, toastKey);
        QFETCH(QStringList, after);
        const QString ab = selectedAb();
        const QString source = m_home->file(fileName);
        if (database) {
            makeSource(source, QStringLiteral("x"));
        } else {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("text");
        }
        auto c = page(QUrl::fromLocalFile(source).toString());
        c->onReady();
        QVERIFY(QTest::qWaitFor([&] { return names() == after && !c->busy() && !toast().isEmpty(); }, 5000));
        if (!toastKey.isEmpty())
            QCOMPARE(toast(), Langs::text(toastKey));
        QVERIFY(m_manager->isOpenFile(ab));
        QCOMPARE(DataSources::selectedName(), QStringLiteral("ab"));
    }

    void exporting()
    {
        selectedAb();
        QStringList revealed;
        auto c = page();
        c->setReveal([&revealed](const QString &path) { revealed.append(path); });
        c->onReady();
        c->setNameField(QString());
        c->clickExport();
        QCOMPARE(toast(), Langs::text(u"qingshuru") + Langs::text(u"shurumingzisouziszm"));
        c->setNameField(QStringLiteral("x"));
        finish(c->createBackup());
        const QString exported = QDir(AppPaths::current().downloads()).filePath(QStringLiteral("pelomar_x.db"));
        QCOMPARE(revealed, QStringList{exported});
        QCOMPARE(c->lastFile(), exported);
        QCOMPARE(toast(), QStringLiteral("success"));
        AppDatabase reread(exported);
        QCOMPARE(codesIn(reread), QStringList{"ab"});
        finish(reread.close());
    }
};

QTEST_MAIN(TestDatesourceController)
#include "tst_datesource_controller.moc"

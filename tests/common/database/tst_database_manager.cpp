#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/database/sqlite_db.h"
#include "utils/yd_cache.h"

#include "support/app_database_internals.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QVariantMap entry(const QVariant &name, const QVariant &path)
{
    QVariantMap m;
    if (name.isValid())
        m.insert(QStringLiteral("name"), name);
    if (path.isValid())
        m.insert(QStringLiteral("path"), path);
    return m;
}

// Marks a database file so that a later reader can tell which file it has.
void mark(AppDatabase &db, const QString &name)
{
    db.customStatement(QStringLiteral("CREATE TABLE IF NOT EXISTS marker (name TEXT)")).waitForFinished();
    db.customStatement(QStringLiteral("INSERT INTO marker (name) VALUES (?)"), {name}).waitForFinished();
}

QString markOf(AppDatabase &db)
{
    return AppDatabaseInternals::run<QString>(db, [](DatabaseConnection &c) {
                 return c.scalar(QStringLiteral("SELECT group_concat(name) FROM marker")).toText();
             })
        .result();
}

bool finishes(const QFuture<void> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
}

} // namespace

class TestDatabaseManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

    QString docs() const { return AppPaths::current().documents(); }
    QString defaultFile() const { return docs() + QStringLiteral("/stock_database.sqlite"); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(docs()));
        YdCache::preInit();
    }
    void cleanup()
    {
        YdCache::resetForTests();
        ItemExtras::clear();
        m_home.reset();
    }

    void selectedPath_data()
    {
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<QString>("expected"); // empty: none selected, the default file opens
        QTest::addColumn<bool>("warns");

        const QVariantList two{entry(QStringLiteral("a"), QStringLiteral("/d/pelomar_a.db")),
                               entry(QStringLiteral("b"), QStringLiteral("/d/pelomar_b.db"))};
        QTest::newRow("no selection") << QVariant() << QVariant(two) << QString() << false;
        QTest::newRow("empty selection") << QVariant(QString()) << QVariant(two) << QString() << false;
        QTest::newRow("no list") << QVariant(QStringLiteral("a")) << QVariant() << QString() << false;
        QTest::newRow("name not in list") << QVariant(QStringLiteral("c")) << QVariant(two) << QString() << false;
        QTest::newRow("selected") << QVariant(QStringLiteral("b")) << QVariant(two)
                                  << QStringLiteral("/d/pelomar_b.db") << false;
        QTest::newRow("first of one name")
            << QVariant(QStringLiteral("a"))
            << QVariant(QVariantList{entry(QStringLiteral("a"), QStringLiteral("/d/first.db")),
                                     entry(QStringLiteral("a"), QStringLiteral("/d/second.db"))})
            << QStringLiteral("/d/first.db") << false;
        QTest::newRow("entry without path")
            << QVariant(QStringLiteral("a"))
            << QVariant(QVariantList{entry(QStringLiteral("a"), QVariant()),
                                     entry(QStringLiteral("a"), QStringLiteral("/d/later.db"))})
            << QString() << false;
        QTest::newRow("entries that are not maps are skipped")
            << QVariant(QStringLiteral("a"))
            << QVariant(QVariantList{QStringLiteral("a"), 1, entry(QStringLiteral("a"), QStringLiteral("/d/a.db"))})
            << QStringLiteral("/d/a.db") << false;
        QTest::newRow("path that is not a text")
            << QVariant(QStringLiteral("a")) << QVariant(QVariantList{entry(QStringLiteral("a"), 5)}) << QString()
            << false;
        QTest::newRow("list that is not a list") << QVariant(QStringLiteral("a"))
                                                 << QVariant(entry(QStringLiteral("a"), QStringLiteral("/d/a.db")))
                                                 << QString() << true;
    }
    void selectedPath()
    {
        QFETCH(QVariant, selected);
        QFETCH(QVariant, list);
        QFETCH(QString, expected);
        QFETCH(bool, warns);
        YdCache::set(CacheKeys::selectedDateSourceKey, selected);
        YdCache::set(CacheKeys::dateSourceListKey, list);

        DatabaseManager manager;
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dateSourceListKey.*read as absent"));
        QCOMPARE(manager.loadLocalDbPath(), expected);
        manager.init();
        const QString opened = expected.isEmpty() ? defaultFile() : expected;
        QCOMPARE(manager.path(), opened);
        QCOMPARE(manager.db()->path(), opened);
    }

    void dbBeforeInitIsAnError()
    {
        DatabaseManager manager;
        QVERIFY(manager.path().isEmpty());
        try {
            manager.db();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("Database not initialized"));
        }
        QVERIFY(!manager.isOpenFile(defaultFile()));
    }

    void switchToAnotherFile()
    {
        DatabaseManager manager;
        manager.init();
        std::shared_ptr<AppDatabase> old = manager.db();
        mark(*old, QStringLiteral("default"));
        StockItemTag tag;
        tag.id = 1;
        tag.name = QStringLiteral("old file's tag");
        ItemExtras::updateStock(7, [&](StockItemExtraState &s) { s.tagList = {tag}; });

        QSignalSpy changed(&manager, &DatabaseManager::databaseChanged);
        const QString other = docs() + QStringLiteral("/pelomar_b.db");
        QFuture<void> done = manager.switchDatabase(other);
        QVERIFY(finishes(done));
        done.waitForFinished();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.path(), other);
        QVERIFY(manager.db() != old);
        QVERIFY(old->isClosed());
        // A kept old database fails its statements instead of reaching a closed file.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, old->customStatement(QStringLiteral("SELECT 1")).waitForFinished());
        // The new file is a fresh data source; the side records of the old rows are gone.
        QVERIFY(QFileInfo::exists(other) == false);
        mark(*manager.db(), QStringLiteral("b"));
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(markOf(*manager.db()), QStringLiteral("b"));
        QVERIFY(ItemExtras::stock(7).tagList.isEmpty());

        // Back to the first file: its rows are there again.
        done = manager.switchDatabase(defaultFile());
        QVERIFY(finishes(done));
        QCOMPARE(markOf(*manager.db()), QStringLiteral("default"));
        QCOMPARE(changed.count(), 2);
    }

    void switchToTheSameFileReopensIt()
    {
        DatabaseManager manager;
        manager.init();
        std::shared_ptr<AppDatabase> first = manager.db();
        mark(*first, QStringLiteral("kept"));
        // Issued and not waited for: the close runs it first.
        first->customStatement(QStringLiteral("INSERT INTO marker (name) VALUES (?)"), {QStringLiteral("late")});
        QFuture<void> done = manager.switchDatabase(manager.path());
        QVERIFY(finishes(done));
        QVERIFY(first->isClosed());
        QVERIFY(manager.db() != first);
        QCOMPARE(manager.path(), defaultFile());
        QCOMPARE(markOf(*manager.db()), QStringLiteral("kept,late"));
    }

    void switchesRunOneAfterAnother()
    {
        // Two switches asked for at once (two quick taps): never two files open through the manager.
        DatabaseManager manager;
        manager.init();
        QList<std::shared_ptr<AppDatabase>> opened;
        connect(&manager, &DatabaseManager::databaseChanged, this, [&] {
            for (const auto &db : std::as_const(opened))
                QVERIFY(db->isClosed());
            opened.append(manager.db());
        });
        const QString a = docs() + QStringLiteral("/pelomar_a.db");
        const QString b = docs() + QStringLiteral("/pelomar_b.db");
        QFuture<void> first = manager.switchDatabase(a);
        QFuture<void> second = manager.switchDatabase(b);
        QVERIFY(finishes(second));
        QVERIFY(first.isFinished());
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0)->path(), a);
        QVERIFY(opened.at(0)->isClosed());
        QCOMPARE(manager.path(), b);
        QVERIFY(!manager.db()->isClosed());
    }

    void openFileByIdentity()
    {
        DatabaseManager manager;
        manager.init();
        const QString open = defaultFile();
        QVERIFY(!QFileInfo::exists(open));
        // Before the file exists (it is made at the first statement) and after.
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(manager.isOpenFile(open));
            QVERIFY(manager.isOpenFile(docs() + QStringLiteral("/./stock_database.sqlite")));
            QVERIFY(manager.isOpenFile(docs() + QStringLiteral("/sub/../stock_database.sqlite")));
            QVERIFY(manager.isOpenFile(docs() + QStringLiteral("//stock_database.sqlite")));
            QVERIFY(!manager.isOpenFile(docs() + QStringLiteral("/pelomar_stock_database.db")));
            QVERIFY(!manager.isOpenFile(QString()));
            mark(*manager.db(), QStringLiteral("x"));
        }
        // Through a link to the folder, and a link to the file.
        const QString linkedFolder = m_home->file(QStringLiteral("docs-link"));
        QVERIFY(QFile::link(docs(), linkedFolder));
        QVERIFY(manager.isOpenFile(linkedFolder + QStringLiteral("/stock_database.sqlite")));
        const QString linkedFile = m_home->file(QStringLiteral("db-link.sqlite"));
        QVERIFY(QFile::link(open, linkedFile));
        QVERIFY(manager.isOpenFile(linkedFile));
        // Relative to the working folder.
        const QString before = QDir::currentPath();
        QDir::setCurrent(docs());
        const bool relative = manager.isOpenFile(QStringLiteral("stock_database.sqlite"));
        QDir::setCurrent(before);
        QVERIFY(relative);
    }

    void dataSourceFileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QStringLiteral("ab") << QStringLiteral("pelomar_ab.db");
        QTest::newRow("chinese") << QStringLiteral("工作账户") << QStringLiteral("pelomar_工作账户.db");
        QTest::newRow("dots kept") << QStringLiteral("a.b") << QStringLiteral("pelomar_a.b.db");
        QTest::newRow("slash") << QStringLiteral("../../etc/x") << QStringLiteral("pelomar_.._.._etc_x.db");
        QTest::newRow("backslash") << QStringLiteral("..\\..\\x") << QStringLiteral("pelomar_.._.._x.db");
        QTest::newRow("dot-dot alone") << QStringLiteral("..") << QStringLiteral("pelomar_...db");
        QTest::newRow("drive and wildcards") << QStringLiteral("C:*?\"<>|") << QStringLiteral("pelomar_C_______.db");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc") << QStringLiteral("pelomar_a_b_c.db");
        QTest::newRow("empty") << QString() << QStringLiteral("pelomar_.db");
    }
    void dataSourceFileNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QCOMPARE(DatabaseManager::dataSourceFileName(name), fileName);
        const QFileInfo path(DatabaseManager::dataSourcePath(name));
        QCOMPARE(path.fileName(), fileName);
        QCOMPARE(QDir::cleanPath(path.absolutePath()), QDir::cleanPath(docs()));
        QCOMPARE(QFileInfo(QDir::cleanPath(path.absoluteFilePath())).absolutePath(), QDir::cleanPath(docs()));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "tst_database_manager.moc"

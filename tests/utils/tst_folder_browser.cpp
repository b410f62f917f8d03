// The file dialog's folder listing (order, hidden entries, a start folder not there yet), what a confirmed
// path does in each mode (the app's own files are never written over), the name kept while folders are
// entered, and the dialog's answers when a second request replaces an open one.
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "utils/file_pick_dialog.h"
#include "utils/folder_browser.h"
#include "utils/save_file_dialog.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

// Makes the parent folders first, so a test can name a nested path directly. A failed check here
// returns from this helper only; the calling test runs on, though it is marked as failed.
void makeFile(const QString &path, const QByteArray &bytes = "x")
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Turns the rows into plain strings with "/" added to folders, so one comparison checks names,
// order and kind together.
QStringList names(const FolderBrowser &b)
{
    QStringList out;
    for (int r = 0; r < b.rowCount(); ++r)
        out << b.data(b.index(r), FolderBrowser::NameRole).toString()
                   + (b.data(b.index(r), FolderBrowser::IsFolderRole).toBool() ? "/" : "");
    return out;
}

} // namespace

// Each test works in its own temporary home, from which the expected paths are built and to which
// "~" in a typed path must lead.
class TestFolderBrowser : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so files that one test adds
    // don't change the row counts of another. The folders "sub" and "Zed" are picked for sorting:
    // by character code "Z" (90) would come before "s" (115), so the expected order sub, Zed holds
    // only if case is ignored.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(m_home->file("Documents/sub")));
        QVERIFY(QDir().mkpath(m_home->file("Documents/Zed")));
        QVERIFY(QDir().mkpath(m_home->file("Documents/.cache")));
        // 2048 bytes gives the "2.0 kB" that listsFoldersFirstWithoutHidden() expects in the
        // detail text.
        makeFile(m_home->file("Documents/b.db"), QByteArray(2048, 'b'));
        makeFile(m_home->file("Documents/A.txt"));
        makeFile(m_home->file("Documents/.hidden"));
        makeFile(m_home->file("Documents/sub/pelomar_x.db"));
    }
    void cleanup() { m_home.reset(); }

    void listsFoldersFirstWithoutHidden()
    {
        FolderBrowser browser;
        // Attached before the first setFolder(), so the model's change signals are checked on
        // every folder change below, and a broken one fails the test.
        QAbstractItemModelTester tester(&browser, QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser.setFolder(m_home->file("Documents"));
        QCOMPARE(browser.folder(), m_home->file("Documents"));
        // Four rows remain of the six entries in the folder: .cache and .hidden are left out.
        QCOMPARE(names(browser), (QStringList{"sub/", "Zed/", "A.txt", "b.db"}));
        QCOMPARE(browser.pathAt(3), m_home->file("Documents/b.db"));
        QVERIFY(browser.isFolderAt(0));
        QVERIFY(!browser.isFolderAt(3));
        // Row 4 is one past the last row and must give an empty path.
        QVERIFY(browser.pathAt(4).isEmpty());
        const QString detail = browser.data(browser.index(3), FolderBrowser::DetailRole).toString();
        // Only the start is compared, size, two spaces and the day, which leaves open what follows
        // the date. The file was made in init(), hence today's date.
        QVERIFY2(detail.startsWith("2.0 kB  " + QDate::currentDate().toString("yyyy-MM-dd")), qPrintable(detail));
        QVERIFY(browser.error().isEmpty());

        // Into a sub-folder by a relative path and up again by "..": the list follows.
        browser.setFolder("sub");
        QCOMPARE(names(browser), QStringList{"pelomar_x.db"});
        browser.setFolder("..");
        QCOMPARE(browser.folder(), m_home->file("Documents"));
        QCOMPARE(browser.rowCount(), 4);
        QVERIFY(browser.canGoUp());
    }

    // Name filters keep the files that match one of them, without case; folders stay, and a typed path is
    // not held to them.
    void nameFilters()
    {
        // Four probes: p.PNG must match "*.png" in spite of its case, q.jpg matches the second
        // pattern, r.png.txt must not match because the pattern covers the whole name, and the
        // folder album.db stays although it matches neither.
        makeFile(m_home->file("Documents/p.PNG"));
        makeFile(m_home->file("Documents/q.jpg"));
        makeFile(m_home->file("Documents/r.png.txt"));
        QVERIFY(QDir().mkpath(m_home->file("Documents/album.db")));
        FolderBrowser browser;
        QAbstractItemModelTester tester(&browser, QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser.setFolder(m_home->file("Documents"));
        // The four visible entries from init() plus the three files and one folder made above.
        QCOMPARE(browser.rowCount(), 8);
        browser.setNameFilters({"*.png", "*.jpg"});
        QCOMPARE(names(browser), (QStringList{"album.db/", "sub/", "Zed/", "p.PNG", "q.jpg"}));
        // setOnlyFiltered() isn't called here, so the filters shape the list but don't refuse a
        // typed name; confirm() covers the stricter setting.
        QCOMPARE(browser.confirm("A.txt").toMap().value("action").toString(), QStringLiteral("pick"));
        browser.setFolder("sub");
        // The filters outlast a change of folder: the one file in "sub" is a .db and stays out.
        QCOMPARE(browser.rowCount(), 0);
        browser.setFolder("..");
        // An empty filter list means no filtering, not that nothing matches.
        browser.setNameFilters({});
        QCOMPARE(browser.rowCount(), 8);
    }

    void startFolderNotThereYet()
    {
        // No downloads folder on a fresh home: its nearest parent is shown, not an empty error.
        FolderBrowser browser;
        // Both levels are missing, so the browser has to climb twice, past Downloads, to reach the
        // home folder.
        browser.setFolder(m_home->file("Downloads/later"));
        QCOMPARE(browser.folder(), m_home->path());
        QVERIFY(browser.error().isEmpty());
        QVERIFY(names(browser).contains("Documents/"));

        // The crumbs run from the root down to the folder shown, and each carries its full path
        // and its own name.
        const QVariantList crumbs = browser.crumbs();
        QCOMPARE(crumbs.first().toMap().value("path").toString(), QStringLiteral("/"));
        QCOMPARE(crumbs.last().toMap().value("path").toString(), m_home->path());
        QCOMPARE(crumbs.last().toMap().value("name").toString(), QFileInfo(m_home->path()).fileName());

        browser.setFolder("/");
        QVERIFY(!browser.canGoUp());
        QCOMPARE(browser.crumbs().size(), 1);
        // Going up from the root stays at the root rather than giving a path such as "/../..".
        browser.setFolder("../..");
        QCOMPARE(browser.folder(), QStringLiteral("/"));
    }

    void places()
    {
        // Home and documents exist, downloads does not: it is not offered.
        FolderBrowser browser;
        QStringList keys;
        for (const QVariant &p : browser.places())
            keys << p.toMap().value("key").toString();
        QCOMPARE(keys, (QStringList{"zhumulu", "wendang"}));
        // The same browser is asked again after the folder is made: places() has to look at the
        // disk on each call, not keep its first answer.
        QVERIFY(QDir().mkpath(m_home->file("Downloads")));
        QCOMPARE(browser.places().size(), 3);
        QCOMPARE(browser.places().at(2).toMap().value("path").toString(), m_home->file("Downloads"));
    }

    // Qt Test calls a data function once, before init() has made a home for the rows. The rows
    // therefore hold paths relative to the home, and confirm() puts the real home in front.
    void confirm_data()
    {
        QTest::addColumn<FolderBrowser::Mode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path"); // below the home folder
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("only"); // Open mode: the only file types taken
        using M = FolderBrowser::Mode;
        QTest::newRow("open: a file by its name") << M::Open << "b.db" << "pick" << "Documents/b.db" << "" << QStringList();
        // The blanks around the text must be trimmed, and a relative path is taken from the folder
        // shown.
        QTest::newRow("open: a file below") << M::Open << " sub/pelomar_x.db " << "pick" << "Documents/sub/pelomar_x.db" << "" << QStringList();
        QTest::newRow("open: a folder is entered") << M::Open << "sub" << "enter" << "Documents/sub" << "" << QStringList();
        QTest::newRow("open: the folder shown") << M::Open << "./" << "enter" << "Documents" << "" << QStringList();
        // The empty path stands for the home folder itself, the parent of Documents.
        QTest::newRow("open: up") << M::Open << ".." << "enter" << "" << "" << QStringList();
        QTest::newRow("open: from home") << M::Open << "~/Documents/A.txt" << "pick" << "Documents/A.txt" << "" << QStringList();
        // A refusal still carries the path that the text led to, and a key for its message.
        QTest::newRow("open: missing") << M::Open << "c.db" << "refuse" << "Documents/c.db" << "wenjianbucunzai" << QStringList();
        QTest::newRow("open: nothing") << M::Open << "  " << "refuse" << "" << "qingshuru" << QStringList();
        QTest::newRow("save: a new name") << M::Save << "new.png" << "pick" << "Documents/new.png" << "" << QStringList();
        // An existing file isn't simply picked: the answer "replace" comes with a message, so that
        // the caller can tell it from a new name.
        QTest::newRow("save: over a file") << M::Save << "b.db" << "replace" << "Documents/b.db" << "wenjianyicunzai" << QStringList();
        QTest::newRow("save: a folder is entered") << M::Save << "Zed/" << "enter" << "Documents/Zed" << "" << QStringList();
        QTest::newRow("save: in a missing folder") << M::Save << "none/new.png" << "refuse" << "Documents/none/new.png"
                                                   << "wenjianjiabucunzai" << QStringList();
        // The trailing slash makes this a folder name, so it is refused as missing, whereas a new
        // name such as "new.png" is picked.
        QTest::newRow("save: a missing folder") << M::Save << "none/" << "refuse" << "Documents/none"
                                                << "wenjianjiabucunzai" << QStringList();
        QTest::newRow("save: nothing") << M::Save << "" << "refuse" << "" << "qingshuru" << QStringList();
        QTest::newRow("open: a wanted type") << M::Open << "sub/pelomar_x.db" << "pick" << "Documents/sub/pelomar_x.db" << "" << QStringList{"*.db"};
        QTest::newRow("open: another type") << M::Open << "A.txt" << "refuse" << "Documents/A.txt" << "errorFile" << QStringList{"*.db"};
        QTest::newRow("open: the type in capitals") << M::Open << "C.DB" << "pick" << "Documents/C.DB" << "" << QStringList{"*.db"};
    }
    void confirm()
    {
        QFETCH(FolderBrowser::Mode, mode);
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(QStringList, only);
        // Made here rather than in init(), where it would change the lists and counts the other
        // tests expect.
        makeFile(m_home->file("Documents/C.DB"));
        FolderBrowser browser;
        browser.setMode(mode);
        browser.setNameFilters(only);
        // Set for every row: with an empty filter list it must refuse nothing, so only the rows
        // with "*.db" are affected.
        browser.setOnlyFiltered(true);
        browser.setFolder(m_home->file("Documents"));
        const QVariantMap answer = browser.confirm(text).toMap();
        QCOMPARE(answer.value("action").toString(), action);
        // An empty path means the home folder in "open: up", but no path at all in the two rows
        // where nothing was typed. Those are refusals with an empty path, and the comparison is
        // skipped for them. cleanPath() drops the trailing slash that joining an empty name may
        // leave.
        if (action != "refuse" || !path.isEmpty())
            QCOMPARE(answer.value("path").toString(), QDir::cleanPath(m_home->file(path)));
        QCOMPARE(answer.value("message").toString(), message);
    }

    // Save mode never writes over the open database (nor its journal), a listed data source's file or the
    // app's stores, however the path names them; SaveFileDialog's write refuses them as well.
    void guardedFiles_data()
    {
        // The texts are typed with Documents as the folder shown. "@settings" is a marker that
        // guardedFiles() replaces, since the settings folder isn't known until the row runs.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::newRow("the open database") << "stock_database.sqlite" << "refuse";
        QTest::newRow("its journal") << "stock_database.sqlite-journal" << "refuse";
        QTest::newRow("a listed data source") << "pelomar_q.db" << "refuse";
        QTest::newRow("listed, outside the documents") << "~/Downloads/pelomar_e.db" << "refuse";
        QTest::newRow("a replaced entry's earlier file") << "pelomar_old.db" << "refuse";
        QTest::newRow("the cache") << "yd_cache.cbor" << "refuse";
        QTest::newRow("the preferences") << "@settings/preferences.cbor" << "refuse";
        QTest::newRow("through ..") << "sub/../pelomar_q.db" << "refuse";
        QTest::newRow("a link to the database") << "link.sqlite" << "refuse";
        QTest::newRow("a link to a listed file") << "link.db" << "refuse";
        QTest::newRow("through a linked folder") << "~/docs-link/yd_cache.cbor" << "refuse";
        QTest::newRow("an ordinary file") << "A.txt" << "replace";
        QTest::newRow("a new file") << "new.png" << "pick";
        // b.db has the same ending as the listed files but is in no entry: the guard goes by the
        // list, not by the kind of name.
        QTest::newRow("an unlisted data-source file") << "b.db" << "replace";
    }
    void guardedFiles()
    {
        QFETCH(QString, text);
        QFETCH(QString, action);
        YdCache::preInit();
        DatabaseManager manager;
        manager.init();
        // Pins the name that the data rows spell out; if it changed, they would test an ordinary
        // file.
        QCOMPARE(QFileInfo(manager.path()).fileName(), QString("stock_database.sqlite"));
        makeFile(manager.path(), "SQLite format 3");
        makeFile(m_home->file("Documents/pelomar_q.db"), "q");
        makeFile(m_home->file("Downloads/pelomar_e.db"), "e");
        // One entry lies outside the folder shown, so a guard that looked only there would miss
        // it.
        DataSources::storeEntries({{"q", m_home->file("Documents/pelomar_q.db"), {}},
                                   {"e", m_home->file("Downloads/pelomar_e.db"), {}}});
        makeFile(m_home->file("Documents/pelomar_old.db"), "old");
        // This file is in no current entry; only this cache key still names it.
        YdCache::set(CacheKeys::replacedDateSourceFilesKey, QStringList({m_home->file("Documents/pelomar_old.db")}));
        SharedPreferences::getInstance();
        // The entries are written behind: on disk before the bytes are compared.
        YdCache::flush();
        // The second argument is the link to create, the first its target. The link's own name is
        // in no list, so it is refused only if the guard follows it to the real file.
        QVERIFY(QFile::link(manager.path(), m_home->file("Documents/link.sqlite")));
        QVERIFY(QFile::link(m_home->file("Documents/pelomar_q.db"), m_home->file("Documents/link.db")));
        QVERIFY(QFile::link(m_home->file("Documents"), m_home->file("docs-link")));
        text.replace("@settings", AppPaths::current().settings());

        FolderBrowser browser;
        browser.setMode(FolderBrowser::Mode::Save);
        browser.setFolder(m_home->file("Documents"));
        const QVariantMap answer = browser.confirm(text).toMap();
        QCOMPARE(answer.value("action").toString(), action);
        if (action == "refuse")
            QCOMPARE(answer.value("message").toString(), QString("wenjianzhengzaishiyong"));

        // The path comes from the answer, also for a refusal, so the write below aims at the very
        // file the dialog resolved. A file that isn't there reads as empty bytes.
        const QString path = answer.value("path").toString();
        QFile before(path);
        const QByteArray old = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();
        // Called even after a refusal: the write must hold its own guard and return false without
        // relying on the dialog, and must succeed for "pick" and "replace".
        QCOMPARE(SaveFileDialog::writeFile(path, "\x89PNG"), action != "refuse");
        if (action == "refuse") {
            QFile after(path);
            // Catches a write that returns false but has already truncated or changed the file.
            QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), old);
        }
        // The cache is shared by the whole process, so it is reset before the next row starts with
        // a new home.
        manager.closeForShutDown();
        YdCache::resetForTests();
    }

    // Entering folders in Save mode keeps the proposed name unless another one was typed; Open mode keeps none.
    void enterFolderKeepsTheName_data()
    {
        // "typed" is what stands in the name field when "folder" is entered, and "field" is the
        // text that should stand there afterwards.
        QTest::addColumn<FolderBrowser::Mode>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("field"); // below the home folder
        using M = FolderBrowser::Mode;
        QTest::newRow("save: a folder typed") << M::Save << "~/Documents/" << "Zed" << "Documents/Zed/share.png";
        // "sub" is an existing folder, so it isn't taken for a newly typed file name even without
        // a slash, and share.png is kept.
        QTest::newRow("save: a folder typed without slash") << M::Save << "~/Documents/sub" << "sub" << "Documents/sub/share.png";
        QTest::newRow("save: another name typed") << M::Save << "other.png" << "Zed" << "Documents/Zed/other.png";
        QTest::newRow("save: nothing typed") << M::Save << "" << ".." << "share.png";
        // Open mode leaves the field as the folder with a trailing slash, ready for a name, and
        // drops the typed b.db.
        QTest::newRow("open") << M::Open << "b.db" << "sub" << "Documents/sub/";
    }
    void enterFolderKeepsTheName()
    {
        QFETCH(FolderBrowser::Mode, mode);
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QString, field);
        FolderBrowser browser;
        browser.setMode(mode);
        // As the dialog starts: the folder of the proposed file, and its name.
        QCOMPARE(browser.enterFolder(m_home->file("Documents"), m_home->file("Documents/share.png")),
                 mode == FolderBrowser::Mode::Save ? m_home->file("Documents/share.png") : m_home->file("Documents") + "/");
        // The second call passes no proposed name: in the rows where a folder or nothing was
        // typed, share.png can only come from what the browser kept from the first call.
        QCOMPARE(browser.enterFolder(folder, typed), m_home->file(field));
        // For a field ending in "/", absolutePath() gives the folder itself, so this one check
        // fits both modes.
        QCOMPARE(browser.folder(), QFileInfo(m_home->file(field)).absolutePath());
    }

    // Each pick() adds a row to the current HudModel with a request number among its properties.
    // An answer must come back with that number, which is how a late one is told from the current
    // one.
    void laterRequestReplacesAnOpenOne()
    {
        HudModel hud(nullptr);
        HudModel::setCurrent(&hud);
        QStringList heard;
        const auto requestOf = [&hud](int row) {
            return hud.data(hud.index(row), HudModel::PropertiesRole).toMap().value("request").toInt();
        };
        FilePickDialog::pick(FilePickDialog::Mode::Open, "first", m_home->path(),
                             [&heard](const QString &p) { heard << "first:" + p; });
        const int first = requestOf(0);
        FilePickDialog::pick(FilePickDialog::Mode::Save, "second", m_home->file("a.png"),
                             [&heard](const QString &p) { heard << "second:" + p; });
        // The replaced request's row is still in the model, which is why its dialog can answer
        // late.
        QCOMPARE(hud.rowCount(), 2);
        const int second = requestOf(1);
        QVERIFY(second != first);
        QCOMPARE(hud.data(hud.index(1), HudModel::PropertiesRole).toMap().value("saving").toBool(), true);
        // The first one was answered as canceled; its dialog's late answer goes nowhere.
        QCOMPARE(heard, QStringList{"first:"});
        FilePickDialog::instance()->picked(first, "/x");
        QCOMPARE(heard, QStringList{"first:"});
        FilePickDialog::instance()->picked(second, "/y");
        // A request is answered once: the second answer for the same number must not reach the
        // callback.
        FilePickDialog::instance()->picked(second, "/z");
        QCOMPARE(heard, (QStringList{"first:", "second:/y"}));
        // The model is a local object, so it is unset before it goes out of scope and the current
        // pointer would be left dangling.
        HudModel::setCurrent(nullptr);
    }
};

// Runs with a core application and no windows, so the dialog is tested through its model rows and
// calls to picked().
QTEST_GUILESS_MAIN(TestFolderBrowser)
#include "tst_folder_browser.moc"

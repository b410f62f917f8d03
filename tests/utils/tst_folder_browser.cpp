// The file dialog's folder listing (order, hidden entries, a start folder not there yet), what a confirmed
// path does in each mode, and the dialog's answers when a second request replaces an open one.
#include "utils/file_pick_dialog.h"
#include "utils/folder_browser.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

void makeFile(const QString &path, const QByteArray &bytes = "x")
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList names(const FolderBrowser &b)
{
    QStringList out;
    for (int r = 0; r < b.rowCount(); ++r)
        out << b.data(b.index(r), FolderBrowser::NameRole).toString()
                   + (b.data(b.index(r), FolderBrowser::IsFolderRole).toBool() ? "/" : "");
    return out;
}

} // namespace

class TestFolderBrowser : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(m_home->file("Documents/sub")));
        QVERIFY(QDir().mkpath(m_home->file("Documents/Zed")));
        QVERIFY(QDir().mkpath(m_home->file("Documents/.cache")));
        makeFile(m_home->file("Documents/b.db"), QByteArray(2048, 'b'));
        makeFile(m_home->file("Documents/A.txt"));
        makeFile(m_home->file("Documents/.hidden"));
        makeFile(m_home->file("Documents/sub/pelomar_x.db"));
    }
    void cleanup() { m_home.reset(); }

    void listsFoldersFirstWithoutHidden()
    {
        FolderBrowser browser;
        QAbstractItemModelTester tester(&browser, QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser.setFolder(m_home->file("Documents"));
        QCOMPARE(browser.folder(), m_home->file("Documents"));
        QCOMPARE(names(browser), (QStringList{"sub/", "Zed/", "A.txt", "b.db"}));
        QCOMPARE(browser.pathAt(3), m_home->file("Documents/b.db"));
        QVERIFY(browser.isFolderAt(0));
        QVERIFY(!browser.isFolderAt(3));
        QVERIFY(browser.pathAt(4).isEmpty());
        const QString detail = browser.data(browser.index(3), FolderBrowser::DetailRole).toString();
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
        makeFile(m_home->file("Documents/p.PNG"));
        makeFile(m_home->file("Documents/q.jpg"));
        makeFile(m_home->file("Documents/r.png.txt"));
        QVERIFY(QDir().mkpath(m_home->file("Documents/album.db")));
        FolderBrowser browser;
        QAbstractItemModelTester tester(&browser, QAbstractItemModelTester::FailureReportingMode::QtTest);
        browser.setFolder(m_home->file("Documents"));
        QCOMPARE(browser.rowCount(), 8);
        browser.setNameFilters({"*.png", "*.jpg"});
        QCOMPARE(names(browser), (QStringList{"album.db/", "sub/", "Zed/", "p.PNG", "q.jpg"}));
        QCOMPARE(browser.confirm("A.txt").toMap().value("action").toString(), QStringLiteral("pick"));
        browser.setFolder("sub");
        QCOMPARE(browser.rowCount(), 0);
        browser.setFolder("..");
        browser.setNameFilters({});
        QCOMPARE(browser.rowCount(), 8);
    }

    void startFolderNotThereYet()
    {
        // No downloads folder on a fresh home: its nearest parent is shown, not an empty error.
        FolderBrowser browser;
        browser.setFolder(m_home->file("Downloads/later"));
        QCOMPARE(browser.folder(), m_home->path());
        QVERIFY(browser.error().isEmpty());
        QVERIFY(names(browser).contains("Documents/"));

        const QVariantList crumbs = browser.crumbs();
        QCOMPARE(crumbs.first().toMap().value("path").toString(), QStringLiteral("/"));
        QCOMPARE(crumbs.last().toMap().value("path").toString(), m_home->path());
        QCOMPARE(crumbs.last().toMap().value("name").toString(), QFileInfo(m_home->path()).fileName());

        browser.setFolder("/");
        QVERIFY(!browser.canGoUp());
        QCOMPARE(browser.crumbs().size(), 1);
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
        QVERIFY(QDir().mkpath(m_home->file("Downloads")));
        QCOMPARE(browser.places().size(), 3);
        QCOMPARE(browser.places().at(2).toMap().value("path").toString(), m_home->file("Downloads"));
    }

    void confirm_data()
    {
        QTest::addColumn<FolderBrowser::Mode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path"); // below the home folder
        QTest::addColumn<QString>("message");
        using M = FolderBrowser::Mode;
        QTest::newRow("open: a file by its name") << M::Open << "b.db" << "pick" << "Documents/b.db" << "";
        QTest::newRow("open: a file below") << M::Open << " sub/pelomar_x.db " << "pick" << "Documents/sub/pelomar_x.db" << "";
        QTest::newRow("open: a folder is entered") << M::Open << "sub" << "enter" << "Documents/sub" << "";
        QTest::newRow("open: the folder shown") << M::Open << "./" << "enter" << "Documents" << "";
        QTest::newRow("open: up") << M::Open << ".." << "enter" << "" << "";
        QTest::newRow("open: from home") << M::Open << "~/Documents/A.txt" << "pick" << "Documents/A.txt" << "";
        QTest::newRow("open: missing") << M::Open << "c.db" << "refuse" << "Documents/c.db" << "wenjianbucunzai";
        QTest::newRow("open: nothing") << M::Open << "  " << "refuse" << "" << "qingshuru";
        QTest::newRow("save: a new name") << M::Save << "new.png" << "pick" << "Documents/new.png" << "";
        QTest::newRow("save: over a file") << M::Save << "b.db" << "replace" << "Documents/b.db" << "wenjianyicunzai";
        QTest::newRow("save: a folder is entered") << M::Save << "Zed/" << "enter" << "Documents/Zed" << "";
        QTest::newRow("save: in a missing folder") << M::Save << "none/new.png" << "refuse" << "Documents/none/new.png"
                                                   << "wenjianjiabucunzai";
        QTest::newRow("save: a missing folder") << M::Save << "none/" << "refuse" << "Documents/none"
                                                << "wenjianjiabucunzai";
        QTest::newRow("save: nothing") << M::Save << "" << "refuse" << "" << "qingshuru";
    }
    void confirm()
    {
        QFETCH(FolderBrowser::Mode, mode);
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(QString, path);
        QFETCH(QString, message);
        FolderBrowser browser;
        browser.setMode(mode);
        browser.setFolder(m_home->file("Documents"));
        const QVariantMap answer = browser.confirm(text).toMap();
        QCOMPARE(answer.value("action").toString(), action);
        if (action != "refuse" || !path.isEmpty())
            QCOMPARE(answer.value("path").toString(), QDir::cleanPath(m_home->file(path)));
        QCOMPARE(answer.value("message").toString(), message);
    }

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
        QCOMPARE(hud.rowCount(), 2);
        const int second = requestOf(1);
        QVERIFY(second != first);
        QCOMPARE(hud.data(hud.index(1), HudModel::PropertiesRole).toMap().value("saving").toBool(), true);
        // The first one was answered as canceled; its dialog's late answer goes nowhere.
        QCOMPARE(heard, QStringList{"first:"});
        FilePickDialog::instance()->picked(first, "/x");
        QCOMPARE(heard, QStringList{"first:"});
        FilePickDialog::instance()->picked(second, "/y");
        FilePickDialog::instance()->picked(second, "/z");
        QCOMPARE(heard, (QStringList{"first:", "second:/y"}));
        HudModel::setCurrent(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestFolderBrowser)
#include "tst_folder_browser.moc"

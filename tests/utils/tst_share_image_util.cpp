// Sharing a view as a picture: the pixel ratio's cap, the file names, the clean-up by age and folder, the
// clipboard and the save offer, and a view that leaves the screen while the share waits.
#include "common/langs/langs.h"
#include "utils/save_file_dialog.h"
#include "utils/share_image_util.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

void touch(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestShareImageUtil : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_view;
    QStringList m_saveAsked;
    QString m_saveTo;

    void showView(qreal height)
    {
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nWindow { width: 200; height: 300; visible: true\n"
                          "  Rectangle { objectName: 'block'; width: 120; height: 80; color: 'red' } }",
                          QUrl());
        QObject *made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        m_view = m_window->findChild<QQuickItem *>(QStringLiteral("block"));
        QVERIFY(m_view);
        m_view->setHeight(height);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        Langs::setCurrent(AppLang::En);
        m_saveAsked.clear();
        m_saveTo.clear();
        SaveFileDialog::instance()->setPicker(
            [this](const QString &title, const QString &fileName, std::function<void(const QString &)> done) {
                m_saveAsked << title << fileName;
                done(m_saveTo);
            });
    }
    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        m_home.reset();
        Langs::setCurrent(AppLang::Zh);
    }

    void pixelRatio_data()
    {
        QTest::addColumn<qreal>("device");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("short view") << 2.0 << 3000.0 << 2.0;
        QTest::newRow("tall view") << 2.0 << 10000.0 << 1.6384;
        QTest::newRow("exactly the cap") << 1.0 << 16384.0 << 1.0;
        QTest::newRow("taller than the cap at ratio 1") << 1.0 << 32768.0 << 0.5;
        QTest::newRow("no height") << 1.5 << 0.0 << 1.5;
    }
    void pixelRatio()
    {
        QFETCH(qreal, device);
        QFETCH(qreal, height);
        QFETCH(qreal, ratio);
        QVERIFY(qFuzzyCompare(ShareImageUtil::pixelRatioFor(device, height), ratio));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::newRow("note") << "note_share_12" << "note_share_12_1700000000123.png";
        QTest::newRow("space") << "stock_share_60 00" << "stock_share_60_00_1700000000123.png";
        QTest::newRow("Chinese") << QStringLiteral("stock_share_茅台") << "stock_share____1700000000123.png";
        QTest::newRow("separators") << "stock_share_../a" << "stock_share____a_1700000000123.png";
    }
    void fileNames()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QCOMPARE(ShareImageUtil::fileNameFor(base, 1700000000123), name);
    }

    void cleanupAges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("25 hours") << "x_share_1.png" << 25 * 60 << false;
        QTest::newRow("24 hours") << "x_share_1.png" << 24 * 60 << false;
        QTest::newRow("23 h 59 min") << "x_share_1.png" << 23 * 60 + 59 << true;
        QTest::newRow("not a png") << "x_share_1.jpg" << 25 * 60 << true;
        QTest::newRow("no _share_") << "share.png" << 25 * 60 << true;
    }
    void cleanupAges()
    {
        QFETCH(QString, name);
        QFETCH(int, ageMinutes);
        QFETCH(bool, kept);
        const QString dir = ShareImageUtil::folder();
        QVERIFY(QDir().mkpath(dir));
        const QDateTime now = QDateTime::currentDateTime();
        touch(QDir(dir).filePath(name), now.addSecs(-60 * ageMinutes));
        ShareImageUtil::cleanupOldTempFiles(dir, now);
        QCOMPARE(QFile::exists(QDir(dir).filePath(name)), kept);
    }

    // A share captures the view at the window's ratio, puts it and the text on the clipboard, offers to save
    // it, and cleans only the app's own folder.
    void sharesPicture()
    {
        showView(80);
        const QDateTime old = QDateTime::currentDateTime().addSecs(-25 * 3600);
        const QString shared = AppPaths::current().temporary();
        QVERIFY(QDir().mkpath(ShareImageUtil::folder()));
        touch(QDir(shared).filePath(QStringLiteral("other_share_1.png")), old);
        touch(QDir(ShareImageUtil::folder()).filePath(QStringLiteral("x_share_1.png")), old);
        m_saveTo = m_home->file(QStringLiteral("kept.png"));

        QSignalSpy spy(ShareImageUtil::instance(), &ShareImageUtil::shared);
        ShareImageUtil::share(QStringLiteral("stock_share_600000"), m_view, QStringLiteral("N (600000)"));
        QVERIFY(spy.wait(5000));
        const QString file = spy.at(0).at(0).toString();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(ShareImageUtil::folder()).absoluteFilePath());
        QVERIFY(QFileInfo(file).fileName().startsWith(QLatin1String("stock_share_600000_")));
        const QImage picture(file);
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        QCOMPARE(picture.size(), QSize(qCeil(120 * ratio), qCeil(80 * ratio)));
        QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::red));

        const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
        QVERIFY(clip && clip->hasImage());
        QCOMPARE(clip->text(), QStringLiteral("N (600000)"));
        QCOMPARE(m_saveAsked, (QStringList{Langs::text(u"baochun"), QFileInfo(file).fileName()}));
        QCOMPARE(QImage(m_saveTo), picture);

        QVERIFY(QFile::exists(QDir(shared).filePath(QStringLiteral("other_share_1.png"))));
        QVERIFY(!QFile::exists(QDir(ShareImageUtil::folder()).filePath(QStringLiteral("x_share_1.png"))));
    }

    void viewLeaves_data()
    {
        QTest::addColumn<int>("afterMs"); // when the view goes: 0 at once, 50 during the 100 ms wait
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("hidden at once") << 0 << false;
        QTest::newRow("hidden during the wait") << 50 << false;
        QTest::newRow("destroyed during the wait") << 50 << true;
    }
    // A view that leaves the screen while the share waits ends it without a file or a message.
    void viewLeaves()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, destroyed);
        showView(80);
        QSignalSpy spy(ShareImageUtil::instance(), &ShareImageUtil::shared);
        ShareImageUtil::share(QStringLiteral("note_share_1"), m_view, QStringLiteral("t"));
        auto leave = [this, destroyed] {
            if (destroyed)
                delete m_view.data();
            else
                m_view->setVisible(false);
        };
        if (afterMs == 0)
            leave();
        else
            QTimer::singleShot(afterMs, m_window.get(), leave);
        QTest::qWait(800);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!m_hud->toastVisible());
        QVERIFY(!m_hud->loadingVisible());
        QCOMPARE(QDir(ShareImageUtil::folder()).entryList(QDir::Files), QStringList());
    }

    void sharesText()
    {
        ShareImageUtil::shareText(QStringLiteral("https://example.org/pelomar"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/pelomar"));
        QCOMPARE(m_hud->toastText(), Langs::text(u"yifuzhidaojianqieban"));
    }
};

QTEST_MAIN(TestShareImageUtil)
#include "tst_share_image_util.moc"

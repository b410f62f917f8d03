// Starts the real program offscreen: it must show its window after the first frame, close cleanly, and
// print no QML warning.
#include "support/temp_home.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestSmoke : public QObject
{
    Q_OBJECT
private:
    struct Run
    {
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString out;
        QString err;
    };

    static Run run(const QString &program, const QString &home)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("PELOMAR_CLOSE_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home); // paths must not depend on the working directory
        p.start(program, {});
        Run r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        r.exitCode = p.exitCode();
        r.status = p.exitStatus();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private Q_SLOTS:
    void showsWindowAndExitsCleanly()
    {
        TempHome home;
        const Run r = run(QStringLiteral(PELOMAR_BINARY), home.path());
        const QString all = r.out + r.err;
        QVERIFY2(r.status == QProcess::NormalExit, qPrintable(all));
        QVERIFY2(r.exitCode == 0, qPrintable(all));
        QVERIFY2(r.out.contains(QStringLiteral("shown \"pelomar\" 1280x720+10+10")), qPrintable(all));
        static const QRegularExpression qmlWarning(
            QStringLiteral(R"((\.qml:\d+|qrc:/|QML\s|TypeError|ReferenceError|Binding loop))"));
        QVERIFY2(!r.err.contains(qmlWarning), qPrintable(r.err));
    }

    // A start that opens no web page maps none of the web engine's libraries.
    void plainStartLoadsNoWebEngine()
    {
        TempHome home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELOMAR_BINARY), {});
        QVERIFY(p.waitForStarted());
        // Once the root view's style is mapped the window is built; the start-up's delayed steps follow
        // within a second.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
        QByteArray mapped;
        QDeadlineTimer deadline(120000);
        while (!mapped.contains("materialstyleplugin") && p.state() == QProcess::Running
               && !deadline.hasExpired()) {
            QTest::qWait(200);
            maps.close();
            if (maps.open(QIODevice::ReadOnly))
                mapped = maps.readAll();
        }
        QVERIFY2(mapped.contains("materialstyleplugin"), p.readAllStandardError().constData());
        QTest::qWait(3000);
        maps.close();
        QVERIFY(maps.open(QIODevice::ReadOnly));
        mapped = maps.readAll();
        p.terminate();
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
        }
        QVERIFY2(!mapped.contains("libQt6WebEngine"), "a plain start mapped the web engine");
    }

    void missingLibraryExitsWithMessage()
    {
        TempHome home;
        // A copy of the program without its data folder.
        const QString copy = home.file(QStringLiteral("pelomar"));
        QVERIFY(QFile::copy(QStringLiteral(PELOMAR_BINARY), copy));
        QFile::setPermissions(copy, QFileInfo(QStringLiteral(PELOMAR_BINARY)).permissions());
        const Run r = run(copy, home.path());
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("cannot load")) && r.err.contains(QStringLiteral("app.so")),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"

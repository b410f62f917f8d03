// One running app per user and data folder: the links among the program's arguments, the hand-over
// between two starts over the local socket, and a second real start that hands its link over and ends.
#include "app/routes/single_instance.h"
#include "support/temp_home.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QtConcurrent>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

class TestSingleInstance : public QObject
{
    Q_OBJECT
private:
    static QProcessEnvironment programEnvironment(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        return env;
    }

private Q_SLOTS:
    void linksFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        const QString cwd = QStringLiteral("/work/here");
        QTest::newRow("app link") << QStringList{"pelomar://open#/setting"} << QStringList{"pelomar://open#/setting"};
        QTest::newRow("file link") << QStringList{"file:///tmp/pelomar_a.db"} << QStringList{"file:///tmp/pelomar_a.db"};
        QTest::newRow("absolute path") << QStringList{"/tmp/pelomar a.db"} << QStringList{"file:///tmp/pelomar%20a.db"};
        QTest::newRow("relative path") << QStringList{"sub/../pelomar_a.db"}
                                       << QStringList{"file:///work/here/pelomar_a.db"};
        QTest::newRow("path with a colon") << QStringList{"dir/a:b.db"} << QStringList{"file:///work/here/dir/a:b.db"};
        // One letter before the colon is a drive or a file name, never a scheme.
        QTest::newRow("one letter before a colon") << QStringList{"a:b.db"} << QStringList{"file:///work/here/a:b.db"};
#ifdef Q_OS_WIN
        QTest::newRow("drive path") << QStringList{"C:\\data\\a.db"} << QStringList{"file:///C:/data/a.db"};
#endif
        QTest::newRow("options and empty texts") << QStringList{"--verbose", "-x", ""} << QStringList{};
        QTest::newRow("line break") << QStringList{"pelomar://open#/setting\nfile:///etc/passwd"} << QStringList{};
        QTest::newRow("several") << QStringList{"pelomar://a#/use", "pelomar://b#/about"}
                                 << QStringList{"pelomar://a#/use", "pelomar://b#/about"};
    }

    void linksFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(SingleInstance::linksFromArguments(arguments, QStringLiteral("/work/here")), links);
    }

    void handOverBetweenTwoStarts()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("instance.sock"));
        QCOMPARE(SingleInstance::handOver(path, {QStringLiteral("x")}, 500), SingleInstance::Start::First);

        SingleInstance first;
        QVERIFY(first.listen(path));
        QSignalSpy links(&first, &SingleInstance::linksReceived);
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        const QStringList sent = {QStringLiteral("pelomar://open#/sharetext?text=%E8%8C%85"),
                                  QStringLiteral("file:///tmp/pelomar_a.db")};
        QFuture<SingleInstance::Start> second =
            QtConcurrent::run([&] { return SingleInstance::handOver(path, sent); });
        QTRY_VERIFY(second.isFinished());
        QCOMPARE(second.result(), SingleInstance::Start::HandedOver);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.at(0).at(0).toStringList(), sent);

        // A start without links brings the running one to the front.
        QFuture<SingleInstance::Start> third = QtConcurrent::run([&] { return SingleInstance::handOver(path, {}); });
        QTRY_VERIFY(third.isFinished());
        QCOMPARE(third.result(), SingleInstance::Start::HandedOver);
        QCOMPARE(activation.size(), 1);
    }

    void strangersAreDropped()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("instance.sock"));
        SingleInstance first;
        QVERIFY(first.listen(path));
        QSignalSpy links(&first, &SingleInstance::linksReceived);

        // Another protocol, and a message past the limit, get no answer and no links.
        for (const QByteArray &message :
             {QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n"),
              QByteArrayLiteral("pelomar-links 1\n") + QByteArray(SingleInstance::kMaxMessage, 'a')}) {
            QLocalSocket socket;
            socket.connectToServer(path);
            QVERIFY(socket.waitForConnected(1000));
            socket.write(message);
            socket.flush();
            QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
            QVERIFY(!socket.readAll().startsWith("ok"));
        }
        QCOMPARE(links.size(), 0);
    }

    void deadSocketIsReplaced()
    {
        TempHome home;
        const QString path = home.file(QStringLiteral("instance.sock"));
        {
            SingleInstance crashed;
            QVERIFY(crashed.listen(path));
        }
        // A file left at the path where nobody listens.
        QFile stale(path);
        if (!stale.exists()) {
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
        }
        SingleInstance next;
        QVERIFY(next.listen(path));
    }

#ifdef Q_OS_UNIX
    void socketFolderIsPrivate()
    {
        const QString folder = SingleInstance::privateFolder();
        QVERIFY(!folder.isEmpty());
        struct stat st;
        QCOMPARE(lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u);
        QCOMPARE(st.st_uid, getuid());
        QVERIFY(SingleInstance::socketPath().startsWith(folder + QLatin1Char('/')));

        // A folder that others may enter is not used.
        QTemporaryDir open;
        QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", open.path().toLocal8Bit());
        QVERIFY(SingleInstance::privateFolder() != open.path());
        qputenv("XDG_RUNTIME_DIR", before);
    }
#endif

    // The real program, started while an instance runs for the same data folder, hands its link over and
    // ends with 0 without opening a window.
    void secondProgramStartHandsOver()
    {
        TempHome home;
        const QString path = SingleInstance::socketPath();
        QVERIFY(!path.isEmpty());
        SingleInstance first;
        QVERIFY(first.listen(path));
        QSignalSpy links(&first, &SingleInstance::linksReceived);

        QProcess second;
        second.setProcessEnvironment(programEnvironment(home.path()));
        second.setWorkingDirectory(home.path());
        second.start(QStringLiteral(PELOMAR_BINARY), {QStringLiteral("pelomar_q.db"), QStringLiteral("--x")});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(links.size(), 1);
        // The relative path resolved against the second start's own folder.
        QCOMPARE(links.at(0).at(0).toStringList(),
                 QStringList{QUrl::fromLocalFile(home.file(QStringLiteral("pelomar_q.db"))).toString()});
        QVERIFY(!QString::fromUtf8(second.readAllStandardOutput()).contains(QStringLiteral("shown")));
    }

    // Links past the hand-over limit: the second start says so, and only so, and ends with 1.
    void tooLongLinksAreNotHandedOver()
    {
        TempHome home;
        const QString path = SingleInstance::socketPath();
        SingleInstance first;
        QVERIFY(first.listen(path));
        QSignalSpy links(&first, &SingleInstance::linksReceived);

        QProcess second;
        second.setProcessEnvironment(programEnvironment(home.path()));
        const QString link = QStringLiteral("pelomar://open#/sharetext?text=") + QString(SingleInstance::kMaxMessage, u'a');
        second.start(QStringLiteral(PELOMAR_BINARY), {link});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 60000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QString err = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("too long to hand over")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("did not answer")), qPrintable(err));
        QCOMPARE(links.size(), 0);
    }

    // Two real programs: the second ends with 0, the first keeps running.
    void twoProgramStarts()
    {
        TempHome home;
        const QString path = SingleInstance::socketPath();
        QProcess first;
        first.setProcessEnvironment(programEnvironment(home.path()));
        first.start(QStringLiteral(PELOMAR_BINARY), {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 60000);

        QProcess second;
        second.setProcessEnvironment(programEnvironment(home.path()));
        second.start(QStringLiteral(PELOMAR_BINARY), {QStringLiteral("pelomar://open#/setting")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
        QFile::remove(path); // what the killed instance left behind
    }

    // Ten real programs started at the same moment, again and again: exactly one runs, every other hands
    // its link over and ends with 0. The one that runs ends with 0 on SIGTERM, through its way out.
    void manyStartsAtOnce()
    {
        TempHome home;
        for (int round = 0; round < 20; ++round) {
            std::vector<std::unique_ptr<QProcess>> starts;
            for (int i = 0; i < 10; ++i) {
                auto p = std::make_unique<QProcess>();
                p->setProcessEnvironment(programEnvironment(home.path()));
                p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                starts.push_back(std::move(p));
            }
            // Each waits at the gate until all ten are there, then all go at once.
            const QString gate = home.file(QStringLiteral("gate-%1").arg(round));
            QVERIFY(::mkfifo(QFile::encodeName(gate).constData(), 0600) == 0);
            for (int i = 0; i < 10; ++i)
                starts[i]->start(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("read _ < \"$0\" && exec \"$1\" \"$2\""), gate,
                                  QStringLiteral(PELOMAR_BINARY), QStringLiteral("pelomar://open#/use?n=%1").arg(i)});
            for (auto &p : starts)
                QVERIFY(p->waitForStarted());
            QTest::qWait(200); // all ten at the gate
            QFile opener(gate);
            QVERIFY(opener.open(QIODevice::WriteOnly)); // kept open until all have passed
            opener.write(QByteArray(10, '\n'));
            opener.flush();
            // Those that hand over end by themselves; one stays.
            QDeadlineTimer deadline(60000);
            auto running = [&] {
                int n = 0;
                for (auto &p : starts)
                    n += p->state() != QProcess::NotRunning;
                return n;
            };
            while (running() > 1 && !deadline.hasExpired())
                QTest::qWait(20);
            QTest::qWait(300); // a second instance would still be running now
            QCOMPARE(running(), 1);
            for (auto &p : starts) {
                if (p->state() != QProcess::NotRunning)
                    continue;
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
            }
            for (auto &p : starts) {
                if (p->state() == QProcess::NotRunning)
                    continue;
                p->terminate();
                QVERIFY(p->waitForFinished(30000));
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

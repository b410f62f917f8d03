#include "utils/app_link_stream.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>

class TestAppLinkStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A link handed over while the app is still starting reaches the handler once it listens.
    void linksBeforeTheListenerAreKeptInOrder()
    {
        AppLinkStream stream(nullptr);
        stream.deliver(QStringLiteral("pelomar://app#/noteedit"));
        stream.deliver(QString());
        stream.deliver(QStringLiteral("file:///home/u/pelomar_a.db"));
        QStringList got;
        QObject listener;
        stream.listen(&listener, [&](const QString &link) { got << link; });
        QTRY_COMPARE(got, (QStringList{QStringLiteral("pelomar://app#/noteedit"), QStringLiteral("file:///home/u/pelomar_a.db")}));
        stream.deliver(QStringLiteral("pelomar://app#/tabs?op=search"));
        QTRY_COMPARE(got.size(), 3);
        QCOMPARE(got.last(), QStringLiteral("pelomar://app#/tabs?op=search"));
    }

    void listenerEndsWithItsContext()
    {
        AppLinkStream stream(nullptr);
        int calls = 0;
        auto listener = std::make_unique<QObject>();
        stream.listen(listener.get(), [&](const QString &) { ++calls; });
        listener.reset();
        stream.deliver(QStringLiteral("pelomar://app#/use"));
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }

    // A flood of handed-over links: one link per turn of the event loop, so that the window's own events
    // run between them, in order, and no more than the queue holds; the rest are dropped with one line.
    void floodIsHandledOnePerTurnAndBounded()
    {
        AppLinkStream stream(nullptr);
        QObject listener;
        QStringList got;
        int turnsBetween = 0; // other events that ran between two links
        QList<int> gaps;
        stream.listen(&listener, [&](const QString &link) {
            got << link;
            gaps << std::exchange(turnsBetween, 0);
        });
        for (int i = 0; i < 2000; ++i)
            stream.deliver(QStringLiteral("pelomar://open#/use?n=%1").arg(i));
        QCOMPARE(got.size(), 0); // nothing runs inside the delivery
        QCOMPARE(stream.queued(), AppLinkStream::kMaxQueued);

        QTimer other;
        other.setInterval(0);
        connect(&other, &QTimer::timeout, this, [&] { ++turnsBetween; });
        other.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("1900 handed-over links dropped"));
        QTRY_COMPARE(got.size(), AppLinkStream::kMaxQueued);
        other.stop();
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got.at(i), QStringLiteral("pelomar://open#/use?n=%1").arg(i));
        for (int i = 1; i < gaps.size(); ++i)
            QVERIFY2(gaps.at(i) > 0, qPrintable(QStringLiteral("links %1 and %2 ran in one turn").arg(i - 1).arg(i)));

        // Room again: later links are taken.
        stream.deliver(QStringLiteral("pelomar://open#/setting"));
        QTRY_COMPARE(got.size(), AppLinkStream::kMaxQueued + 1);
    }
};

QTEST_GUILESS_MAIN(TestAppLinkStream)
#include "tst_app_link_stream.moc"

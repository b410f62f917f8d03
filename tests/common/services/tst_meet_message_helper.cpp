// Condition messages: which statuses, hold states and settings write a buy or sell message, and the
// once-a-day rule per stock, kind and type.
#include "common/database/app_database.h"
#include "common/services/meet_message_helper.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestMeetMessageHelper : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppDatabase> m_db;

    static MeetMessageHelper::Input input(int kind, int status, int holdStatus, bool held, bool filter)
    {
        MeetMessageHelper::Input in;
        in.buyPoint = QStringLiteral("9");
        in.condKind = kind;
        in.currentValue = QStringLiteral("8.5");
        in.holdFilterEnabled = filter;
        in.isHeld = held;
        in.conditionStatus = status;
        in.holdStatus = holdStatus;
        in.sellPoint = QStringLiteral("20");
        in.stockCode = QStringLiteral("sh600000");
        in.stockName = QStringLiteral("Bank");
        return in;
    }

    int add(const MeetMessageHelper::Input &in)
    {
        return MeetMessageHelper::addMeetMessageIfNeeded(*m_db, in).result();
    }

    // "type:kind:target" of every message, oldest first.
    QStringList messages()
    {
        QStringList out;
        QList<MessageItem> rows = m_db->getMessages().result();
        std::reverse(rows.begin(), rows.end());
        for (const MessageItem &m : rows)
            out << QStringLiteral("%1:%2:%3").arg(m.msgType).arg(m.condKind).arg(m.targetValue.value_or(QStringLiteral("-")));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<AppDatabase>(m_dir->filePath(QStringLiteral("m.sqlite")));
    }
    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void rules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("holdStatus");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("holdFilter");
        QTest::addColumn<QStringList>("written");

        QTest::newRow("buy met") << 1 << 4 << 0 << false << true << QStringList{"1:1:9"};
        QTest::newRow("buy met, P/E kind") << 3 << 4 << 0 << false << true << QStringList{"1:3:9"};
        QTest::newRow("buy met, buying paused") << 1 << 4 << 2 << true << false << QStringList{};
        QTest::newRow("buy met, selling paused") << 2 << 4 << 3 << true << false << QStringList{"1:2:9"};
        QTest::newRow("buy met, locked") << 1 << 4 << 1 << true << true << QStringList{"1:1:9"};
        QTest::newRow("sell met, held") << 1 << 8 << 0 << true << true << QStringList{"2:1:20"};
        QTest::newRow("sell met, not held, filter on") << 1 << 8 << 0 << false << true << QStringList{};
        QTest::newRow("sell met, not held, filter off") << 1 << 8 << 0 << false << false << QStringList{"2:1:20"};
        QTest::newRow("sell met, selling paused") << 1 << 8 << 3 << true << false << QStringList{};
        QTest::newRow("sell met, buying paused") << 1 << 8 << 2 << true << true << QStringList{"2:1:20"};
        QTest::newRow("sell met, locked") << 2 << 8 << 1 << true << true << QStringList{"2:2:20"};
        QTest::newRow("both met") << 1 << 12 << 0 << false << false << QStringList{"1:1:9", "2:1:20"};
        QTest::newRow("both met, filter blocks sell") << 1 << 12 << 0 << false << true << QStringList{"1:1:9"};
        QTest::newRow("near buy") << 1 << 1 << 0 << true << false << QStringList{};
        QTest::newRow("near sell") << 1 << 2 << 0 << true << false << QStringList{};
        QTest::newRow("near both") << 1 << 3 << 0 << true << false << QStringList{};
        QTest::newRow("nothing") << 1 << 0 << 0 << true << false << QStringList{};
    }
    void rules()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(int, holdStatus);
        QFETCH(bool, held);
        QFETCH(bool, holdFilter);
        QFETCH(QStringList, written);

        const MeetMessageHelper::Input in = input(kind, status, holdStatus, held, holdFilter);
        QCOMPARE(add(in), int(written.size()));
        QCOMPARE(messages(), written);
        // A second call on the same day writes nothing.
        QCOMPARE(add(in), 0);
        QCOMPARE(messages(), written);
    }

    void messageFields()
    {
        MeetMessageHelper::Input in = input(2, 4, 0, true, true);
        in.currentValue = std::nullopt;
        in.buyPoint = QString();
        QCOMPARE(add(in), 1);
        const MessageItem m = m_db->getMessages().result().value(0);
        QCOMPARE(m.stockCode, QStringLiteral("sh600000"));
        QCOMPARE(m.stockName, QStringLiteral("Bank"));
        QCOMPARE(m.msgType, 1);
        QCOMPARE(m.condKind, 2);
        QCOMPARE(m.currentValue, std::nullopt);
        QCOMPARE(m.targetValue, std::optional<QString>(QString()));
        QCOMPARE(m.isRead, false);
    }

    void onceADayPerKindAndType()
    {
        // Yesterday's buy message of the price does not block today's.
        const qint64 yesterday = QDateTime::currentDateTime().addDays(-1).toSecsSinceEpoch();
        m_db->customStatement(QStringLiteral("INSERT INTO message_items (created_at, update_at, stock_code, stock_name, "
                                             "msg_type, cond_kind) VALUES (?, ?, 'sh600000', 'Bank', 1, 1)"),
                              {yesterday, yesterday})
            .waitForFinished();
        QCOMPARE(add(input(1, 4, 0, true, true)), 1);
        // Another kind and another stock are messages of their own; the same one again is not.
        QCOMPARE(add(input(3, 4, 0, true, true)), 1);
        MeetMessageHelper::Input other = input(1, 4, 0, true, true);
        other.stockCode = QStringLiteral("sz000001");
        QCOMPARE(add(other), 1);
        QCOMPARE(add(input(1, 4, 0, true, true)), 0);
        QCOMPARE(m_db->getMessages().result().size(), 4);
    }

    void callsInFlightWriteOnce()
    {
        // Two refreshes overlapping: both calls issued before either is done.
        const MeetMessageHelper::Input in = input(1, 12, 0, true, true);
        QFuture<int> first = MeetMessageHelper::addMeetMessageIfNeeded(*m_db, in);
        QFuture<int> second = MeetMessageHelper::addMeetMessageIfNeeded(*m_db, in);
        QCOMPARE(first.result() + second.result(), 2);
        QCOMPARE(messages(), QStringList({"1:1:9", "2:1:20"}));
    }

    void failureReachesTheCaller()
    {
        m_db->close().waitForFinished();
        QFuture<int> f = MeetMessageHelper::addMeetMessageIfNeeded(*m_db, input(1, 12, 0, true, false));
        QVERIFY_THROWS_EXCEPTION(std::exception, f.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(TestMeetMessageHelper)
#include "tst_meet_message_helper.moc"

/*
 * Pins down the contract of the event bus: on() registers a callback under an event name and an
 * owner, and fire() runs those of one name from last to first. The owner's death ends its
 * callbacks, even in the middle of a fire. Most tests let the callbacks append letters to a log,
 * so one string comparison shows both which ran and in what order.
 */
#include "common/event_bus.h"

#include <QObject>
#include <QTest>

#include <memory>

class TestEventBus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void callsFromLastToFirstWithAnEmptyText()
    {
        EventBus bus;
        QString log;
        QObject a, b;
        // The argument is logged behind the letter, so any text that fire() passed by default
        // would show up between the letters.
        bus.on(EventNames::eventBusDbChanged, &a, [&](const QString &arg) { log += u'a' + arg; });
        bus.on(EventNames::eventBusDbChanged, &b, [&](const QString &arg) { log += u'b' + arg; });
        // A null owner is allowed: the callback is tied to no object's life and still takes its
        // turn.
        bus.on(EventNames::eventBusDbChanged, nullptr, [&](const QString &arg) { log += u'c' + arg; });
        bus.on(EventNames::eventBusFamous, &a, [&](const QString &) { log += u'f'; });
        bus.fire(EventNames::eventBusDbChanged);
        QCOMPARE(log, QStringLiteral("cba"));
        // An event without listeners is silently ignored.
        bus.fire(QStringLiteral("nobodyListens"));
        QCOMPARE(log, QStringLiteral("cba"));
    }

    void sameCallbackTwiceCountsTwice()
    {
        EventBus bus;
        int calls = 0;
        QObject owner;
        const EventBus::Callback cb = [&](const QString &) { ++calls; };
        bus.on(EventNames::eventBusFamous, &owner, cb);
        bus.on(EventNames::eventBusFamous, &owner, cb);
        bus.fire(EventNames::eventBusFamous);
        QCOMPARE(calls, 2);
    }

    // A controller made again registers again; the callbacks of its closed instance must not run.
    void callbackEndsWithItsOwner()
    {
        EventBus bus;
        QString log;
        auto first = std::make_unique<QObject>();
        bus.on(EventNames::eventBusDbChanged, first.get(), [&](const QString &) { log += u'1'; });
        first.reset();
        QObject second;
        bus.on(EventNames::eventBusDbChanged, &second, [&](const QString &) { log += u'2'; });
        // The destroyed owner's entry is not counted, so only the second registration remains.
        QCOMPARE(bus.listenerCount(EventNames::eventBusDbChanged), 1);
        bus.fire(EventNames::eventBusDbChanged);
        QCOMPARE(log, QStringLiteral("2"));
    }

    void ownerDestroyedByAnEarlierCallbackIsSkipped()
    {
        EventBus bus;
        QString log;
        auto victim = std::make_unique<QObject>();
        QObject killer;
        // Registered first so that it runs last: the killer then destroys the owner while this
        // callback is still due in the same fire.
        bus.on(EventNames::eventBusDbChanged, victim.get(), [&](const QString &) { log += u'v'; });
        bus.on(EventNames::eventBusDbChanged, &killer, [&](const QString &) {
            log += u'k';
            victim.reset();
        });
        bus.fire(EventNames::eventBusDbChanged);
        QCOMPARE(log, QStringLiteral("k"));
    }

    void registrationDuringFireWaitsForTheNextOne()
    {
        EventBus bus;
        QString log;
        QObject owner;
        bus.on(EventNames::eventBusFamous, &owner, [&](const QString &) {
            log += u'x';
            // The first fire logs x and adds y without running it. The second runs the newer y
            // before x, giving "xyx", and adds another y that again has to wait.
            bus.on(EventNames::eventBusFamous, &owner, [&](const QString &) { log += u'y'; });
        });
        bus.fire(EventNames::eventBusFamous);
        QCOMPARE(log, QStringLiteral("x"));
        bus.fire(EventNames::eventBusFamous);
        QCOMPARE(log, QStringLiteral("xyx"));
    }

    void processWideInstance()
    {
        QCOMPARE(&eventBus(), &EventBus::instance());
    }
};

QTEST_GUILESS_MAIN(TestEventBus)
#include "tst_event_bus.moc"

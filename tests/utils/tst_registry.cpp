#include "utils/registry.h"

#include <QTest>

namespace {
struct Counted
{
    explicit Counted(int *alive, QString *log = nullptr, QString name = {})
        : alive(alive), log(log), name(std::move(name))
    {
        ++*alive;
    }
    ~Counted()
    {
        --*alive;
        if (log)
            *log += name;
    }
    int *alive;
    QString *log;
    QString name;
};
struct Other
{
};
} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void putFindRemove()
    {
        int alive = 0;
        Registry r;
        QVERIFY(!r.isRegistered<Counted>());
        QCOMPARE(r.find<Counted>(), nullptr);
        auto *a = r.put(new Counted(&alive));
        QCOMPARE(r.find<Counted>(), a);
        QCOMPARE(r.find<Other>(), nullptr); // another type is another entry
        QCOMPARE(r.find<Counted>(QStringLiteral("tag")), nullptr);
        r.put(new Counted(&alive)); // a second put replaces and deletes the first
        QCOMPARE(alive, 1);
        QVERIFY(r.remove<Counted>());
        QVERIFY(!r.remove<Counted>());
        QCOMPARE(alive, 0);
    }

    void lazyPutMakesOnFirstFindOnly()
    {
        int alive = 0;
        int made = 0;
        Registry r;
        r.lazyPut<Counted>([&] { ++made; return new Counted(&alive); });
        QVERIFY(r.isRegistered<Counted>());
        QCOMPARE(made, 0);
        auto *first = r.find<Counted>();
        QCOMPARE(r.find<Counted>(), first);
        QCOMPARE(made, 1);
        // A second lazy registration while one exists keeps the existing object.
        r.lazyPut<Counted>([&] { ++made; return new Counted(&alive); });
        QCOMPARE(r.find<Counted>(), first);
        QCOMPARE(made, 1);
        r.remove<Counted>();
        QCOMPARE(alive, 0);
        // Removed before it was ever found: nothing is made.
        r.lazyPut<Counted>([&] { ++made; return new Counted(&alive); });
        r.remove<Counted>();
        QCOMPARE(made, 1);
    }

    void clearDeletesEverything()
    {
        int alive = 0;
        QString log;
        {
            Registry r;
            r.put(new Counted(&alive, &log, QStringLiteral("a")), QStringLiteral("a"));
            r.put(new Counted(&alive, &log, QStringLiteral("b")), QStringLiteral("b"));
            QCOMPARE(alive, 2);
        }
        QCOMPARE(alive, 0);
        QCOMPARE(log.size(), 2);
    }

    // The last registered goes first, whatever the keys; a lazy entry counts from when it is made. A
    // destructor may still use what was registered before it, and may register more.
    void clearGoesInReverseOrderOfRegistration()
    {
        int alive = 0;
        QString log;
        Registry r;
        r.put(new Counted(&alive, &log, QStringLiteral("1")), QStringLiteral("z"));
        r.lazyPut<Counted>([&] { return new Counted(&alive, &log, QStringLiteral("4")); }, QStringLiteral("a"));
        r.put(new Counted(&alive, &log, QStringLiteral("2")), QStringLiteral("m"));
        r.put(new Counted(&alive, &log, QStringLiteral("3")), QStringLiteral("b"));
        QVERIFY(!r.isMade<Counted>(QStringLiteral("a")));
        QVERIFY(r.find<Counted>(QStringLiteral("a")));
        QVERIFY(r.isMade<Counted>(QStringLiteral("a")));
        r.lazyPut<Counted>([&] { return new Counted(&alive, &log, QStringLiteral("never")); }, QStringLiteral("c"));
        r.clear();
        QCOMPARE(log, QStringLiteral("4321"));
        QCOMPARE(alive, 0);
        QVERIFY(r.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"

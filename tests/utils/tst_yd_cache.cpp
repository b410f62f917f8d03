#include "utils/key_value_file.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QCborMap orderedNames()
{
    // Deliberately not in key order: the order written is the order read.
    QCborMap m;
    m.insert(QStringLiteral("sz000002"), QStringLiteral("万科A"));
    m.insert(QStringLiteral("sh600000"), QStringLiteral("浦发银行"));
    m.insert(QStringLiteral("bj430017"), QStringLiteral("星昊医药"));
    m.insert(QStringLiteral("sh600519"), QStringLiteral("贵州茅台"));
    return m;
}

QStringList keysOf(const QCborMap &m)
{
    QStringList keys;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        keys.append(it.key().toString());
    return keys;
}

QVariantMap entry(const QString &name, const QString &path)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("path"), path}};
}

void restart()
{
    YdCache::resetForTests();
    QVERIFY(YdCache::preInit());
}

QString boxFile()
{
    return AppPaths::current().documents() + QStringLiteral("/yd_cache.cbor");
}

} // namespace

class TestYdCache : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
    }
    void cleanup()
    {
        YdCache::resetForTests();
        m_home.reset();
    }

    void keyTableSurvivesRestart_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        const QString docs = AppPaths::forHome(QStringLiteral("/h")).documents();
        QTest::newRow("selected data source") << QString(CacheKeys::selectedDateSourceKey)
                                              << QVariant(QStringLiteral("ab"));
        QTest::newRow("data-source list")
            << QString(CacheKeys::dateSourceListKey)
            << QVariant(QVariantList{entry(QStringLiteral("ab"), docs + QStringLiteral("/pelomar_ab.db")),
                                     entry(QStringLiteral("工作"), docs + QStringLiteral("/pelomar_工作.db"))});
        QTest::newRow("sayings")
            << QString(CacheKeys::FamousDataKey)
            << QVariant(QVariantList{QVariantMap{{QStringLiteral("key"), QStringLiteral("k1")},
                                                 {QStringLiteral("value"), QStringLiteral("别人恐惧我贪婪")},
                                                 {QStringLiteral("isSel"), true}},
                                     QVariantMap{{QStringLiteral("key"), QStringLiteral("k2")},
                                                 {QStringLiteral("value"), QString()},
                                                 {QStringLiteral("isSel"), false}}});
        QTest::newRow("stock list mode") << QString(CacheKeys::homestockSelectedOrderIndexKey) << QVariant(3);
        QTest::newRow("stock sort field") << QString(CacheKeys::homestockSelectedSortIndexKeyV2) << QVariant(5);
        QTest::newRow("sort ascending") << QString(CacheKeys::homestockSortAscendingKey) << QVariant(true);
        QTest::newRow("notes list mode") << QString(CacheKeys::homenoteSelectedOrderIndexKey) << QVariant(0);
        QTest::newRow("trade filter") << QString(CacheKeys::stockedit_trade_list_filter)
                                      << QVariant(QStringLiteral("history"));
        QTest::newRow("name map") << QString(CacheKeys::all_ashare_stock_map)
                                  << QVariant::fromValue(orderedNames());
        QTest::newRow("name refresh time") << QString(CacheKeys::all_ashare_stock_last_update)
                                           << QVariant(QStringLiteral("2024-05-06T07:08:09.123"));
        QTest::newRow("link order") << QString(CacheKeys::stock_ext_link_order)
                                    << QVariant(QStringList{QStringLiteral("saolei_ths"),
                                                            QStringLiteral("kline_baidu")});
        QTest::newRow("link selection (empty)") << QString(CacheKeys::stock_ext_link_selection)
                                                << QVariant(QStringList{});
    }
    void keyTableSurvivesRestart()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        YdCache::preInit();
        YdCache::set(key, value);
        const QCborValue expected = QCborValue::fromVariant(value);
        QVERIFY(YdCache::get(key).isValid());
        QCOMPARE(YdCache::box()->value(key).toDiagnosticNotation(), expected.toDiagnosticNotation());

        restart();
        // Same value, same form (integers stay integers, booleans booleans), same map order.
        QCOMPARE(YdCache::box()->value(key).toDiagnosticNotation(), expected.toDiagnosticNotation());
        QCOMPARE(YdCache::get(key), expected.toVariant());
    }

    void typedReadsAfterRestart()
    {
        YdCache::preInit();
        YdCache::set(CacheKeys::homestockSelectedSortIndexKeyV2, 4);
        YdCache::set(CacheKeys::homestockSortAscendingKey, false);
        YdCache::set(CacheKeys::stock_ext_link_selection,
                     QStringList{QStringLiteral("kline_baidu"), QStringLiteral("jiankuan")});
        YdCache::set(CacheKeys::all_ashare_stock_map, QVariant::fromValue(orderedNames()));
        YdCache::getInstance()->setSPBool(CacheKeys::has_agreed_privacy_policy, true);
        restart();

        QCOMPARE(YdCache::get<int>(CacheKeys::homestockSelectedSortIndexKeyV2), std::optional<int>(4));
        QCOMPARE(YdCache::get<bool>(CacheKeys::homestockSortAscendingKey), std::optional<bool>(false));
        QCOMPARE(YdCache::get<QStringList>(CacheKeys::stock_ext_link_selection),
                 std::optional<QStringList>(QStringList{QStringLiteral("kline_baidu"), QStringLiteral("jiankuan")}));
        const auto names = YdCache::get<QCborMap>(CacheKeys::all_ashare_stock_map);
        QVERIFY(names);
        QCOMPARE(keysOf(*names), keysOf(orderedNames()));
        QCOMPARE(names->value(QStringLiteral("sh600519")).toString(), QStringLiteral("贵州茅台"));
        QCOMPARE(YdCache::getInstance()->getSP<bool>(CacheKeys::has_agreed_privacy_policy),
                 std::optional<bool>(true));
        // Keys never written read as nothing.
        QCOMPARE(YdCache::get<int>(CacheKeys::homenoteSelectedOrderIndexKey), std::nullopt);
        QVERIFY(!YdCache::get(CacheKeys::selectedDateSourceKey).isValid());
        QCOMPARE(YdCache::getInstance()->getSP<bool>(QStringLiteral("neverWritten")), std::nullopt);
    }

    void lastWriteWinsAcrossRestart()
    {
        YdCache::preInit();
        for (int i = 0; i <= 200; ++i) {
            YdCache::set(CacheKeys::homestockSelectedOrderIndexKey, i);
            QCOMPARE(YdCache::get<int>(CacheKeys::homestockSelectedOrderIndexKey), std::optional<int>(i));
        }
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("x"));
        YdCache::set(CacheKeys::selectedDateSourceKey, QVariant()); // removes
        restart();
        QCOMPARE(YdCache::get<int>(CacheKeys::homestockSelectedOrderIndexKey), std::optional<int>(200));
        QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey), std::nullopt);
    }

    void nestedMapsReadBackWithTextKeysAndFreshCopies()
    {
        YdCache::preInit();
        // A map inside a list inside a map, with keys that are not texts.
        QCborMap inner;
        inner.insert(7, QStringLiteral("seven"));
        inner.insert(QCborValue(true), 1);
        QCborMap outer;
        outer.insert(1, QCborArray{inner, QStringLiteral("plain")});
        outer.insert(QStringLiteral("k"), QCborMap{{2.5, QStringLiteral("x")}});
        YdCache::set(QStringLiteral("nested"), QVariant::fromValue(outer));

        for (int pass = 0; pass < 2; ++pass) {
            const auto map = YdCache::get<QVariantMap>(QStringLiteral("nested"));
            QVERIFY(map);
            QCOMPARE(map->keys(), (QStringList{QStringLiteral("1"), QStringLiteral("k")}));
            const QVariantList list = map->value(QStringLiteral("1")).toList();
            QCOMPARE(list.size(), 2);
            const QVariantMap innerRead = list.at(0).toMap();
            QCOMPARE(innerRead.value(QStringLiteral("7")).toString(), QStringLiteral("seven"));
            QCOMPARE(innerRead.value(QStringLiteral("true")).toInt(), 1);
            QCOMPARE(map->value(QStringLiteral("k")).toMap().value(QStringLiteral("2.5")).toString(),
                     QStringLiteral("x"));

            const auto cbor = YdCache::get<QCborMap>(QStringLiteral("nested"));
            QVERIFY(cbor);
            const QCborMap innerCbor = cbor->value(QStringLiteral("1")).toArray().at(0).toMap();
            QCOMPARE(keysOf(innerCbor), (QStringList{QStringLiteral("7"), QStringLiteral("true")}));
            restart();
        }

        // Changing what get returned changes nothing stored until it is set.
        YdCache::set(CacheKeys::dateSourceListKey, QVariantList{entry(QStringLiteral("a"), QStringLiteral("/a.db"))});
        auto list = *YdCache::get<QVariantList>(CacheKeys::dateSourceListKey);
        QVariantMap first = list[0].toMap();
        first[QStringLiteral("name")] = QStringLiteral("changed");
        list[0] = first;
        list.append(entry(QStringLiteral("b"), QStringLiteral("/b.db")));
        auto cbor = *YdCache::get<QCborArray>(CacheKeys::dateSourceListKey);
        cbor.append(QStringLiteral("more"));
        const auto again = YdCache::get<QVariantList>(CacheKeys::dateSourceListKey);
        QCOMPARE(again->size(), 1);
        QCOMPARE(again->at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("a"));
    }

    void nothingBeforePreInit()
    {
        QCOMPARE(YdCache::box(), nullptr);
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("early"));
        QVERIFY(!YdCache::get(CacheKeys::selectedDateSourceKey).isValid());
        QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey), std::nullopt);
        QVERIFY(!QFile::exists(boxFile()));

        YdCache *first = YdCache::preInit();
        QCOMPARE(YdCache::preInit(), first);
        QCOMPARE(YdCache::getInstance(), first);
        QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey), std::nullopt);
    }

    void getInstanceOpensTheStores()
    {
        YdCache::getInstance()->setSPBool(CacheKeys::has_agreed_privacy_policy, true);
        YdCache::set(CacheKeys::stockedit_trade_list_filter, QStringLiteral("all"));
        restart();
        QCOMPARE(YdCache::get<QString>(CacheKeys::stockedit_trade_list_filter),
                 std::optional<QString>(QStringLiteral("all")));
        QCOMPARE(YdCache::getInstance()->getSP<bool>(CacheKeys::has_agreed_privacy_policy),
                 std::optional<bool>(true));
    }

    void wrongTypeReadsAsAbsentAndStays()
    {
        YdCache::preInit();
        YdCache::set(CacheKeys::homestockSelectedOrderIndexKey, QStringLiteral("2"));
        YdCache::set(CacheKeys::dateSourceListKey, QVariantMap{{QStringLiteral("name"), QStringLiteral("a")}});
        YdCache::set(CacheKeys::stock_ext_link_order, QVariantList{QStringLiteral("a"), 3});

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("homestockSelectedOrderIndexKey.*read as absent"));
        QCOMPARE(YdCache::get<int>(CacheKeys::homestockSelectedOrderIndexKey), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dateSourceListKey.*read as absent"));
        QCOMPARE(YdCache::get<QVariantList>(CacheKeys::dateSourceListKey), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stock_ext_link_order.*read as absent"));
        QCOMPARE(YdCache::get<QStringList>(CacheKeys::stock_ext_link_order), std::nullopt);
        // A real is not an integer, but an integer is a real.
        YdCache::set(QStringLiteral("real"), 1.5);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"real\".*read as absent"));
        QCOMPARE(YdCache::get<int>(QStringLiteral("real")), std::nullopt);
        QCOMPARE(YdCache::get<double>(CacheKeys::homestockSelectedSortIndexKeyV2), std::nullopt);
        YdCache::set(CacheKeys::homestockSelectedSortIndexKeyV2, 2);
        QCOMPARE(YdCache::get<double>(CacheKeys::homestockSelectedSortIndexKeyV2), std::optional<double>(2.0));

        restart();
        // The stored value is untouched, for its owner to read or replace.
        QCOMPARE(YdCache::get<QString>(CacheKeys::homestockSelectedOrderIndexKey),
                 std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(YdCache::get(CacheKeys::stock_ext_link_order).toList().size(), 2);
    }

    void damagedBoxIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("{\"selectedDateSourceKey\": \"ab\"}");
        const QByteArray whole = QCborValue(QCborMap{{QStringLiteral("selectedDateSourceKey"),
                                                      QStringLiteral("ab")}}).toCbor();
        QTest::newRow("cut short") << whole.left(whole.size() - 3);
        QTest::newRow("trailing bytes") << whole + QByteArray("\x01", 1);
        QTest::newRow("not a map") << QCborValue(QCborArray{1, 2}).toCbor();
        QTest::newRow("empty") << QByteArray();
    }
    void damagedBoxIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(AppPaths::current().documents()));
        QFile f(boxFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("yd_cache.cbor.*kept as .*damaged"));
        YdCache::preInit();
        QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey), std::nullopt);

        const QStringList aside = QDir(AppPaths::current().documents())
                                      .entryList({QStringLiteral("yd_cache.cbor.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(AppPaths::current().documents() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);

        // The app goes on with a fresh box.
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("new"));
        restart();
        QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey),
                 std::optional<QString>(QStringLiteral("new")));
    }

    // A store that is there but cannot be opened is not damaged: it stays as it is, this run works from
    // memory without writing it, and the next start reads it again.
    void unreadableStoreIsLeftAlone_data()
    {
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("folder"); // a folder in the file's place, else a file without permission
        QTest::newRow("box without permission") << true << false;
        QTest::newRow("preferences without permission") << false << false;
        QTest::newRow("box is a folder") << true << true;
        QTest::newRow("preferences are a folder") << false << true;
    }
    void unreadableStoreIsLeftAlone()
    {
        QFETCH(bool, box);
        QFETCH(bool, folder);
#ifdef Q_OS_UNIX
        if (!folder && geteuid() == 0)
            QSKIP("permissions do not stop the superuser");
#else
        if (!folder)
            QSKIP("file permissions are POSIX ones");
#endif
        const QString path = box ? boxFile() : AppPaths::current().settings() + QStringLiteral("/preferences.cbor");
        const QString key = box ? QString(CacheKeys::selectedDateSourceKey) : QString(CacheKeys::has_agreed_privacy_policy);
        const QByteArray stored = QCborValue(QCborMap{{key, box ? QCborValue(QStringLiteral("mine")) : QCborValue(true)}}).toCbor();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
            f.close();
            QVERIFY(QFile::setPermissions(path, {}));
        }

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cbor cannot be read .*left as it is"));
        YdCache *cache = YdCache::preInit();
        QVERIFY(YdCache::hasUnreadableStore());
        YdCache::set(CacheKeys::selectedDateSourceKey, QStringLiteral("this run"));
        cache->setSPBool(CacheKeys::has_agreed_privacy_policy, false);
        QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey), std::optional<QString>(QStringLiteral("this run")));
        QCOMPARE(cache->getSP<bool>(CacheKeys::has_agreed_privacy_policy), std::optional<bool>(false));
        YdCache::flush();

        // Nothing renamed, nothing written in its place.
        const QFileInfo info(path);
        QVERIFY(info.exists());
        QCOMPARE(info.isDir(), folder);
        QVERIFY(QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::AllEntries).isEmpty());
        if (folder) {
            QVERIFY(QDir(path).removeRecursively());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
            f.close();
        } else {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), stored);
        }

        // The next start reads it again.
        restart();
        QVERIFY(!YdCache::hasUnreadableStore());
        if (box)
            QCOMPARE(YdCache::get<QString>(CacheKeys::selectedDateSourceKey), std::optional<QString>(QStringLiteral("mine")));
        else
            QCOMPARE(YdCache::getInstance()->getSP<bool>(CacheKeys::has_agreed_privacy_policy), std::optional<bool>(true));
    }

    void failedWriteIsReported()
    {
        // A file where the folder should be: the folder cannot be made.
        const QString blocker = m_home->file(QStringLiteral("blocker"));
        QFile b(blocker);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        KeyValueFile store(blocker + QStringLiteral("/store.cbor"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the folder"));
        QFuture<void> f = store.setValue(QStringLiteral("k"), 1);
        bool failed = false;
        try {
            f.waitForFinished();
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(store.value(QStringLiteral("k")).toInteger(), 1); // still visible in memory
    }
};

QTEST_GUILESS_MAIN(TestYdCache)
#include "tst_yd_cache.moc"

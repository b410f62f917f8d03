/*
 * Checks the Chinese and English text tables, the lookup of a key for a locale, the signal on a
 * language change and the joining of text parts. The current language is shared by the whole
 * process, so tests that switch it depend on cleanup() to put Chinese back. The last test reads
 * the program's own source files, collects the keys they look up and compares them with the table;
 * it needs the source folder in an environment variable.
 */
#include "common/langs/langs.h"
#include "common/langs/translation_library.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

class TestTranslationLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The signal test counts its first switch to English as a change, which holds only if the
    // language before it was Chinese.
    void cleanup() { Langs::setCurrent(AppLang::Zh); }

    void bothTablesHoldTheSameKeys()
    {
        const auto &tables = TranslationLibrary::keys();
        QCOMPARE(tables.size(), 2);
        QCOMPARE(tables[0].first, QStringLiteral("zh"));
        QCOMPARE(tables[1].first, QStringLiteral("en"));
        const QStringList &order = TranslationLibrary::keyOrder();
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), order.size()); // no key twice
        QVERIFY(order.size() >= 192); // the screens' keys, and those added for icon buttons and toasts
        // The keys in order are distinct. A table of the same size that contains each of them can
        // hold no further key, so both tables have equal key sets.
        for (const auto &t : tables) {
            QCOMPARE(t.second.size(), order.size());
            for (const QString &key : order) {
                QVERIFY2(t.second.contains(key), qPrintable(t.first + u' ' + key));
                // An empty text would leave a blank on the screen, so it counts as missing.
                QVERIFY2(!t.second.value(key).isEmpty(), qPrintable(t.first + u' ' + key));
            }
        }
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("zh") << "zh_CN" << "baochun" << QStringLiteral("保存");
        QTest::newRow("en") << "en_US" << "baochun" << "Save";
        QTest::newRow("language only") << "en" << "shezhi" << "Setting";
        QTest::newRow("other country") << "en_GB" << "guanyu" << "About";
        // There is one Chinese table: a traditional locale gets the simplified text too.
        QTest::newRow("traditional zh") << "zh_TW" << "guanyu" << QStringLiteral("关于");
        QTest::newRow("other language falls back to zh") << "fr_FR" << "guanyu" << QStringLiteral("关于");
        // An unknown key is returned as it is. joinedParts_data() uses this to pass "ACME" through
        // the lookup.
        QTest::newRow("unknown key stands for itself") << "en_US" << "noSuchKey" << "noSuchKey";
        QTest::newRow("leading space kept") << "en_US" << "msgYu" << " at ";
        QTest::newRow("trailing space kept") << "en_US" << "msgNiguanzhude" << "Your watch ";
        QTest::newRow("follow system typo mended") << "zh_CN" << "gensuixitong" << QStringLiteral("跟随系统");
        QTest::newRow("ttm typo mended zh") << "zh_CN" << "shiyin" << QStringLiteral("市盈(TTM)");
        QTest::newRow("ttm typo mended en") << "en_US" << "shiyin" << "P/E(TTM)";
        // The lookup does not fill in placeholders; %s comes back for the caller to replace.
        QTest::newRow("placeholder") << "en_US" << "quanlianggupiaoshuaxinchenggong" << "Refresh success: %s";
    }
    void lookup()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // The locale is passed along, so this lookup does not depend on the current language.
        QCOMPARE(Langs::text(key, QLocale(locale)), text);
    }

    void switchChangesCurrentLookupAndNotifies()
    {
        // The spy is connected before the first switch, or that signal would be lost.
        QSignalSpy changes(Lang::instance(), &Lang::languageChanged);
        Langs::setLocale(QLocale(QStringLiteral("en_US")));
        QCOMPARE(Lang::instance()->code(), QStringLiteral("en"));
        QCOMPARE(Langs::text(u"queren"), QStringLiteral("Confirm"));
        QCOMPARE(changes.size(), 1);
        Langs::setLocale(QLocale(QStringLiteral("en_GB"))); // same language: nothing to re-render
        QCOMPARE(changes.size(), 1);
        Langs::setLocale(QLocale(QStringLiteral("zh_CN")));
        QCOMPARE(Langs::text(u"queren"), QStringLiteral("确认"));
        QCOMPARE(changes.size(), 2);
    }

    void joinedMessageKeepsSpaces()
    {
        Langs::setCurrent(AppLang::En);
        // The blanks belong to the texts: "Your watch " and " at " are put together without any
        // added. Trimming the table would give "Your watchACMEat".
        const QString m = Langs::text(u"msgNiguanzhude") + QStringLiteral("ACME") + Langs::text(u"msgYu");
        QCOMPARE(m, QStringLiteral("Your watch ACME at "));
    }

    // Parts of a composed text meet with one space in English and with nothing in Chinese.
    void joinedParts_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        // The language travels as int in the data column and is cast back in joinedParts().
        const int zh = int(AppLang::Zh);
        const int en = int(AppLang::En);
        const QStringList event{QStringLiteral("shijian"), QStringLiteral("jilu")};
        const QStringList enter{QStringLiteral("qingshuru"), QStringLiteral("kaicang"), QStringLiteral("jiage")};
        QTest::newRow("two keys, en") << en << event << QStringLiteral("Event Record");
        QTest::newRow("two keys, zh") << zh << event << QStringLiteral("事件记录");
        QTest::newRow("three keys, en") << en << enter << QStringLiteral("Please enter Open Price");
        QTest::newRow("three keys, zh") << zh << enter << QStringLiteral("请输入开仓价格");
        // The part brings its own blank, so no second one is added.
        QTest::newRow("part ending in a space, en")
            << en << QStringList{QStringLiteral("msgNiguanzhude"), QStringLiteral("ACME")}
            << QStringLiteral("Your watch ACME");
        QTest::newRow("part starting with a space, en")
            << en << QStringList{QStringLiteral("ACME"), QStringLiteral("msgYu")} << QStringLiteral("ACME at ");
        // Empty parts are passed over entirely; a plain join with blanks would leave one on either
        // side of Record.
        QTest::newRow("empty parts leave no space, en")
            << en << QStringList{QString(), QStringLiteral("jilu"), QString()} << QStringLiteral("Record");
    }
    void joinedParts()
    {
        QFETCH(int, lang);
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QStringList parts;
        // An empty key stands for an empty part and is not looked up.
        for (const QString &k : keys)
            parts << (k.isEmpty() ? QString() : Langs::text(k, AppLang(lang)));
        QCOMPARE(Langs::joined(parts, AppLang(lang)), text);
        // The two calls below take no language and use the current one, so it must be set first.
        // All three ways of joining have to agree.
        Langs::setCurrent(AppLang(lang));
        QCOMPARE(Langs::joined(parts), text);
        QCOMPARE(Lang::instance()->join(parts), text);
    }

    void longTextsHaveTheirStructure()
    {
        for (AppLang lang : {AppLang::Zh, AppLang::En}) {
            const QString guide = Langs::text(u"shiyongshuomingall", lang);
            const QStringList lines = guide.split(u'\n');
            QVERIFY(lines.size() > 20);
            QCOMPARE(lines[0], lang == AppLang::Zh ? QStringLiteral("Pelomar使用说明")
                                                   : QStringLiteral("Pelomar User Guide"));
            QVERIFY(lines[1].isEmpty());
            // The opening bracket is counted as the mark of a section title, so using it in
            // running text would break this check.
            const qsizetype sections = guide.count(u'【');
            QCOMPARE(sections, 8);
            // Every one of the six lines must begin with the bullet and a blank; a final line
            // break would add an empty seventh line and fail.
            const QStringList msg = Langs::text(u"xiaoxishuoming", lang).split(u'\n');
            QCOMPARE(msg.size(), 6);
            for (const QString &l : msg)
                QVERIFY2(l.startsWith(QStringLiteral("• ")), qPrintable(l));
        }
    }

    // Every key that a source file looks up must be in the table, or the user sees the bare key.
    void everyKeyUsedInTheSourcesExists()
    {
        // If the variable is not set, root is empty and the check looks for /src/main.cpp. The
        // failure message shows the root that was used.
        const QString root = qEnvironmentVariable("PELOMAR_SOURCE_DIR");
        QVERIFY2(QFile::exists(root + QStringLiteral("/src/main.cpp")), qPrintable(root));
        // Finds calls whose first argument is a string literal, bare or in one of the listed
        // wrappers: Langs::text(u"queren") yields queren. A key that is passed in a variable is
        // not seen.
        static const QRegularExpression uses(QString::fromLatin1(
            "(?:qsTrId|qtTrId|Langs::text|Lang\\.text)\\(\\s*"
            "(?:u|QStringLiteral\\(|QLatin1String\\(|QString\\()?\"([^\"]*)\""));
        // The Chinese table alone is enough, as bothTablesHoldTheSameKeys() shows that the English
        // one has the same keys.
        const TranslationLibrary::Table &zh = TranslationLibrary::keys()[0].second;
        QStringList missing;
        // Guards against an empty success: a pattern or folder that no longer fits would find no
        // key and so none missing.
        bool sawOwnUse = false;
        for (const QString &folder : {QStringLiteral("/src"), QStringLiteral("/tests/qml")}) {
        QDirIterator it(root + folder, {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                        QStringLiteral("*.js")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = uses.globalMatch(source); m.hasNext();) {
                const QString key = m.next().captured(1);
                sawOwnUse = true;
                // Missing keys are gathered with their file, so one run names them all instead of
                // stopping at the first.
                if (!zh.contains(key))
                    missing << QDir(root).relativeFilePath(path) + u':' + key;
            }
        }
        }
        QVERIFY2(sawOwnUse, "the scan found no lookup at all");
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    }
};

QTEST_GUILESS_MAIN(TestTranslationLibrary)
#include "tst_translation_library.moc"

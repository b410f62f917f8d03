/*
 * Runs the settings service against a preferences store in a temporary home: what init() makes of
 * stored values, and how changes are written. A change of theme or locale shows in the observable
 * value at once, while the returned future finishes when the write has succeeded or failed. A
 * restart is played by resetting the cache and building a new service, which knows only what was
 * stored. Registry and cache are therefore cleared before the folder goes.
 */
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "utils/key_value_file.h"
#include "utils/registry.h"
#include "utils/shared_preferences.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using ThemeMode = GlobalService::ThemeMode;

// Writes the values straight into the preferences file, then starts over as a new run would.
void storeAndRestart(const QCborMap &values)
{
    // Going past the service lets a test plant values that its change methods cannot write, such
    // as a number for the theme or an unsupported language.
    KeyValueFile *prefs = SharedPreferences::getInstance();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        prefs->setValue(it.key().toString(), it.value());
    YdCache::resetForTests();
}

// init() reads the stored settings; a service without it still has the system's locale and theme
// mode. It has no parent, so the returned pointer is its only owner.
std::unique_ptr<GlobalService> startService()
{
    auto service = std::make_unique<GlobalService>(nullptr);
    service->init();
    return service;
}

// Waits up to five seconds and reports a timeout and a failed write alike as false. qWaitFor keeps
// the event loop running, so work that is delivered to this thread after the write can happen too.
bool waitFor(QFuture<void> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 5000))
        return false;
    try {
        // The future is finished by now, so this does not block; it is called because it rethrows
        // an exception stored in the future, which isFinished() does not reveal.
        future.waitForFinished();
    } catch (...) {
        return false;
    }
    return true;
}

// Asks the preferences, not the service, so a test sees what was stored and not merely the value
// the service holds.
QCborValue storedValue(const QString &key)
{
    return SharedPreferences::getInstance()->value(key);
}

} // namespace

class TestGlobalService : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        // The language is process-wide and a test below switches it to English, so each test
        // starts again from Chinese.
        Langs::setCurrent(AppLang::Zh);
    }
    void cleanup()
    {
        // The QML test leaves its service in the global registry; it has to go before the cache
        // and the folder it works with.
        Registry::global().clear();
        YdCache::resetForTests();
        m_home.reset();
    }

    void defaults()
    {
        GlobalService service(nullptr);
        // Before init: the system's locale and theme mode.
        QCOMPARE(service.locale(), QLocale::system());
        QCOMPARE(service.themeMode(), ThemeMode::System);

        // Connected before init(), to show that the step from System to the default Dark is
        // announced, and just once.
        QSignalSpy themeSpy(&service, &GlobalService::themeModeChanged);
        service.init();
        QCOMPARE(service.locale(), QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(service.rxLocale(), service.locale());
        QCOMPARE(service.themeMode(), ThemeMode::Dark);
        QCOMPARE(service.rxThemeMode(), ThemeMode::Dark);
        QCOMPARE(service.nearBSPoint(), 0.03);
        QCOMPARE(service.lofEnabled(), false);
        QCOMPARE(service.msgRedDotEnabled(), true);
        QCOMPARE(service.msgHoldFilterEnabled(), true);
        QCOMPARE(themeSpy.count(), 1);
    }

    void storedLanguage_data()
    {
        QTest::addColumn<QCborValue>("stored");
        QTest::addColumn<QLocale>("expected");
        QTest::addColumn<bool>("warns");
        const QLocale zh(QLocale::Chinese, QLocale::China);
        QTest::newRow("en") << QCborValue(QStringLiteral("en")) << QLocale(QLocale::English, QLocale::UnitedStates)
                            << false;
        QTest::newRow("zh") << QCborValue(QStringLiteral("zh")) << zh << false;
        QTest::newRow("empty") << QCborValue(QString()) << zh << false;
        // There are two different fallbacks: an absent or empty code means Chinese, whereas a text
        // that is not a known code leaves the system locale from construction in place.
        QTest::newRow("fr keeps the system locale") << QCborValue(QStringLiteral("fr")) << QLocale::system() << false;
        QTest::newRow("zh_CN is not a language code")
            << QCborValue(QStringLiteral("zh_CN")) << QLocale::system() << false;
        // A value that is not text counts as absent, so it leads to Chinese and not to the system
        // locale, and it is reported with a warning.
        QTest::newRow("wrong type reads as absent") << QCborValue(true) << zh << true;
    }
    void storedLanguage()
    {
        QFETCH(QCborValue, stored);
        QFETCH(QLocale, expected);
        QFETCH(bool, warns);
        storeAndRestart({{QString(GlobalService::languageCodeKey), stored}});
        // Has to be announced before the service starts, because init() prints the warning. It
        // also works as a check: Qt Test fails the test if the announced message never comes.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("languageCodeKey.*read as absent"));
        auto service = startService();
        QCOMPARE(service->locale(), expected);
        QCOMPARE(service->rxLocale(), expected);
    }

    void storedTheme_data()
    {
        QTest::addColumn<QCborValue>("stored");
        QTest::addColumn<ThemeMode>("expected");
        QTest::addColumn<bool>("warns");
        QTest::newRow("light") << QCborValue(QStringLiteral("light")) << ThemeMode::Light << false;
        QTest::newRow("dark") << QCborValue(QStringLiteral("dark")) << ThemeMode::Dark << false;
        QTest::newRow("system") << QCborValue(QStringLiteral("system")) << ThemeMode::System << false;
        // Names are compared with case, so "Light" is an unknown text. Unknown and empty texts
        // give System, but a value of the wrong type counts as absent and gives the default, Dark.
        QTest::newRow("other text") << QCborValue(QStringLiteral("Light")) << ThemeMode::System << false;
        QTest::newRow("empty text") << QCborValue(QString()) << ThemeMode::System << false;
        QTest::newRow("wrong type reads as absent") << QCborValue(2) << ThemeMode::Dark << true;
    }
    void storedTheme()
    {
        QFETCH(QCborValue, stored);
        QFETCH(ThemeMode, expected);
        QFETCH(bool, warns);
        storeAndRestart({{QString(GlobalService::themeCodeKey), stored}});
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("themeCodeKey.*read as absent"));
        auto service = startService();
        QCOMPARE(service->themeMode(), expected);
        QCOMPARE(service->rxThemeMode(), expected);
    }

    void storedSwitchesAndThreshold()
    {
        // All four values differ from the defaults 0.03, false, true and true, so a setting that
        // was not read would be noticed.
        storeAndRestart({{QString(GlobalService::nearBSPointKey), 0.05},
                         {QString(GlobalService::lofEnabledKey), true},
                         {QString(GlobalService::msgRedDotEnabledKey), false},
                         {QString(GlobalService::msgHoldFilterEnabledKey), false}});
        auto service = startService();
        QCOMPARE(service->nearBSPoint(), 0.05);
        QCOMPARE(service->lofEnabled(), true);
        QCOMPARE(service->msgRedDotEnabled(), false);
        QCOMPARE(service->msgHoldFilterEnabled(), false);
    }

    void wronglyTypedSettingsReadAsDefaults()
    {
        // There is no conversion between types: the text "0.05" is no number, 1 is no bool and
        // "false" is no bool either.
        storeAndRestart({{QString(GlobalService::nearBSPointKey), QStringLiteral("0.05")},
                         {QString(GlobalService::lofEnabledKey), 1},
                         {QString(GlobalService::msgRedDotEnabledKey), QStringLiteral("false")}});
        // One warning per key is expected. The fourth switch is not stored at all, and being
        // absent is no reason to warn.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nearBSPoint.*read as absent"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lofEnabled.*read as absent"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("msgRedDotEnabled.*read as absent"));
        auto service = startService();
        QCOMPARE(service->nearBSPoint(), 0.03);
        QCOMPARE(service->lofEnabled(), false);
        QCOMPARE(service->msgRedDotEnabled(), true);
        // The stored values stay until a change writes them.
        QCOMPARE(storedValue(GlobalService::nearBSPointKey).toString(), QStringLiteral("0.05"));
        // The change replaces the mistyped entry with a proper number under the same key, so the
        // next start can read it.
        QVERIFY(waitFor(service->changeNearBSPoint(0.04)));
        QCOMPARE(storedValue(GlobalService::nearBSPointKey).toDouble(), 0.04);
    }

    void changeThemeModeStoresItsName_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << ThemeMode::Light << QStringLiteral("light");
        QTest::newRow("system") << ThemeMode::System << QStringLiteral("system");
        QTest::newRow("dark") << ThemeMode::Dark << QStringLiteral("dark");
    }
    void changeThemeModeStoresItsName()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, stored);
        {
            auto service = startService();
            // Dark is already the default, so the service first goes to Light; otherwise the step
            // to Dark would be no change, and the test expects a signal from it.
            if (mode == ThemeMode::Dark)
                QVERIFY(waitFor(service->changeThemeMode(ThemeMode::Light)));
            // Created after that preparation, so only the change under test is counted.
            QSignalSpy spy(service.get(), &GlobalService::themeModeChanged);
            QFuture<void> write = service->changeThemeMode(mode);
            // Checked before waiting: neither the signal nor the new value depends on the write
            // being finished.
            QCOMPARE(spy.count(), 1); // observers see the mode at once
            QCOMPARE(service->rxThemeMode(), mode);
            QVERIFY(waitFor(write));
            QCOMPARE(storedValue(GlobalService::themeCodeKey).toString(), stored);
        }
        YdCache::resetForTests();
        // The service from the block above is gone and the cache reset, so the mode can come only
        // from the stored name.
        QCOMPARE(startService()->themeMode(), mode);
    }

    void changeLocaleSwitchesTheAppAfterTheWrite()
    {
        {
            auto service = startService();
            QSignalSpy switched(service.get(), &GlobalService::appLocaleSwitched);
            // The order matters here: the observable locale changes at once, but the app's
            // language follows only when the write has completed. Until then Langs still says
            // Chinese.
            QFuture<void> write = service->changeLocale(QLocale(QStringLiteral("en")));
            QCOMPARE(service->rxLocale().language(), QLocale::English);
            QCOMPARE(Langs::current(), AppLang::Zh); // not before the write has completed
            QVERIFY(waitFor(write));
            QCOMPARE(storedValue(GlobalService::languageCodeKey).toString(), QStringLiteral("en"));
            QCOMPARE(Langs::current(), AppLang::En);
            // A default-built QLocale is the application's default locale, so this shows that
            // number and date formatting switched along with the texts.
            QCOMPARE(QLocale().language(), QLocale::English);
            QCOMPARE(switched.count(), 1);
        }
        YdCache::resetForTests();
        // Only the language code "en" is stored; the country is filled in at the next start, as
        // for the "en" row of storedLanguage.
        QCOMPARE(startService()->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void changesSurviveRestart()
    {
        {
            auto service = startService();
            QSignalSpy near(service.get(), &GlobalService::nearBSPointChanged);
            // This change and the three after it move away from the defaults, so after the restart
            // a lost write would read as the default and fail.
            QVERIFY(waitFor(service->changeNearBSPoint(0.05)));
            QCOMPARE(near.count(), 1);
            QVERIFY(waitFor(service->changeLofEnabled(true)));
            QVERIFY(waitFor(service->changeMsgRedDotEnabled(false)));
            QVERIFY(waitFor(service->changeMsgHoldFilterEnabled(false)));
        }
        YdCache::resetForTests();
        auto service = startService();
        QCOMPARE(service->nearBSPoint(), 0.05);
        QCOMPARE(service->lofEnabled(), true);
        QCOMPARE(service->msgRedDotEnabled(), false);
        QCOMPARE(service->msgHoldFilterEnabled(), false);
    }

    void sharesThePreferencesStoreWithTheCache()
    {
        // Start-up opens both at once; neither may write over the other's keys.
        YdCache *cache = YdCache::preInit();
        auto service = startService();
        // The cache writes first and the service second, to the same store. If the service wrote
        // back its own earlier copy, the flag set here would be lost.
        cache->setSPBool(CacheKeys::has_agreed_privacy_policy, true);
        QVERIFY(waitFor(service->changeLofEnabled(true)));
        YdCache::resetForTests();
        // Compared as an optional, so that an absent key is told apart from a stored false.
        QCOMPARE(YdCache::preInit()->getSP<bool>(CacheKeys::has_agreed_privacy_policy), std::optional<bool>(true));
        QCOMPARE(startService()->lofEnabled(), true);
    }

    void failedWriteIsRaisedAndLocaleStays()
    {
        // The settings folder cannot be made: a file stands where it should be.
        AppPaths paths = AppPaths::current();
        QFile blocker(m_home->file(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A path below an ordinary file can never become a folder, whatever rights the user has,
        // so the write is certain to fail.
        paths.setSettings(blocker.fileName() + QStringLiteral("/pelomar"));
        AppPaths::setCurrent(paths);

        // Starting is not affected by the unusable folder: nothing is stored there, so the
        // defaults apply, and only the write fails.
        auto service = startService();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the folder"));
        QFuture<void> write = service->changeLocale(QLocale(QStringLiteral("en")));
        // waitFor() is not used, as it turns the exception into false and the test wants to see
        // its type.
        QVERIFY(QTest::qWaitFor([&] { return write.isFinished(); }, 5000));
        // The failure travels inside the future and is rethrown here; a caller that never looks at
        // the future would not learn of it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, write.waitForFinished());
        QCOMPARE(service->rxLocale().language(), QLocale::English); // the observable keeps the new value
        QCOMPARE(Langs::current(), AppLang::Zh);                     // the app did not switch

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the folder"));
        // The warning is announced again because an ignored message is used up by one match. The
        // failed theme change is not taken back either: the mode stays Light for this run.
        write = service->changeThemeMode(ThemeMode::Light);
        QVERIFY(QTest::qWaitFor([&] { return write.isFinished(); }, 5000));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, write.waitForFinished());
        QCOMPARE(service->themeMode(), ThemeMode::Light);
    }

    void visibleToQml()
    {
        // Put into the global registry so that the QML name GlobalService leads to this very
        // object, as the bindings below show by following its changes. The registry holds it, so
        // no unique_ptr may own it too.
        GlobalService *service = Registry::global().put(new GlobalService(nullptr));
        service->init();
        // Declared before the component and the created object, so it is destroyed after both of
        // them.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The three properties are bindings, not copies: they are evaluated again when the service
        // announces a change. Comparing with GlobalService.Dark also checks that the enum is
        // reachable from QML.
        component.setData("import QtQml\nimport Pelomar\nQtObject {\n"
                          "  property bool dark: GlobalService.rxThemeMode === GlobalService.Dark\n"
                          "  property real near: GlobalService.nearBSPoint\n"
                          "  property bool dot: GlobalService.msgRedDotEnabled\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // create() returns null when the text does not compile or the module is not found;
        // errorString() then gives the reason.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("dark").toBool(), true);
        QCOMPARE(object->property("near").toDouble(), 0.03);
        QVERIFY(waitFor(service->changeThemeMode(ThemeMode::Light)));
        QVERIFY(waitFor(service->changeMsgRedDotEnabled(false)));
        // Nothing was assigned to the object, so the new values prove that the change signals
        // reached the bindings.
        QCOMPARE(object->property("dark").toBool(), false);
        QCOMPARE(object->property("dot").toBool(), false);
    }
};

// Creates the application object before the tests run; the waits in waitFor() and the QML engine
// depend on it.
QTEST_MAIN(TestGlobalService)
#include "tst_global_service.moc"

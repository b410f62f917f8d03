// The message list and message settings controllers on a real data file: the texts of a message in both
// languages, day headers across midnight, opening a message's stock, deleting one message and clearing all.
#include "app/modules/messagelist/controllers/messagelist_controller.h"
#include "app/modules/messagesetting/controllers/messagesetting_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"
#include "support/wait_for_future.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QDir>
#include <QTest>

#include <memory>

#include <sqlite3.h>

namespace {

// The fixed time has one-digit parts throughout (4 March, 09:05:07), so the expected texts also
// show the zero padding. An absent current value is passed as std::nullopt, which is not the same
// as an empty text.
MessageItem message(qint64 condKind, qint64 msgType, std::optional<QString> current,
                    std::optional<QString> target)
{
    MessageItem m;
    m.id = 1;
    m.stockCode = QStringLiteral("sh600000");
    m.stockName = QStringLiteral("X");
    m.condKind = condKind;
    m.msgType = msgType;
    m.currentValue = std::move(current);
    m.targetValue = std::move(target);
    m.createdAt = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    return m;
}

// Waits for a database call and hands back its value. QVERIFY cannot be used here, since it leaves
// with a plain return, so a call that does not finish ends the whole run through qFatal.
template<class T>
T result(const QFuture<T> &future)
{
    if (!waitForFuture(future))
        qFatal("a database call did not finish");
    return future.result();
}

// The same wait for calls without a value.
void finish(const QFuture<void> &future)
{
    if (!waitForFuture(future))
        qFatal("a database call did not finish");
}

} // namespace

class TestMessagelist : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<HudModel> m_hud;
    // Points to the manager put into m_registry and is not deleted by this class. It must not be
    // used after the registry is reset, so cleanup() clears it right then.
    DatabaseManager *m_manager = nullptr;

    // Asks the manager on every call instead of keeping the database, because a test may close it
    // and switch to another one meanwhile.
    AppDatabase &db() { return *m_manager->db(); }

    // Stores a message with an explicit time, so the list order does not depend on when a test
    // runs. The name is "N" plus the code, which makes the title of sh600001
    // "Nsh600001(sh600001)". The defaults 1 and 1 stand for a price condition met on the buy side.
    qint64 addMessage(const QString &code, const QDateTime &at, qint64 kind = 1, qint64 type = 1)
    {
        MessageItemsCompanion c = MessageItemsCompanion::insert(code, QStringLiteral("N") + code, type, kind);
        c.createdAt = at;
        c.currentValue = std::optional<QString>(QStringLiteral("9.8"));
        c.targetValue = std::optional<QString>(QStringLiteral("10"));
        return result(db().addMessage(c));
    }
    // A scope without a navigator, enough for tests that open no other page; lookDetail() builds
    // its own with one.
    std::unique_ptr<RouteScope> scope(const QString &route)
    {
        return std::make_unique<RouteScope>(*m_registry, nullptr, route, QString(), QVariant());
    }

private Q_SLOTS:
    // The order matters: the temporary home comes first, the documents folder must exist before
    // the manager opens its data file, and the cache is prepared before GlobalService reads its
    // switches from it.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(QDir().mkpath(AppPaths::current().documents()));
        YdCache::preInit();
        m_registry = std::make_unique<Registry>();
        m_manager = m_registry->put(new DatabaseManager);
        m_manager->init();
        m_registry->put((new GlobalService(nullptr))->init());
        m_hud = std::make_unique<HudModel>(nullptr);
        // The controllers report through the current HudModel, so making this one current lets the
        // tests read their toasts.
        HudModel::setCurrent(m_hud.get());
        Langs::setCurrent(AppLang::Zh);
    }
    // Takes things down against the order of init(). The HUD is unhooked before it is destroyed,
    // so no dangling pointer stays current, and the database is closed and waited for before the
    // registry and finally the home folder go.
    void cleanup()
    {
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        if (m_manager)
            finish(m_manager->db()->close());
        m_registry.reset();
        m_manager = nullptr;
        YdCache::resetForTests();
        ItemExtras::clear();
        m_home.reset();
        // texts() switches to English and a failed comparison returns early, so the language is
        // put back here and not at the end of that test.
        Langs::setCurrent(AppLang::Zh);
    }

    void texts_data()
    {
        QTest::addColumn<int>("lang");
        // 1 is the price, 2 the market value, 3 the P/E ratio.
        QTest::addColumn<qint64>("kind");
        // 1 gives the letter B and the "below the buy target" wording, 2 gives S and "above the
        // sell target".
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("hasCurrent");
        QTest::addColumn<QString>("titleValue");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("content");

        const int zh = int(AppLang::Zh);
        const int en = int(AppLang::En);
        QTest::newRow("price buy, zh")
            << zh << qint64(1) << qint64(1) << true << QStringLiteral("最新价9.8") << QStringLiteral("价格:满足B")
            << QStringLiteral("你关注的X(sh600000) 于 2026-03-04 09:05:07 达到9.8, 低于买入目标价格10了。");
        QTest::newRow("price buy, en")
            << en << qint64(1) << qint64(1) << true << QStringLiteral("Latest 9.8") << QStringLiteral("Price:MeetB")
            << QStringLiteral("Your watch X(sh600000) at 2026-03-04 09:05:07 reached 9.8, below the buy target "
                              "Price 10.");
        QTest::newRow("pe sell, zh")
            << zh << qint64(3) << qint64(2) << true << QStringLiteral("市盈(TTM)9.8") << QStringLiteral("市盈:满足S")
            << QStringLiteral("你关注的X(sh600000) 于 2026-03-04 09:05:07 达到9.8, 高于卖出目标市盈(TTM)10了。");
        // Without a current value the title is the label alone, and the sentence keeps its shape
        // with nothing between 达到 and the comma.
        QTest::newRow("market value sell, no current value, zh")
            << zh << qint64(2) << qint64(2) << false << QStringLiteral("市值") << QStringLiteral("市值:满足S")
            << QStringLiteral("你关注的X(sh600000) 于 2026-03-04 09:05:07 达到, 高于卖出目标市值10了。");
        // Kind 7 is none of the known three and falls through to the P/E label, in the tag as well
        // as in the title and the sentence.
        QTest::newRow("unknown kind counts as P/E label, en")
            << en << qint64(7) << qint64(1) << true << QStringLiteral("P/E(TTM) 9.8")
            << QStringLiteral("P/E(TTM):MeetB")
            << QStringLiteral("Your watch X(sh600000) at 2026-03-04 09:05:07 reached 9.8, below the buy target "
                              "P/E(TTM) 10.");
    }
    void texts()
    {
        QFETCH(int, lang);
        QFETCH(qint64, kind);
        QFETCH(qint64, type);
        QFETCH(bool, hasCurrent);
        QFETCH(QString, titleValue);
        QFETCH(QString, tag);
        QFETCH(QString, content);
        Langs::setCurrent(AppLang(lang));
        const MessageItem m = message(kind, type, hasCurrent ? std::optional<QString>(QStringLiteral("9.8"))
                                                             : std::nullopt,
                                      QStringLiteral("10"));
        QCOMPARE(MessageTexts::msgTitleName(m), QStringLiteral("X(sh600000)"));
        QCOMPARE(MessageTexts::msgTitleValue(m), titleValue);
        QCOMPARE(MessageTexts::msgConditionTag(m), tag);
        QCOMPARE(MessageTexts::msgContent(m), content);
    }

    // The tag ends up as rich text, so markup characters in it must be escaped while the tags
    // added around B and S must not be: "<i>S&" keeps a visible <i>, and only its S is wrapped.
    // The lower-case b passes through unchanged.
    void styledTagEscapesAndColoursOnlyBAndS()
    {
        QCOMPARE(MessageTexts::conditionTagStyled(QStringLiteral("价格:满足B")),
                 QStringLiteral("价格:满足<b><font color=\"#EF5350\">B</font></b>"));
        QCOMPARE(MessageTexts::conditionTagStyled(QStringLiteral("<i>S&")),
                 QStringLiteral("&lt;i&gt;<b><font color=\"#42A5F5\">S</font></b>&amp;"));
        QCOMPARE(MessageTexts::buildConditionLetterSpan(QLatin1Char('b')), QStringLiteral("b"));
    }

    void listIsNewestFirstWithDayHeadersAndMarksAllRead()
    {
        // 30 seconds past midnight, so that going back one minute lands on the day before. Two
        // messages 60 seconds apart then need different headers, which shows that days are split
        // by calendar date and not by elapsed time.
        const QDateTime today = QDateTime(QDate::currentDate(), QTime(0, 0, 30));
        const QDateTime lateYesterday = today.addSecs(-60); // 23:59:30 of the day before
        addMessage(QStringLiteral("sh600001"), lateYesterday.addSecs(-3600));
        addMessage(QStringLiteral("sh600002"), lateYesterday);
        addMessage(QStringLiteral("sh600003"), today);
        addMessage(QStringLiteral("sh600004"), today.addSecs(60));
        addMessage(QStringLiteral("sh600005"), today.addSecs(120));
        // Taken before the list exists: all five are unread. After loading the same count is 0, so
        // opening the list is what marks them read.
        QCOMPARE(result(db().getUnreadMessageCount()), 5);

        auto s = scope(QStringLiteral("/messagelist"));
        MessagelistController list(*s);
        QAbstractItemModelTester tester(list.messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(list.loaded());
        MessageListModel *model = list.messages();
        QCOMPARE(model->rowCount(), 5);

        QStringList names;
        QStringList headers;
        for (int i = 0; i < model->rowCount(); ++i) {
            names << model->data(model->index(i), MessageListModel::TitleNameRole).toString();
            headers << model->data(model->index(i), MessageListModel::DayHeaderRole).toString();
        }
        QCOMPARE(names, (QStringList{"Nsh600005(sh600005)", "Nsh600004(sh600004)", "Nsh600003(sh600003)",
                                     "Nsh600002(sh600002)", "Nsh600001(sh600001)"}));
        const QString todayText = today.date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString yesterdayText = lateYesterday.date().toString(QStringLiteral("yyyy-MM-dd"));
        // A header stands on the first row of its day and is empty on the rest: rows 0 to 2 are
        // today, rows 3 and 4 yesterday.
        QCOMPARE(headers, (QStringList{todayText, "", "", yesterdayText, ""}));
        QCOMPARE(result(db().getUnreadMessageCount()), 0);

        // Deleting the first message of yesterday moves the header to the next one.
        const qint64 yesterdayFirst = model->data(model->index(3), MessageListModel::IdRole).toLongLong();
        list.deleteMsg(yesterdayFirst);
        QTRY_COMPARE(model->rowCount(), 4);
        // sh600001 moved up into row 3. It had no header before, so the model has to work the
        // header out again after a removal.
        QCOMPARE(model->data(model->index(3), MessageListModel::DayHeaderRole).toString(), yesterdayText);
        // The row is gone from the data file too, not just from the model.
        QCOMPARE(result(db().getMessages()).size(), 4);
    }

    void lookDetail_data()
    {
        QTest::addColumn<QString>("state"); // "stored", "recycle bin", "gone"
        QTest::addColumn<bool>("opens");
        QTest::newRow("stored stock opens the editor") << QStringLiteral("stored") << true;
        QTest::newRow("stock in the recycle bin") << QStringLiteral("recycle bin") << false;
        QTest::newRow("stock deleted for good") << QStringLiteral("gone") << false;
    }
    // A message holds just the stock's code, so the stock is looked up when the message is opened.
    // A missing stock and one in the recycle bin end the same way: a toast and no page.
    void lookDetail()
    {
        QFETCH(QString, state);
        QFETCH(bool, opens);
        const QString code = QStringLiteral("sz000001");
        if (state != QLatin1String("gone")) {
            StockItemsCompanion stock = StockItemsCompanion::insert(QStringLiteral("sz"), QStringLiteral("S1"), code);
            // The binned stock is still a stored row, with its delete flag set; for "gone" no row
            // is inserted at all.
            stock.opDelete = state == QLatin1String("recycle bin");
            result(db().addStock(stock));
        }
        addMessage(code, QDateTime::currentDateTime());

        AppNavigator navigator(*m_registry);
        RouteScope s(*m_registry, &navigator, QStringLiteral("/messagelist"), QString(), QVariant());
        MessagelistController list(s);
        QTRY_VERIFY(list.loaded());
        // Attached once the list has loaded, so it counts what the click causes.
        QSignalSpy pushes(&navigator, &AppNavigator::pushRequested);
        list.clickLookDetail(list.messages()->rows().first().id);
        if (opens) {
            QTRY_COMPARE(pushes.size(), 1);
            // Argument 1 of the signal is the route and argument 2 the value handed to the page,
            // here the whole stock row.
            QCOMPARE(pushes.first().at(1).toString(), QStringLiteral("/stockedit"));
            QCOMPARE(pushes.first().at(2).value<StockItem>().code, code);
            QVERIFY(!m_hud->toastVisible());
        } else {
            // The toast is awaited first. It shows that the lookup is over, so the check for no
            // push below cannot pass merely by being too early.
            QTRY_VERIFY(m_hud->toastVisible());
            QCOMPARE(m_hud->toastText(), QStringLiteral("股票不存在"));
            QCOMPARE(pushes.size(), 0);
        }
    }

    void clearAllEmptiesTheListBelowThenToasts()
    {
        addMessage(QStringLiteral("sh600001"), QDateTime::currentDateTime());
        addMessage(QStringLiteral("sh600002"), QDateTime::currentDateTime());
        auto listScope = scope(QStringLiteral("/messagelist"));
        // The list is registered in its scope and made by find(). That is how the settings page's
        // clearing can reach the list below it, which a controller on the stack would not allow.
        listScope->lazyPut<MessagelistController>([&] { return new MessagelistController(*listScope); });
        MessagelistController *list = listScope->find<MessagelistController>();
        // Waits for both rows first; a list that had not loaded yet would look emptied from the
        // start.
        QTRY_COMPARE(list->messages()->rowCount(), 2);

        auto settingScope = std::make_unique<RouteScope>(*m_registry, nullptr, QStringLiteral("/messagesetting"),
                                                         QString(), QVariant());
        MessagesettingController settings(*settingScope);
        // The toast comes only after the list below shows nothing.
        bool emptyAtToast = false;
        // The row count is read inside the signal, at the moment the toast shows. Checked after
        // the call, the list would be empty in either order.
        connect(m_hud.get(), &HudModel::toastChanged, this, [&] {
            if (m_hud->toastVisible())
                emptyAtToast = list->messages()->rowCount() == 0;
        });
        finish(settings.clearAllMessages());
        QVERIFY(emptyAtToast);
        QCOMPARE(m_hud->toastText(), QStringLiteral("已清空"));
        QCOMPARE(result(db().getMessages()).size(), 0);
    }

    void clearAllThatFailsSaysSoAndKeepsTheList()
    {
        addMessage(QStringLiteral("sh600001"), QDateTime::currentDateTime());
        auto listScope = scope(QStringLiteral("/messagelist"));
        listScope->lazyPut<MessagelistController>([&] { return new MessagelistController(*listScope); });
        MessagelistController *list = listScope->find<MessagelistController>();
        QTRY_COMPARE(list->messages()->rowCount(), 1);

        // Another program makes every delete of a message fail.
        const QString path = m_manager->path();
        // The app's connection is closed before a second one changes the schema, and
        // switchDatabase() then opens the same path again. The trigger is part of the file, so it
        // holds for the new connection.
        finish(m_manager->db()->close());
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        // RAISE(ABORT) makes the delete statement fail and undoes what it had changed, so the
        // stored message survives.
        QCOMPARE(sqlite3_exec(raw,
                              "CREATE TRIGGER keep BEFORE DELETE ON message_items BEGIN SELECT RAISE(ABORT, 'kept'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);
        finish(m_manager->switchDatabase(path));
        auto settingScope = scope(QStringLiteral("/messagesetting"));
        MessagesettingController settings(*settingScope);
        // Has to be announced before the call. QtTest then swallows the warning, and fails the
        // test if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("clearing the messages failed"));
        finish(settings.clearAllMessages());
        QCOMPARE(m_hud->toastText(), QStringLiteral("失败"));
        // After a failure neither side may change: the list still shows its row, and the file
        // still holds it.
        QCOMPARE(list->messages()->rowCount(), 1);
        QCOMPARE(result(m_manager->db()->getMessages()).size(), 1);
    }

    // Both switches start on in a fresh home. clickRedDot() flips its switch, while
    // setHoldFilterEnabled() takes the wanted value.
    void switchesAreStoredAtOnce()
    {
        auto s = scope(QStringLiteral("/messagesetting"));
        MessagesettingController settings(*s);
        GlobalService *global = m_registry->find<GlobalService>();
        QVERIFY(global->msgRedDotEnabled());
        QVERIFY(global->msgHoldFilterEnabled());
        settings.clickRedDot();
        settings.setHoldFilterEnabled(false);
        QVERIFY(!global->msgRedDotEnabled());
        QVERIFY(!global->msgHoldFilterEnabled());
        YdCache::flush();
        // A second service outside the registry takes its values from what was stored, not from
        // the fields of the first, so a change kept in memory alone would show here.
        GlobalService reread(nullptr);
        reread.init();
        QVERIFY(!reread.msgRedDotEnabled());
        QVERIFY(!reread.msgHoldFilterEnabled());
    }
};

QTEST_MAIN(TestMessagelist)
#include "tst_messagelist.moc"

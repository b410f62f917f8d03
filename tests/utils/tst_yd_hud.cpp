/*
 * Checks that calls to the YdHud functions show up in the HudModel that is set as current, by
 * reading the model's state and rows. Each test gets a new model, so dialogs and indicators don't
 * carry over from one test to the next. A test shows something through YdHud, often plays the user
 * by passing the returned id to pressButton or tapMask on the model, and then compares what is
 * left. Timed closing needs a running event loop, which QTest::qWait and the QTRY macro supply.
 */
#include "common/langs/langs.h"
#include "utils/yd_hud.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

class TestYdHud : public QObject
{
    Q_OBJECT

    std::unique_ptr<HudModel> m_hud;

private Q_SLOTS:
    void init()
    {
        // The null parent leaves the unique_ptr as the sole owner, while setCurrent gets a raw
        // pointer that must not outlive it.
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
    }
    void cleanup()
    {
        // The current pointer is cleared before the model is freed, so it doesn't dangle between
        // two tests.
        HudModel::setCurrent(nullptr);
        m_hud.reset();
    }

    void toastClosesToastAndLoading()
    {
        YdHud::showLoading();
        YdHud::showConfirmDialog(nullptr, QStringLiteral("m"), {});
        QVERIFY(m_hud->loadingVisible());
        YdHud::showToast(QStringLiteral("first"), 1);
        QVERIFY(!m_hud->loadingVisible());
        QVERIFY(m_hud->toastVisible());
        QCOMPARE(m_hud->dialogCount(), 1); // dialogs are not toasts' business
        QTest::qWait(600);
        YdHud::showToast(QStringLiteral("second"), 1);
        QCOMPARE(m_hud->toastText(), QStringLiteral("second"));
        // The second toast keeps its own full time, not the rest of the first one's.
        QTest::qWait(600);
        // By now 1200 ms have passed since the first toast and 600 ms since the second. A timer
        // left over from the first would already have hidden the text.
        QVERIFY(m_hud->toastVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_hud->toastVisible(), 2000);
    }

    void serverErrorToast()
    {
        Langs::setCurrent(AppLang::En);
        YdHud::showToastSerTXError();
        QCOMPARE(m_hud->toastText(), QStringLiteral("Tx The server is down, please try again later"));
        // init() replaces only the model, so the language chosen above would stay in force for
        // later tests, which compare Chinese texts.
        Langs::setCurrent(AppLang::Zh);
    }

    void loadingIsOneAndClosesItself()
    {
        // The spy counts signals, which shows that the second showLoading takes over the visible
        // indicator without announcing a change.
        QSignalSpy changed(m_hud.get(), &HudModel::loadingChanged);
        const int first = YdHud::showLoading(1);
        const int second = YdHud::showLoading(1);
        QVERIFY(first != second);
        QCOMPARE(changed.size(), 1); // still one indicator
        YdHud::dismissLoading(first); // a stale id leaves the newer indicator alone
        QVERIFY(m_hud->loadingVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_hud->loadingVisible(), 2500);
    }

    // The onlyLoading column picks the call under test: dismissLoading() when true, dismiss() when
    // false. The two "After" columns hold the state expected once that single call returns.
    void dismissAndDismissLoading_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("onlyLoading");
        QTest::addColumn<bool>("loadingAfter");
        QTest::addColumn<int>("dialogsAfter");
        QTest::newRow("dismiss: loading goes first") << true << 2 << false << false << 2;
        QTest::newRow("dismiss: else the top dialog") << false << 2 << false << false << 1;
        QTest::newRow("dismiss: nothing shown") << false << 0 << false << false << 0;
        QTest::newRow("dismissLoading: the indicator") << true << 1 << true << false << 1;
        QTest::newRow("dismissLoading: never a dialog") << false << 1 << true << false << 1;
    }
    void dismissAndDismissLoading()
    {
        QFETCH(bool, loading);
        QFETCH(int, dialogs);
        QFETCH(bool, onlyLoading);
        QFETCH(bool, loadingAfter);
        QFETCH(int, dialogsAfter);
        // Ids are collected in the order shown, oldest first. With two dialogs and one expected to
        // stay, ids.mid(0, 1) is the older one, so the check fails if dismiss() closes the lower
        // dialog.
        QList<int> ids;
        for (int i = 0; i < dialogs; ++i)
            ids << YdHud::showConfirmDialog(nullptr, QString::number(i), {});
        if (loading)
            YdHud::showLoading();
        if (onlyLoading)
            YdHud::dismissLoading();
        else
            YdHud::dismiss();
        QCOMPARE(m_hud->loadingVisible(), loadingAfter);
        QCOMPARE(m_hud->dialogCount(), dialogsAfter);
        QCOMPARE(m_hud->dialogIds(), ids.mid(0, dialogsAfter)); // the top one went
    }

    void confirmDialog()
    {
        QString log;
        // The callback looks at the dialog count while it runs. A count of 0 proves that the
        // dialog was removed before the confirm action started, so an action may open another
        // dialog.
        const int id = YdHud::showConfirmDialog(nullptr, QStringLiteral("msg"), [&] {
            log += m_hud->dialogCount() == 0 ? QStringLiteral("closed-then-confirmed") : QStringLiteral("open");
        });
        const QModelIndex row = m_hud->index(0);
        QCOMPARE(row.data(HudModel::MessageRole).toString(), QStringLiteral("msg"));
        QCOMPARE(row.data(HudModel::TitleRole).toString(), QString());
        QCOMPARE(row.data(HudModel::ButtonsRole).toStringList(), (QStringList{QStringLiteral("取消"), QStringLiteral("确认")}));
        // Button indexes follow the order of ButtonsRole: 0 cancels and 1 confirms.
        m_hud->pressButton(id, 1);
        QCOMPARE(log, QStringLiteral("closed-then-confirmed"));

        // Cancel and a tap on the mask close without confirming.
        const int a = YdHud::showConfirmDialog(nullptr, {}, [&] { log += u'!'; }, QStringLiteral("t"),
                                               QStringLiteral("No"), QStringLiteral("Yes"));
        QCOMPARE(m_hud->index(0).data(HudModel::ButtonsRole).toStringList(), (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
        m_hud->pressButton(a, 0);
        const int b = YdHud::showConfirmDialog(nullptr, QStringLiteral("m"), [&] { log += u'!'; });
        m_hud->tapMask(b);
        QCOMPARE(m_hud->dialogCount(), 0);
        // The log is unchanged, so neither of the two later callbacks added its exclamation mark.
        QCOMPARE(log, QStringLiteral("closed-then-confirmed"));
    }

    void threeButtonDialogRunsThenCloses()
    {
        QString log;
        const int beneath = YdHud::showConfirmDialog(nullptr, QStringLiteral("beneath"), {});
        // Builds an action that logs its letter and the number of open dialogs. The letter is
        // captured by value because the parameter is gone when the button is pressed.
        auto record = [&](QChar c) { return [&log, this, c] { log += c + QString::number(m_hud->dialogCount()); }; };
        const int id = YdHud::showThreeBtnDialog(nullptr, QStringLiteral("1"), record(u'a'), record(u'b'),
                                                 record(u'c'), QStringLiteral("2"), QStringLiteral("3"));
        m_hud->pressButton(id, 1);
        // Unlike the confirm dialog, this one closes after its action: the count of 2 is the
        // dialog itself plus the one beneath.
        QCOMPARE(log, QStringLiteral("b2")); // ran while the dialog was open
        QCOMPARE(m_hud->dialogIds(), QList<int>{beneath});
        // An action that closes its own dialog leaves the one beneath alone.
        const int again = YdHud::showThreeBtnDialog(nullptr, QStringLiteral("1"), [] { YdHud::dismiss(); }, {}, {},
                                                    QStringLiteral("2"), QStringLiteral("3"));
        // The action's dismiss() closes the top dialog, which is its own. The close that follows
        // the action must therefore go by id, since closing whatever is on top would take the one
        // beneath.
        m_hud->pressButton(again, 0);
        QCOMPARE(m_hud->dialogIds(), QList<int>{beneath});
    }

    void knowDialogHasItsFixedTexts()
    {
        bool known = false;
        // As with the confirm dialog, the callback must find the dialog already gone.
        const int id = YdHud::showKnowDialog(nullptr, [&] { known = m_hud->dialogCount() == 0; });
        const QModelIndex row = m_hud->index(0);
        QCOMPARE(row.data(HudModel::TitleRole).toString(), QStringLiteral("此数据仅存设备"));
        QCOMPARE(row.data(HudModel::MessageRole).toString(), QStringLiteral("（导入导出不操作此数据）"));
        QCOMPARE(row.data(HudModel::ButtonsRole).toStringList(), QStringList{QStringLiteral("知道了")});
        m_hud->pressButton(id, 0);
        QVERIFY(known);
    }

    void dialogClosesWithItsPage()
    {
        bool ran = false;
        auto page = std::make_unique<QObject>();
        const int id = YdHud::showConfirmDialog(page.get(), QStringLiteral("m"), [&] { ran = true; });
        YdHud::showDialog(page.get(), QVariant(), {}, HudModel::Alignment::Bottom);
        const int other = YdHud::showConfirmDialog(nullptr, QStringLiteral("other"), {});
        QCOMPARE(m_hud->dialogCount(), 3);
        // Destroying the page closes both dialogs that were shown with it, taking the count from 3
        // to 1. The dialog with a null page stays.
        page.reset();
        QCOMPARE(m_hud->dialogIds(), QList<int>{other});
        m_hud->pressButton(id, 1); // a late press on the closed dialog does nothing
        QVERIFY(!ran);
    }

    void loadingClosesWithItsOwner()
    {
        auto page = std::make_unique<QObject>();
        YdHud::showLoading(HudModel::defaultLoadingSeconds, page.get());
        // Nothing waits here, so the indicator must go with its owner and not through its timeout.
        page.reset();
        QVERIFY(!m_hud->loadingVisible());
    }

    void loadingScopeClosesOnEveryPath()
    {
        try {
            YdHud::LoadingScope loading;
            QVERIFY(m_hud->loadingVisible());
            throw std::runtime_error("failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!m_hud->loadingVisible());

        // A scope that ends after another caller showed its own indicator leaves that one.
        auto scope = std::make_unique<YdHud::LoadingScope>();
        // The toast closes the scope's indicator early, so the scope is left with an id that is no
        // longer current when it ends below.
        YdHud::showToast(QStringLiteral("done"));
        const int newer = YdHud::showLoading();
        scope.reset();
        QVERIFY(m_hud->loadingVisible());
        YdHud::dismissLoading(newer);
        QVERIFY(!m_hud->loadingVisible());
    }
};

// The tests need an event loop but no windows, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestYdHud)
#include "tst_yd_hud.moc"

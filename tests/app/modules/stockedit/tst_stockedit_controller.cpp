// The stock editor's controller, opened through the app's navigator on a small fixture file with a fake
// quote service: starting from a stored row, a code text or nothing, the suggestions, the lookup (adopting
// a stored or recycled row, unknown codes, failures), saving new and stored stocks with their condition
// times and messages, the save-first question, flags, hold status, delete and restore, the alias, the
// note links, trades, the trade filter, the outside page picker and the texts the view shows.
#include "app/modules/stockedit/controllers/stockedit_controller.h"
#include "app/modules/tagsedit/controllers/tagsedit_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/condition_status_ext.h"
#include "common/database/database_manager.h"
#include "common/database/extra_state.h"
#include "common/database/sqlite_db.h"
#include "common/database/stock_item_ext.h"
#include "common/event_bus.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/services/stock_name_map.h"
#include "common/services/stock_name_service.h"
#include "common/web/stock_ext_links.h"
#include "common/web/web_view_page.h"
#include "support/stock_list_fixture.h"
#include "support/wait_for_future.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// 1: a held stock with points, a holding, an alias, a note and two trades (one completed).
// 2: a stock in the recycle bin. 3: a stock whose price status was near buy when stored.
const char *kFixture = R"sql(
INSERT INTO stock_items (id, market_type, name, code, alias, current_price, pe_ratio_ttm, total_market_cap, pb_ratio,
  op_collect, op_delete, op_buy, p_price_buy, p_price_sale, p_price_remark, p_pe_ttm_buy, r_buy_price, r_hold_shares,
  r_all_remark, r_note, r_hold_status, c_price_condition, created_at, update_at, c_meet_update_at, c_near_update_at)
VALUES
 (1, 'sh', '浦发银行', 'sh600000', 'PF', '10', '5', '3000', NULL, 0, 0, 1, '9', '12', 'cheap', '4', '8', '100',
  'long', NULL, 0, 0, 1000, 1000, 1000, 1000),
 (2, 'sz', '万科A', 'sz000002', NULL, '8', '7', '900', '0.6', 0, 1, 0, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL, 0, 0, 1000, 1000, 1000, 1000),
 (3, 'sh', '招商银行', 'sh600036', NULL, '30', '6', '7000', '1', 0, 0, 0, '29.5', NULL, NULL, NULL, NULL, NULL,
  NULL, 'not a document', 0, 1, 1000, 1000, 1000, 1000)
)sql";

// The note of stock 1 (kept out of the raw literal above, which moc cannot read with quotes inside).
const char *kNote = "[{\"insert\":\"see \"},{\"insert\":\"bank\",\"attributes\":{\"link\":"
                    "\"pelomar://stock/sz000002\"}},{\"insert\":\"\\n\"}]";

// Trade 11 has no closing price or shares, so it counts as open; trade 12 bought 50 at 7 and sold
// all 50 at 9, so it is completed. Trade 11 is the newer one (100 against 50), which puts it first
// in the lists.
const char *kTrades = R"sql(
INSERT INTO stock_trades (id, stock_id, trade_type, open_price, open_shares, close_price, close_shares, created_at)
VALUES (11, 1, 0, '9', '100', NULL, NULL, 100), (12, 1, 0, '7', '50', '9', '50', 50)
)sql";

// Builds one entry of the fake service's answer. P/E, market value and P/B are left absent when
// their argument is empty, which differs from a quote that carries an empty text. The market is
// the code's first two letters: "sh600000" gives "sh".
StockTxModel quote(const QString &code, const QString &name, const QString &price, const QString &pe = {},
                   const QString &cap = {}, const QString &pb = {})
{
    StockTxModel q;
    q.marketType = code.left(2);
    q.code = code;
    q.name = name;
    q.currentPrice = price;
    if (!pe.isEmpty())
        q.peRatioTtm = pe;
    if (!cap.isEmpty())
        q.totalMarketCap = cap;
    if (!pb.isEmpty())
        q.pbRatio = pb;
    return q;
}

// Several messages are two catalogue texts put together, such as "save" and "success", so the
// expected toast is built the same way in the current language.
QString joined(QStringView a, QStringView b)
{
    return Langs::text(a) + Langs::text(b);
}

} // namespace

// Each test runs against its own StockListFixture, which holds the database, the HUD and the
// navigator. open() and its two variants put an editor on the stack and replace its quote request
// with one that records the codes and answers from m_answer, or with m_pending when a test wants
// to hold the answer back. Tests then drive the controller and compare three places: the
// controller's own values, the rows in the database and the toasts or dialogs of the HUD.
class TestStockeditController : public QObject
{
    Q_OBJECT
    std::unique_ptr<StockListFixture> m_world;
    // This and the navigator are borrowed from m_world: set in init(), cleared in cleanup(), and
    // not to be deleted here.
    HudModel *m_hud = nullptr;
    AppNavigator *m_nav = nullptr;
    // Becomes null when the controller is deleted, so a test can tell whether a page is gone or is
    // merely no longer the current one.
    QPointer<StockeditController> m_c;
    // The fake quote service: what it answers (nothing: the request failed) and what it was asked.
    StockeditController::Quotes m_answer;
    // One entry for each request, holding the codes it asked for. Empty means that no request was
    // made, which several tests check.
    QList<QStringList> m_asked;
    // When set, requests wait for this promise.
    std::shared_ptr<QPromise<StockeditController::Quotes>> m_pending;
    // The texts of the toasts in the order shown. Comparing the whole list also catches a message
    // that should not have appeared.
    QStringList m_toasts;

    std::shared_ptr<AppDatabase> db() const { return m_world->db(); }
    // QVERIFY returns from this helper only: a failed statement marks the test as failed, but the
    // caller goes on.
    void exec(const QString &sql) { QVERIFY(waitForFuture(db()->customStatement(sql))); }
    // Blocks until the row is read. An id that is not stored gives a default-constructed item and
    // not an error, so a test about a removed row counts rows instead.
    StockItem stored(qint64 id) const { return db()->getStockItemsByIds({id}).result().value(0); }
    // Reads the whole table and compares codes exactly, case included. It returns a list so that a
    // test can see a duplicate row, which a lookup by id would hide.
    QList<StockItem> storedWithCode(const QString &code) const
    {
        QList<StockItem> out;
        for (const StockItem &s : db()->select(db()->stockItems).result()) {
            if (s.code == code)
                out << s;
        }
        return out;
    }
    int messageCount() const { return int(db()->getMessages().result().size()); }
    // Waits for every statement issued so far.
    void drain() { QVERIFY(waitForFuture(db()->customStatement(QStringLiteral("SELECT 1")))); }

    // Opens an editor page with the argument and takes its controller.
    StockeditController *open(const QVariant &argument = {})
    {
        // No view is attached in most tests, so the page's controller can be taken straight after
        // this call.
        m_nav->toNamed(QStringLiteral("/stockedit"), argument);
        auto *c = qobject_cast<StockeditController *>(m_nav->currentController());
        if (!c)
            return nullptr;
        // Has to be set before control returns to the event loop: an editor opened with a code
        // text starts its lookup by itself after a delay, and that request must already go to the
        // fake.
        c->setQuoteRequest([this](const QStringList &codes) {
            // Noted before the answer is chosen, so failed and pending requests are counted as
            // well.
            m_asked << codes;
            if (m_pending)
                return m_pending->future();
            // The answer is copied when the request is made; changing m_answer later affects the
            // next request only.
            return QtFuture::makeReadyFuture(m_answer);
        });
        // The handler holds the address of the member, so it keeps writing to the same list after
        // a test clears it. One share adds two entries, the title and then the file stem.
        QStringList *shared = &m_shares;
        c->setShareHandler([shared](const QString &title, const QString &stem) { *shared << title << stem; });
        m_c = c;
        return c;
    }
    StockeditController *openStored(qint64 id)
    {
        // The row is read again with its tags and passed whole, so the editor starts from complete
        // data. The id must exist in the table, since the result is unwrapped without a check.
        StockItem row = db()->getStockItemWithTagsByCode(stored(id).code).result().value();
        StockeditController *c = open(QVariant::fromValue(row));
        if (c)
            waitForFuture(c->loadTrades());
        return c;
    }
    // A new editor that looked the code up.
    StockeditController *openLookedUp(const StockTxModel &q)
    {
        // Opens an empty editor and looks the code up as a user would. It serves for new stocks
        // and also for codes the table already holds, in which case the editor adopts the stored
        // row some time after search() is done.
        StockeditController *c = open();
        if (!c)
            return nullptr;
        m_answer = QList<StockTxModel>{q};
        c->setStockNum(q.code.value_or(QString()));
        // Called directly, so no test has to sit through the pause that follows typing.
        waitForFuture(c->search());
        return c;
    }
    int dialogs() const { return m_hud->dialogCount(); }
    // The newest dialog is the model's last row. With no dialog open the index is invalid and the
    // text comes back empty.
    QString topDialog(int role) const { return m_hud->data(m_hud->index(dialogs() - 1), role).toString(); }
    // Buttons are addressed by position: in the questions used here 0 cancels and 1 confirms. A
    // dialog must be open, because the last id is taken without a check.
    void pressTop(int button) { m_hud->pressButton(m_hud->dialogIds().constLast(), button); }

    QStringList m_shares;

private Q_SLOTS:
    void init()
    {
        // Stock 1 has the tag A; the fixture's other links name stocks 2 and 3.
        m_world = std::make_unique<StockListFixture>(
            QStringList{QString::fromUtf8(kFixture), QString::fromUtf8(kTrades)});
        // Stops the test early when the database could not be set up, before the borrowed pointers
        // are taken.
        QVERIFY(m_world->isReady());
        // The note is bound as a parameter, so the quotes in its JSON need no escaping in the SQL.
        QVERIFY(waitForFuture(db()->customStatement(QStringLiteral("UPDATE stock_items SET r_note = ? WHERE id = 1"),
                                                    {SqlValue(QString::fromUtf8(kNote))})));
        m_hud = &m_world->hud();
        m_nav = &m_world->navigator();
        m_toasts.clear();
        // The signal also comes when a toast is hidden; only texts that are visible at that moment
        // are kept. The connection ends with the HUD, which cleanup() destroys, so toasts are not
        // recorded twice in later tests.
        connect(m_hud, &HudModel::toastChanged, this, [this] {
            if (m_hud->toastVisible())
                m_toasts << m_hud->toastText();
        });
        // Makes the tabs the only page below the editor, so a test can recognise that the editor
        // was left by the route "/tabs".
        m_nav->offAllNamed(QStringLiteral("/tabs"));
        // The starting answer is an empty list: the request succeeds but knows no such code. A
        // failed request is a different value, std::nullopt.
        m_answer = QList<StockTxModel>();
        m_asked.clear();
        m_pending.reset();
        m_shares.clear();
    }
    void cleanup()
    {
        // The name list is kept in static memory and would outlive the fixture, so names put in by
        // one test would show up in the next one's suggestions.
        StockNameService::resetMemoryCopy();
        // Destroys the HUD and the navigator too, so the two borrowed pointers are cleared right
        // after.
        m_world.reset();
        m_hud = nullptr;
        m_nav = nullptr;
    }

    // ---- start -----------------------------------------------------------------------------------------

    void storedRowShowsWithoutARequest()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // The testers stay attached to the models for the rest of the function and report an
        // inconsistent row count, index or signal as a test failure.
        QAbstractItemModelTester open(c->incompleteTrades(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester sheet(c->filteredTrades(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Leaves time for a delayed lookup to show itself; an editor given a whole row must not
        // make one.
        QTest::qWait(400);
        QVERIFY(m_asked.isEmpty());
        QVERIFY(c->hasLocalData());
        QCOMPARE(c->titleText(), QStringLiteral("浦发银行"));
        QCOMPARE(c->titlePrice(), QStringLiteral("10"));
        QCOMPARE(c->stockNum(), QStringLiteral("sh600000"));
        // The card is the stored row's; the P/B it lacks shows "--".
        QCOMPARE(c->cardName(), QStringLiteral("浦发银行"));
        QCOMPARE(c->cardCurrentPrice(), QStringLiteral("10"));
        QCOMPARE(c->cardTotalMarketCap(), QStringLiteral("3000"));
        QCOMPARE(c->cardPbRatio(), QStringLiteral("--"));
        QCOMPARE(c->alias(), QStringLiteral("PF"));
        QCOMPARE(c->pPriceBuy(), QStringLiteral("9"));
        QCOMPARE(c->pPriceRemark(), QStringLiteral("cheap"));
        QCOMPARE(c->rAllRemark(), QStringLiteral("long"));
        QCOMPARE(c->tagNames(), QStringLiteral("A"));
        QVERIFY(c->hasTags());
        // Live values against the stored price of 10.
        QCOMPARE(c->priceBuyPoints(), -0.1);
        // A distance is (point - value) / value. With the price at 10, the sell point 12 gives 0.2
        // and the buy point 9 gives -0.1.
        QCOMPARE(c->priceSalePoints(), 0.2);
        QCOMPARE(c->priceBuyLabel(), Langs::text(u"buy") + QStringLiteral(": -10.0%"));
        // The planned yield measures the two points against each other and not against the price:
        // (12 - 9) / 9.
        QCOMPARE(c->priceYieldRate(), 3.0 / 9.0);
        QCOMPARE(c->priceYieldText(), Langs::text(u"shouyilv") + QStringLiteral(": 33.3%"));
        // The same rule for P/E: the point 4 against the stored 5 gives -0.2.
        QCOMPARE(c->peTtmBuyPoints(), -0.2);
        // The holding is measured from its cost of 8: (10 - 8) / 8 = 0.25 in yield, 2 x 100 shares
        // = 200 in profit and 10 x 100 = 1000 in value.
        QCOMPARE(c->holdYieldRate(), 0.25);
        QCOMPARE(c->holdProfit(), 200.0);
        QCOMPARE(c->holdMarketValue(), 1000.0);
        QCOMPARE(c->holdYieldText(), QStringLiteral("25.0%"));
        QCOMPARE(c->holdYieldSign(), 1);
        // The quote is near its sell point? 12 against 10 is 20 % away: no status; the buy point 9 is met? No:
        // a buy point below the price is neither met nor near at a 3 % threshold.
        QCOMPARE(c->conditionText(), QString());
        // The note set in init() parses as a document; text that does not parse gives no preview,
        // as notePreview() shows.
        QVERIFY(c->hasNote());
        // Trades: the open one in the section, the sheet on its stored filter.
        QCOMPARE(c->tradeCount(), 2);
        // Only trade 11 lacks its closing side, so the section shows one card while the count
        // covers both trades.
        QCOMPARE(c->incompleteTrades()->count(), 1);
        QCOMPARE(c->incompleteTrades()->entries().at(0).trade.id, qint64(11));
        QVERIFY(c->showPeRow());
    }

    // A code given as text starts a lookup by itself, but not at once. The promise keeps the
    // answer open, so the test can look at the editor while the request is still running.
    void codeTextLooksUpAfterADelay()
    {
        // Started but without a result: the editor's future is valid and stays unfinished until
        // the test adds the answer.
        m_pending = std::make_shared<QPromise<StockeditController::Quotes>>();
        m_pending->start();
        StockeditController *c = open(QStringLiteral("600000"));
        QVERIFY(c);
        QCOMPARE(c->stockNum(), QStringLiteral("600000"));
        // Still inside the delay: the code is already in the field, but nothing has been asked
        // yet.
        QTest::qWait(250);
        QVERIFY(m_asked.isEmpty());
        QTRY_COMPARE(m_asked, (QList<QStringList>{{QStringLiteral("600000")}}));
        QVERIFY(m_hud->loadingVisible());
        // The answer is a stored stock: the editor adopts it, refilling the fields and loading its trades.
        c->setPPriceBuy(QStringLiteral("typed"));
        // What the view reads when it is told the title changed.
        QStringList titles;
        // Reads the title inside the handler, as a binding would. If the signal came before the
        // row and quote were in place, the last entry would still be the old title.
        connect(c, &StockeditController::titleChanged, this, [c, &titles] { titles << c->titleText() + c->titlePrice(); });
        m_pending->addResult(QList<StockTxModel>{quote("sh600000", "浦发银行", "11", "5.5", "3300", "0.7")});
        m_pending->finish();
        // Adopting the row reads the database after the answer has arrived, so it has to be waited
        // for.
        QTRY_VERIFY(c->hasLocalData());
        QVERIFY(!m_hud->loadingVisible());
        QCOMPARE(titles.constLast(), QStringLiteral("浦发银行11"));
        QCOMPARE(c->stockId(), qint64(1));
        // The text typed during the lookup is replaced by the stored point: an adopted row fills
        // the fields again.
        QCOMPARE(c->pPriceBuy(), QStringLiteral("9"));
        QTRY_COMPARE(c->tradeCount(), 2);
        // The quote stays the looked-up one.
        QCOMPARE(c->cardCurrentPrice(), QStringLiteral("11"));
        // Cost and shares come from the stored row and the price from the new quote: (11 - 8) / 8
        // = 0.375.
        QCOMPARE(c->holdYieldRate(), (11.0 - 8.0) / 8.0);
    }

    // Covers the life of an editor opened without an argument: the delayed focus, then the
    // suggestion pop-up through opening, choosing, dismissing, losing the focus and clearing.
    void nothingFocusesTheCodeField()
    {
        StockeditController *c = open();
        QVERIFY(c);
        QAbstractItemModelTester tester(c->suggestions(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy focus(c, &StockeditController::stockNumFocusRequested);
        QTest::qWait(400);
        // The request for the focus is itself delayed: none has come after 400 ms, and then
        // exactly one follows.
        QCOMPARE(focus.size(), 0);
        QTRY_COMPARE(focus.size(), 1);
        QVERIFY(!c->hasLocalData());
        QCOMPARE(c->titleText(), Langs::text(u"gupiao"));
        QVERIFY(!c->quoteHasCode());
        // With no quote there is no negative P/E to hide, so the row is shown.
        QVERIFY(c->showPeRow());

        // Suggestions from the name list, 200 ms after the last change, while the field has the focus.
        StockNameMap map;
        // Makes the codes 600000 to 600029, the number padded to two digits (3 gives "600003").
        // All 30 match "60", which is more than the pop-up may show.
        for (int i = 0; i < 30; ++i)
            map.insert(QStringLiteral("6000%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("name %1").arg(i));
        YdCache::set(CacheKeys::all_ashare_stock_map, QVariant::fromValue(map.toCbor()));
        // The service may still hold an earlier list in memory. Dropping it makes the next
        // suggestion read the list just cached.
        StockNameService::resetMemoryCopy();
        c->setStockNumFocused(true);
        c->setStockNum(QStringLiteral("60"));
        // Opening waits for the typing to pause, so nothing shows directly after the change.
        QVERIFY(!c->suggestionsOpen());
        QTRY_VERIFY(c->suggestionsOpen());
        QCOMPARE(c->suggestions()->count(), StockNameService::kMaxSuggestions);
        // Row 19 is marked as the last one, so the list was cut at 20 although 30 names match.
        QVERIFY(c->suggestions()->data(c->suggestions()->index(19), StockSuggestionModel::IsLastRole).toBool());

        // Choosing one fills the field, looks it up, and the pop-up does not open for that change.
        m_answer = QList<StockTxModel>{quote("sh600003", "name 3", "5")};
        // The request is recorded before this call returns: a chosen suggestion does not go
        // through the pause that typing does.
        c->selectSearchSuggestion(QStringLiteral("600003"));
        QCOMPARE(c->stockNum(), QStringLiteral("600003"));
        QCOMPARE(m_asked.constLast(), QStringList{QStringLiteral("600003")});
        QVERIFY(!c->suggestionsOpen());
        // Waits past the 200 ms pause, since the change made by choosing must not open the pop-up
        // later either.
        QTest::qWait(300);
        QVERIFY(!c->suggestionsOpen());
        QCOMPARE(c->cardName(), QStringLiteral("name 3"));
        // The code is known to the quote service but has no row in the table, so the editor stays
        // one for a new stock.
        QVERIFY(!c->hasLocalData());

        // Dismissed (Escape) while a change waits for its pause: the pop-up stays closed after the pause.
        c->setStockNumFocused(true);
        c->setStockNum(QStringLiteral("6000"));
        QTRY_VERIFY(c->suggestionsOpen());
        c->setStockNum(QStringLiteral("60001"));
        // The pop-up is open for "6000" while the change to "60001" is still waiting, so this has
        // to close the one and cancel the other.
        c->dismissSuggestions();
        QVERIFY(!c->suggestionsOpen());
        QTest::qWait(300);
        QVERIFY(!c->suggestionsOpen());

        // Losing the focus closes the pop-up; clearing empties it.
        c->setStockNum(QStringLiteral("6000"));
        QTRY_VERIFY(c->suggestionsOpen());
        // Suggestions belong to the focused field, so this closes the pop-up without the text
        // changing.
        c->setStockNumFocused(false);
        QVERIFY(!c->suggestionsOpen());
        c->clearStockNum();
        QCOMPARE(c->suggestions()->count(), 0);
        QCOMPARE(c->stockNum(), QString());
    }

    // ---- lookup ----------------------------------------------------------------------------------------

    void unknownCodeDropsTheConditions()
    {
        StockeditController *c = openLookedUp(quote("sh600519", "贵州茅台", "1500"));
        QVERIFY(c);
        // A buy point of 1600 is above the price of 1500, so it is met and the condition text
        // carries the letter B.
        c->setPPriceBuy(QStringLiteral("1600"));
        QVERIFY(c->conditionText().contains(u'B'));
        // Created after the point was typed, so it records only what the failed lookup changes.
        QSignalSpy conditions(c, &StockeditController::conditionsChanged);
        m_answer = QList<StockTxModel>();
        c->setStockNum(QStringLiteral("999999"));
        QVERIFY(waitForFuture(c->search()));
        // In an editor without a stored row an empty answer clears the quote. The typed point then
        // has nothing to be measured against, so the status goes and the view is told.
        QVERIFY(!c->quoteHasCode());
        QCOMPARE(c->conditionText(), QString());
        QVERIFY(!conditions.isEmpty());
    }

    // "asked" says whether a request may go out, and "toasts" is the complete list expected. In an
    // editor without a stored row, neither an unknown code nor a failed request produces a toast.
    void lookupOutcomes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("answerCode");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("hasCode");

        const QStringList enterCode{Langs::text(u"shurugupiaotishi")};
        QTest::newRow("empty") << "" << false << "" << false << enterCode << false;
        // Blanks are treated like an empty field: the user is asked for a code and the service is
        // left alone.
        QTest::newRow("blanks ask nothing") << "   " << false << "" << false << enterCode << false;
        QTest::newRow("unknown code: no toast") << "999999" << false << "" << true << QStringList() << false;
        QTest::newRow("failed request") << "600519" << true << "" << true << QStringList() << false;
        QTest::newRow("new code") << "600519" << false << "sh600519" << true << QStringList() << true;
    }
    void lookupOutcomes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, failed);
        QFETCH(QString, answerCode);
        QFETCH(bool, asked);
        QFETCH(QStringList, toasts);
        QFETCH(bool, hasCode);

        StockeditController *c = open();
        QVERIFY(c);
        // std::nullopt is the failed request. The unknown-code row leaves the empty list from
        // init() in place, which is a successful answer without stocks.
        if (failed)
            m_answer = std::nullopt;
        else if (!answerCode.isEmpty())
            m_answer = QList<StockTxModel>{quote(answerCode, "贵州茅台", "1500", "28")};
        c->setStockNum(typed);
        QVERIFY(waitForFuture(c->search()));
        QCOMPARE(!m_asked.isEmpty(), asked);
        QCOMPARE(m_toasts, toasts);
        QCOMPARE(c->quoteHasCode(), hasCode);
        // None of the codes is in the fixture, so no row of this table may turn the editor into
        // one for a stored stock.
        QVERIFY(!c->hasLocalData());
        // The loading sign has to be gone after every outcome, including those that asked nothing.
        QVERIFY(!m_hud->loadingVisible());
    }

    void lookupAdoptsARecycledStock()
    {
        StockeditController *c = openLookedUp(quote("sz000002", "万科A", "8.5"));
        QVERIFY(c);
        // search() can be done before the stored row has been read, so the adoption is waited for.
        QTRY_VERIFY(c->hasLocalData());
        QVERIFY(c->opDelete());
        // Its delete removes it for good and closes the page.
        c->clickOpDelete();
        QCOMPARE(m_toasts.constLast(), joined(u"delete", u"success"));
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/tabs"));
        // The click leaves the page without waiting for its write; the drain lets the delete
        // finish before the table is read.
        drain();
        QVERIFY(storedWithCode(QStringLiteral("sz000002")).isEmpty());
    }

    // Opened on a stock that is in the recycle bin. Restoring acts on the open editor, and the
    // same delete button then has its other meaning: it moves the stock to the bin and does not
    // remove the row.
    void restoreAndMoveToRecycleBin()
    {
        StockeditController *c = openStored(2);
        QVERIFY(c);
        QVERIFY(c->opDelete());
        c->clickOpRestore();
        QVERIFY(!c->opDelete());
        drain();
        // The flag on the controller changes at once; this confirms that it also reached the
        // table.
        QVERIFY(!stored(2).opDelete);
        // Deleting a stock outside the recycle bin moves it there.
        c->clickOpDelete();
        QCOMPARE(m_toasts.constLast(), Langs::text(u"yidaoshanchuliebiao"));
        drain();
        QVERIFY(stored(2).opDelete);
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/tabs"));
    }

    // A code typed to add a stock finds it in the recycle bin: saving brings it back to the list. Saving a
    // stock opened from the recycle bin keeps it there.
    void savingARecycledStock_data()
    {
        // "fromBin" opens the stored row itself rather than finding it by its code, "isBack" is
        // the argument of save() that leaves the page, and "binAfter" is where the stock must be
        // afterwards.
        QTest::addColumn<bool>("fromBin");
        QTest::addColumn<bool>("isBack");
        QTest::addColumn<bool>("binAfter");
        QTest::newRow("added by code, saved and left") << false << true << false;
        QTest::newRow("added by code, saved and stayed") << false << false << false;
        QTest::newRow("opened from the recycle bin") << true << true << true;
    }
    void savingARecycledStock()
    {
        QFETCH(bool, fromBin);
        QFETCH(bool, isBack);
        QFETCH(bool, binAfter);
        StockeditController *c = fromBin ? openStored(2) : openLookedUp(quote("sz000002", "万科A", "8.5"));
        QVERIFY(c);
        // A row passed as the argument is there already, but one found by its code arrives later.
        // The wait covers both.
        QTRY_VERIFY(c->hasLocalData());
        QVERIFY(c->opDelete());
        QVERIFY(waitForFuture(c->save(isBack)));
        drain();
        const QList<StockItem> rows = storedWithCode(QStringLiteral("sz000002"));
        // The recycled row is updated; a second row with the same code would be a duplicate.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().opDelete, binAfter);
        bool listed = false;
        // Asks the home list's own query as well, so the stock is shown to be really listed and
        // not only to have its flag cleared.
        for (const StockItem &s : db()->getStockItemsOnHome(false, false, true).result())
            listed = listed || s.code == QLatin1String("sz000002");
        QCOMPARE(listed, !binAfter);
        // A save that leaves the page can delete the controller, so c may be read only when the
        // editor stayed.
        if (!isBack)
            QCOMPARE(c->opDelete(), binAfter);
    }

    void doubleTapWhileLeaving()
    {
        // With a view the page stays while it leaves; a second tap then does nothing.
        m_nav->attachView();
        // Stands in for the page's visual item. The handler below reports it to the navigator,
        // which then has a page to wait for.
        QObject pageItem;
        connect(m_nav, &AppNavigator::pushRequested, this,
                [this, &pageItem](const QUrl &, const QString &, const QVariant &, int routeId) {
                    m_nav->trackPage(routeId, &pageItem);
                });
        StockeditController *c = openStored(1);
        QVERIFY(c);
        c->clickOpDelete();
        // The route changes at once, while the controller lives on with the leaving page. That gap
        // is where a second tap can land.
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/tabs"));
        QVERIFY(m_c);
        c->clickOpDelete();
        // A save on a page that is leaving still completes its future, with false, so a caller
        // waiting for it does not hang.
        QFuture<bool> again = c->save(true);
        QVERIFY(waitForFuture(again));
        QVERIFY(!again.result());
        drain();
        // The stock is now in the recycle bin, where a further delete would remove it for good.
        // The row still being there shows that the second tap did nothing, and the single toast
        // confirms it.
        QVERIFY(stored(1).opDelete);
        QCOMPARE(m_toasts, QStringList{Langs::text(u"yidaoshanchuliebiao")});
    }

    // Looking up a stock that is already stored refreshes its name, price, P/E and market value in
    // the table straight away, without a save.
    void storedLookupWritesQuoteValuesOnly()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        m_answer = QList<StockTxModel>{quote("sh600000", "浦发银行新", "12", "6", "3600", "0.9")};
        QVERIFY(waitForFuture(c->search()));
        drain();
        const StockItem row = stored(1);
        QCOMPARE(row.name, QStringLiteral("浦发银行新"));
        QCOMPARE(row.currentPrice, std::optional<QString>(QStringLiteral("12")));
        QCOMPARE(row.totalMarketCap, std::optional<QString>(QStringLiteral("3600")));
        QCOMPARE(row.peRatioTtm, std::optional<QString>(QStringLiteral("6")));
        // The stored P/B stays absent although the quote brought 0.9: it is not among the values a
        // lookup writes.
        QCOMPARE(row.pbRatio, std::optional<QString>());
        // A refreshed quote is not an edit by the user, so the edit time from the fixture stays.
        QCOMPARE(row.updateAt.toSecsSinceEpoch(), qint64(1000));
        // Distances follow the new price.
        QCOMPARE(c->priceBuyPoints(), (9.0 - 12.0) / 12.0);
    }

    void failedLookupOfAStoredStockKeepsItsQuote_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("request failed") << true;
        QTest::newRow("empty answer") << false;
    }
    void failedLookupOfAStoredStockKeepsItsQuote()
    {
        QFETCH(bool, failed);
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // Both kinds of missing answer must act alike here, although an editor for a new stock
        // loses its quote on an empty one.
        m_answer = failed ? StockeditController::Quotes() : StockeditController::Quotes(QList<StockTxModel>());
        QVERIFY(waitForFuture(c->search()));
        // The stored row supplies the quote, so a lookup that brings nothing leaves the code and
        // the old price in place.
        QVERIFY(c->quoteHasCode());
        QCOMPARE(c->cardCurrentPrice(), QStringLiteral("10"));
        // Offline, the typed edits still save.
        c->setPPriceSale(QStringLiteral("13"));
        // Saving needs a code and not a fresh answer, so it works from the quote that was kept.
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        QCOMPARE(stored(1).pPriceSale, std::optional<QString>(QStringLiteral("13")));
        QCOMPARE(m_toasts.constLast(), joined(u"baochun", u"success"));
    }

    // ---- saving ----------------------------------------------------------------------------------------

    void newStockSavedAndLeft()
    {
        // No P/B is given, and the P/E and market value have no points set against them, so the
        // price is the only condition that can be met.
        StockeditController *c = openLookedUp(quote("sh600519", "贵州茅台", "1500", "28", "18000"));
        QVERIFY(c);
        // Above the price of 1500, so the stock is saved with its buy condition already met.
        c->setPPriceBuy(QStringLiteral("1600"));
        c->setPPriceRemark(QStringLiteral(" reason "));
        // Whole seconds, as the stored times are compared, so a save within the same second still
        // passes the >= checks.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QFuture<bool> saved = c->save(true);
        QVERIFY(waitForFuture(saved));
        QVERIFY(saved.result());
        drain();
        const QList<StockItem> rows = storedWithCode(QStringLiteral("sh600519"));
        QCOMPARE(rows.size(), 1);
        const StockItem &row = rows.first();
        QCOMPARE(row.name, QStringLiteral("贵州茅台"));
        QCOMPARE(row.pPriceBuy, std::optional<QString>(QStringLiteral("1600")));
        QCOMPARE(row.pPriceRemark, std::optional<QString>(QStringLiteral(" reason ")));
        QCOMPARE(row.pPriceSale, std::optional<QString>(QString())); // as typed: empty, not absent
        QCOMPARE(row.cPriceCondition, qint64(ConditionStatus::meetBuy));
        // A new row has no earlier times to keep, so both the met and the near time are set at the
        // save, although only the met status applies.
        QVERIFY(row.cMeetUpdateAt.toSecsSinceEpoch() >= before);
        QVERIFY(row.cNearUpdateAt.toSecsSinceEpoch() >= before);
        // The buy point is met: one buy message.
        QCOMPARE(messageCount(), 1);
        QCOMPARE(m_toasts.constLast(), joined(u"baochun", u"success"));
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/tabs"));
        // save(true) closes the page, and without an attached view its controller is deleted too.
        // From here on c must not be used.
        QVERIFY(!m_c);
    }

    void newStockSavedStaysAndHoldsTheRow()
    {
        StockeditController *c = openLookedUp(quote("sh600519", "贵州茅台", "1500"));
        QVERIFY(c);
        // What the view reads when it is told the title changed.
        QStringList titles;
        // Keeps the title and price as they are at each signal, so a signal sent before the saved
        // row is in place would show in the last entry.
        connect(c, &StockeditController::titleChanged, this, [c, &titles] { titles << c->titleText() + c->titlePrice(); });
        c->setRBuyPrice(QStringLiteral("1400"));
        // A double tap saves once.
        QFuture<bool> first = c->save(false);
        // Issued while the first save is still running: it is turned away with false and not
        // queued.
        QFuture<bool> second = c->save(false);
        QVERIFY(waitForFuture(first));
        QVERIFY(waitForFuture(second));
        QVERIFY(first.result());
        QVERIFY(!second.result());
        drain();
        QCOMPARE(storedWithCode(QStringLiteral("sh600519")).size(), 1);
        // After a save that stays, the editor holds the new row, id included. This is what turns
        // the next save into an update.
        QVERIFY(c->hasLocalData());
        QCOMPARE(c->titleText(), QStringLiteral("贵州茅台"));
        QCOMPARE(titles.constLast(), QStringLiteral("贵州茅台1500"));
        QCOMPARE(c->stockItem()->rBuyPrice, std::optional<QString>(QStringLiteral("1400")));
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/stockedit"));

        // Saving again updates the one row.
        c->setRBuyPrice(QStringLiteral("1450"));
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        const QList<StockItem> rows = storedWithCode(QStringLiteral("sh600519"));
        // Still one row: without the held row, the second save would have added another stock with
        // the same code.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().rBuyPrice, std::optional<QString>(QStringLiteral("1450")));
    }

    // What Escape may drop: the code or a field that differs from what was loaded or last saved.
    void unsavedInputFollowsTypingAndSaving()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        QSignalSpy changes(c, &StockeditController::unsavedInputChanged);
        QVERIFY(!c->hasUnsavedInput());
        c->setPPriceBuy(QStringLiteral("8"));
        QVERIFY(c->hasUnsavedInput());
        // Typing the stored value back counts as no change: the fields are compared with what was
        // loaded, and the mere fact of typing is not remembered.
        c->setPPriceBuy(QStringLiteral("9"));
        QVERIFY(!c->hasUnsavedInput());
        c->setREventRemark(QStringLiteral("news"));
        QVERIFY(c->hasUnsavedInput());
        // Saving makes the current fields the new reference, so the same text no longer counts as
        // unsaved.
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        QVERIFY(!c->hasUnsavedInput());
        // One signal for each switch: on for "8", off for "9", on for the remark, off after the
        // save.
        QCOMPARE(changes.count(), 4);

        // A new editor: the code typed counts, and the looked-up quote alone does not.
        m_nav->back();
        StockeditController *fresh = open();
        QVERIFY(fresh);
        QVERIFY(!fresh->hasUnsavedInput());
        // Nothing was loaded here, so the reference is the empty field and any code text differs
        // from it.
        fresh->setStockNum(QStringLiteral("600"));
        QVERIFY(fresh->hasUnsavedInput());
    }

    void newStockOfAStoredCodeUpdatesItsRow()
    {
        // Another page stored the code after this editor's lookup: saving finds the row instead of adding one.
        StockeditController *c = openLookedUp(quote("sh600519", "贵州茅台", "1500"));
        QVERIFY(c);
        // Written behind the editor's back: it still believes the stock is new, while the table
        // has gained row 9 with an alias and the collect flag.
        exec(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code, alias, op_collect) "
                            "VALUES (9, 'sh', '贵州茅台', 'sh600519', 'X', 1)"));
        QVERIFY(waitForFuture(db()->customStatement(QStringLiteral("UPDATE stock_items SET r_note = ? WHERE id = 9"),
                                                    {SqlValue(QString::fromUtf8(kNote))})));
        c->setPPriceBuy(QStringLiteral("1400"));
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        const QList<StockItem> rows = storedWithCode(QStringLiteral("sh600519"));
        QCOMPARE(rows.size(), 1);
        // The save matches by code and updates row 9. The typed point is stored, and the flag set
        // by the other page survives.
        QCOMPARE(rows.first().id, qint64(9));
        QCOMPARE(rows.first().pPriceBuy, std::optional<QString>(QStringLiteral("1400")));
        QVERIFY(rows.first().opCollect);
        // The editor switches to the row it found, so later saves and flags go to id 9.
        QCOMPARE(c->stockId(), qint64(9));
        // The stored alias and note stay, and the editor shows them.
        QCOMPARE(rows.first().alias, std::optional<QString>(QStringLiteral("X")));
        QCOMPARE(c->alias(), QStringLiteral("X"));
        QVERIFY(c->hasNote());
    }

    // Expectations for the one message a save may create. msgType 1 is a buy and 2 a sell message;
    // condKind 1 stands for the price and 2 for the market value. "current" is the value the point
    // was measured against, and the last four columns are unused where no message is due.
    void conditionMessages_data()
    {
        QTest::addColumn<QString>("shares");
        QTest::addColumn<bool>("holdFilter");
        QTest::addColumn<int>("holdStatus");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("msgType"); // 0: no message
        QTest::addColumn<int>("condKind");
        QTest::addColumn<QString>("current");

        // Stock 1: price 10, market value 3000; its stored points meet nothing.
        QTest::newRow("sell met, held") << "100" << true << 0 << "priceSale" << "9.5" << 2 << 1 << "10";
        // The sell point 9.5 is below the price of 10 and so is met. With the filter on, a sell
        // message also needs shares, and none are typed here.
        QTest::newRow("sell met, not held, filter on") << "" << true << 0 << "priceSale" << "9.5" << 0 << 0 << "";
        QTest::newRow("sell met, not held, filter off") << "" << false << 0 << "priceSale" << "9.5" << 2 << 1 << "10";
        // Hold status 3 holds back sell messages; status 2, two rows below, does the same for buy
        // messages.
        QTest::newRow("sell met, selling paused") << "100" << true << 3 << "priceSale" << "9.5" << 0 << 0 << "";
        QTest::newRow("buy met") << "100" << true << 0 << "priceBuy" << "11" << 1 << 1 << "10";
        QTest::newRow("buy met, buying paused") << "100" << true << 2 << "priceBuy" << "11" << 0 << 0 << "";
        // 3500 is above the market value of 3000, so the message reports 3000 as its current value
        // and not the price.
        QTest::newRow("market value buy met") << "100" << true << 0 << "marketBuy" << "3500" << 1 << 2 << "3000";
    }
    void conditionMessages()
    {
        QFETCH(QString, shares);
        QFETCH(bool, holdFilter);
        QFETCH(int, holdStatus);
        QFETCH(QString, field);
        QFETCH(QString, point);
        QFETCH(int, msgType);
        QFETCH(int, condKind);
        QFETCH(QString, current);

        // The setting and the hold status are written before the editor opens, so the editor reads
        // them as it would in use.
        QVERIFY(waitForFuture(m_world->settings().changeMsgHoldFilterEnabled(holdFilter)));
        exec(QStringLiteral("UPDATE stock_items SET r_hold_status = %1 WHERE id = 1").arg(holdStatus));
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // Replaces the stored 100 shares. The filter has to go by what is being saved: with "" the
        // stock counts as not held although its old row has shares.
        c->setRHoldShares(shares);
        if (field == QLatin1String("priceSale"))
            c->setPPriceSale(point);
        else if (field == QLatin1String("priceBuy"))
            c->setPPriceBuy(point);
        else
            c->setPMarketCapBuy(point);
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        const QList<MessageItem> messages = db()->getMessages().result();
        // Exactly one message: the points that stay from the fixture are met by neither the price
        // nor the P/E.
        QCOMPARE(messages.size(), msgType ? 1 : 0);
        if (!msgType)
            return;
        const MessageItem &m = messages.first();
        QCOMPARE(m.msgType, qint64(msgType));
        QCOMPARE(m.condKind, qint64(condKind));
        // The target is the point as typed, so the message can quote it without reformatting.
        QCOMPARE(m.targetValue, std::optional<QString>(point));
        QCOMPARE(m.currentValue, std::optional<QString>(current));
        QCOMPARE(m.stockCode, QStringLiteral("sh600000"));
    }

    void failedWriteStaysOnThePage_data()
    {
        QTest::addColumn<bool>("storedStock");
        QTest::newRow("new stock") << false;
        QTest::newRow("stored stock") << true;
    }
    void failedWriteStaysOnThePage()
    {
        QFETCH(bool, storedStock);
        StockeditController *c = storedStock ? openStored(1) : openLookedUp(quote("sh600519", "贵州茅台", "1500"));
        QVERIFY(c);
        // Added after the editor has opened, so loading works and only the save fails. Both
        // triggers are needed because a new stock is inserted and a stored one updated.
        exec(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON stock_items BEGIN SELECT RAISE(ABORT, 'no'); END"));
        exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON stock_items BEGIN SELECT RAISE(ABORT, 'no'); END"));
        c->setPPriceRemark(QStringLiteral("typed"));
        // Asks to leave after saving. A failed write overrides that: the page stays open with the
        // typed text.
        QFuture<bool> saved = c->save(true);
        QVERIFY(waitForFuture(saved));
        QVERIFY(!saved.result());
        QCOMPARE(m_toasts.constLast(), Langs::text(u"fails"));
        QCOMPARE(m_nav->currentController(), c);
        QCOMPARE(c->pPriceRemark(), QStringLiteral("typed"));
        // A new stock must not be taken for a stored one after its insert failed, or the next save
        // would update a row that does not exist.
        QCOMPARE(c->hasLocalData(), storedStock);
        // The running mark has to be cleared on failure too, since a save still marked as running
        // would turn further attempts away.
        QVERIFY(!c->saving());
    }

    // Refused before anything is written: the future gives false, the user is asked for a code,
    // and the page stays although leaving was requested.
    void saveWithoutACode()
    {
        StockeditController *c = open();
        QVERIFY(c);
        QFuture<bool> saved = c->save(true);
        QVERIFY(waitForFuture(saved));
        QVERIFY(!saved.result());
        QCOMPARE(m_toasts, QStringList{Langs::text(u"shurugupiaotishi")});
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/stockedit"));
    }

    // The near and met times record when a status began, so each is set only when the stock enters
    // that status. Status 0 is none, 1 is near the buy point and 4 is buy point met.
    void storedSaveTimes_data()
    {
        QTest::addColumn<QString>("buyPoint");
        QTest::addColumn<int>("storedStatus");
        QTest::addColumn<bool>("nearNow");
        QTest::addColumn<bool>("metNow");

        // Stock 3, price 30, near threshold 3 %.
        QTest::newRow("0 to near: near time now") << "29.5" << 0 << true << false;
        // 29.5 is 0.5 below the price of 30, about 1.7 % and so within the 3 % threshold: near, as
        // before, and the old time is kept.
        QTest::newRow("near stays near: kept") << "29.5" << 1 << false << false;
        // A buy point of 31 is above the price and therefore met. Only the met time moves; the
        // near time stays that of the earlier status.
        QTest::newRow("near to met: met time now") << "31" << 1 << false << true;
        QTest::newRow("0 to met: met time now") << "31" << 0 << false << true;
        QTest::newRow("met stays met: kept") << "31" << 4 << false << false;
        // 20 is a third below the price, far outside the threshold, so neither status applies.
        QTest::newRow("nothing") << "20" << 0 << false << false;
    }
    void storedSaveTimes()
    {
        QFETCH(QString, buyPoint);
        QFETCH(int, storedStatus);
        QFETCH(bool, nearNow);
        QFETCH(bool, metNow);

        // Gives the row values that the editor's fields do not cover, so the checks at the end can
        // show that a save leaves them alone.
        exec(QStringLiteral("UPDATE stock_items SET c_price_condition = %1, op_collect = 1, op_buy = 1, r_hold_status = 2, "
                            "created_at = 500, alias = 'ZS' WHERE id = 3")
                 .arg(storedStatus));
        StockeditController *c = openStored(3);
        QVERIFY(c);
        c->setPPriceBuy(buyPoint);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        const StockItem row = stored(3);
        // The fixture's times are 1000 seconds after the epoch, so a kept time fails this
        // comparison and a newly set one passes.
        QCOMPARE(row.cNearUpdateAt.toSecsSinceEpoch() >= before, nearNow);
        QCOMPARE(row.cMeetUpdateAt.toSecsSinceEpoch() >= before, metNow);
        QVERIFY(row.updateAt.toSecsSinceEpoch() >= before);
        // Flags, hold status, alias, creation time, note and P/B stay as stored.
        QVERIFY(row.opCollect);
        QVERIFY(row.opBuy);
        QCOMPARE(row.rHoldStatus, qint64(2));
        QCOMPARE(row.alias, std::optional<QString>(QStringLiteral("ZS")));
        QCOMPARE(row.createdAt.toSecsSinceEpoch(), qint64(500));
        // The text is no valid note document, yet a save must carry it through unchanged.
        QCOMPARE(row.rNote, std::optional<QString>(QStringLiteral("not a document")));
        QCOMPARE(row.pbRatio, std::optional<QString>(QStringLiteral("1")));
    }

    // Runs each typed field through its setter, the stored column and the getter of a newly opened
    // editor.
    void typedColumnsSavedAndRead()
    {
        // Ties a setter and a getter to the column they belong to. A new editor field needs one
        // more entry in the table below to be covered.
        struct Field {
            void (StockeditController::*set)(const QString &);
            QString (StockeditController::*get)() const;
            std::optional<QString> StockItem::*column;
            const char *text;
        };
        // Each entry has its own text, so two columns that were swapped would not go unnoticed.
        const Field fields[] = {
            {&StockeditController::setPPriceBuy, &StockeditController::pPriceBuy, &StockItem::pPriceBuy, "1"},
            {&StockeditController::setPPriceSale, &StockeditController::pPriceSale, &StockItem::pPriceSale, "2"},
            {&StockeditController::setPPriceRemark, &StockeditController::pPriceRemark, &StockItem::pPriceRemark,
             " price "},
            {&StockeditController::setPMarketCapBuy, &StockeditController::pMarketCapBuy, &StockItem::pMarketCapBuy,
             "3"},
            {&StockeditController::setPMarketCapSale, &StockeditController::pMarketCapSale,
             &StockItem::pMarketCapSale, "4"},
            {&StockeditController::setPMarketRemark, &StockeditController::pMarketRemark, &StockItem::pMarketRemark,
             "market"},
            {&StockeditController::setPPeTtmBuy, &StockeditController::pPeTtmBuy, &StockItem::pPeTtmBuy, "5"},
            {&StockeditController::setPPeTtmSale, &StockeditController::pPeTtmSale, &StockItem::pPeTtmSale, "6"},
            {&StockeditController::setPPeTtmRemark, &StockeditController::pPeTtmRemark, &StockItem::pPeTtmRemark,
             "pe"},
            {&StockeditController::setRBuyPrice, &StockeditController::rBuyPrice, &StockItem::rBuyPrice, "7"},
            {&StockeditController::setRHoldShares, &StockeditController::rHoldShares, &StockItem::rHoldShares, "8"},
            {&StockeditController::setRAllRemark, &StockeditController::rAllRemark, &StockItem::rAllRemark, "all"},
            {&StockeditController::setREventRemark, &StockeditController::rEventRemark, &StockItem::rEventRemark,
             "event"},
        };
        StockeditController *c = openStored(3);
        QVERIFY(c);
        for (const Field &f : fields)
            (c->*f.set)(QString::fromUtf8(f.text));
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        const StockItem row = stored(3);
        // Opened after the save, so its getters show what was read from the table and not what was
        // typed.
        StockeditController *reopened = openStored(3);
        QVERIFY(reopened);
        for (const Field &f : fields) {
            // Stored exactly as typed: the blanks around " price " are still there.
            QCOMPARE(row.*f.column, std::optional<QString>(QString::fromUtf8(f.text)));
            QCOMPARE((reopened->*f.get)(), QString::fromUtf8(f.text));
        }
    }

    void stayingSavesFollowTheHeldStatuses()
    {
        // The second save compares against the statuses and times the first one stored.
        exec(QStringLiteral("UPDATE stock_items SET c_price_condition = 0 WHERE id = 3"));
        StockeditController *c = openStored(3);
        QVERIFY(c);
        c->setPPriceBuy(QStringLiteral("29.5"));
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        const StockItem first = stored(3);
        QVERIFY(first.cNearUpdateAt.toSecsSinceEpoch() >= before);
        // The held row, which the next save compares against, holds what was written.
        QCOMPARE(c->stockItem()->cPriceCondition, first.cPriceCondition);
        QCOMPARE(c->stockItem()->cNearUpdateAt.toSecsSinceEpoch(), first.cNearUpdateAt.toSecsSinceEpoch());
        QCOMPARE(c->stockItem()->cMeetUpdateAt.toSecsSinceEpoch(), first.cMeetUpdateAt.toSecsSinceEpoch());
        // Nothing was changed, so the status goes from near to near. If the editor still held
        // status 0 from its opening, this save would set the time again.
        QVERIFY(waitForFuture(c->save(false)));
        drain();
        QCOMPARE(stored(3).cNearUpdateAt, first.cNearUpdateAt);
    }

    void flagTapKeepsTypedValues()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        c->setPPriceBuy(QStringLiteral("7.7"));
        // Writes the flag at once, without a save. The unsaved 7.7 must neither be lost in the
        // editor nor slip into the table with it.
        c->clickOpCollect();
        QCOMPARE(c->pPriceBuy(), QStringLiteral("7.7"));
        drain();
        // Reads the stored row again, which still has 9 as its buy point; the typed text has to
        // win over it.
        QVERIFY(waitForFuture(c->refreshTags()));
        QCOMPARE(c->pPriceBuy(), QStringLiteral("7.7"));
        QVERIFY(stored(1).opCollect);
        QCOMPARE(stored(1).pPriceBuy, std::optional<QString>(QStringLiteral("9")));
    }

    // ---- flags and the held row ------------------------------------------------------------------------

    void flagsAndHoldStatus()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // The statuses exclude each other, and tapping the selected one again clears it back to 0.
        c->clickHoldStatus(2);
        QCOMPARE(c->rHoldStatus(), 2);
        c->clickHoldStatus(2);
        QCOMPARE(c->rHoldStatus(), 0);
        c->clickHoldStatus(3);
        c->clickOpCollect();
        // Stock 1 is stored with this flag set, so the tap turns it off while the one before
        // turned collecting on. Both follow each other without waiting and must both reach the
        // table.
        c->clickOpBuy();
        QVERIFY(c->opCollect());
        QVERIFY(!c->opBuy());
        drain();
        StockItem row = stored(1);
        QCOMPARE(row.rHoldStatus, qint64(3));
        QVERIFY(row.opCollect);
        QVERIFY(!row.opBuy);
        // The edit time stays.
        QCOMPARE(row.updateAt.toSecsSinceEpoch(), qint64(1000));
        // The re-read keeps the tags.
        QTRY_VERIFY(c->hasTags());
        const QVariantList segments = c->holdStatusSegments();
        QCOMPARE(segments.size(), 3);
        // The segments stand for statuses 1 to 3 in order, so index 2 is the status 3 chosen
        // above.
        QVERIFY(segments.at(2).toMap().value(QStringLiteral("selected")).toBool());
    }

    // The editor keeps a copy of the stored row and later writes start from it. Each write
    // therefore has to update the copy too, or the next one would put old values back.
    void heldRowFollowsEveryWrite()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // A lookup writes fresh quote values; a later flag must not bring the old ones back.
        m_answer = QList<StockTxModel>{quote("sh600000", "浦发银行", "12.5", "6", "3600")};
        QVERIFY(waitForFuture(c->search()));
        QCOMPARE(c->stockItem()->currentPrice, std::optional<QString>(QStringLiteral("12.5")));
        c->clickOpCollect();
        drain();
        // The flag was tapped after the lookup wrote 12.5; a stale copy would have restored the
        // price of 10 here.
        QCOMPARE(stored(1).currentPrice, std::optional<QString>(QStringLiteral("12.5")));

        // A save that stays: the held row holds what was saved, so the next flag and save keep it.
        c->setPPriceBuy(QStringLiteral("11"));
        QVERIFY(waitForFuture(c->save(false)));
        // Checked before the next tap, because that write starts from this copy.
        QCOMPARE(c->stockItem()->pPriceBuy, std::optional<QString>(QStringLiteral("11")));
        c->clickHoldStatus(1);
        drain();
        QVERIFY(waitForFuture(c->refreshTags()));
        const StockItem row = stored(1);
        QCOMPARE(row.pPriceBuy, std::optional<QString>(QStringLiteral("11")));
        QCOMPARE(row.rHoldStatus, qint64(1));
        QVERIFY(row.opCollect);
        // After a lookup, a flag, a save and a status, the held row and the stored one must still
        // be equal.
        QCOMPARE(*c->stockItem(), row.copyWith());
    }

    // An action that needs a stored row asks to save first when there is none. Confirming saves,
    // reads the row back and then runs the action that was asked for.
    void saveFirstQuestion()
    {
        StockeditController *c = open();
        QVERIFY(c);
        c->clickOpCollect();
        QCOMPARE(dialogs(), 1);
        QCOMPARE(topDialog(HudModel::TitleRole), Langs::text(u"collect"));
        QCOMPARE(topDialog(HudModel::MessageRole), Langs::text(u"cicaozuoxubaocun"));
        // The order of the buttons fixes the positions pressTop() uses: 0 cancels, 1 saves and
        // goes on.
        QCOMPARE(m_hud->data(m_hud->index(0), HudModel::ButtonsRole).toStringList(),
                 (QStringList{QStringLiteral("取消"), Langs::text(u"baocunbingcaozu")}));
        // Without a code, confirming asks for one and then asks again.
        pressTop(1);
        // Confirming closes the question, the save fails for want of a code, and the question
        // comes back, so the count returns to 1 some time later.
        QTRY_COMPARE(dialogs(), 1);
        QCOMPARE(m_toasts.constLast(), Langs::text(u"shurugupiaotishi"));
        pressTop(0);
        QCOMPARE(dialogs(), 0);

        // With a code: the stock is saved, read back, and then collected.
        m_answer = QList<StockTxModel>{quote("sh600519", "贵州茅台", "1500")};
        c->setStockNum(QStringLiteral("600519"));
        QVERIFY(waitForFuture(c->search()));
        c->clickOpCollect();
        // This one press starts the save, the reading back and the collecting; the test calls none
        // of them itself.
        pressTop(1);
        QTRY_VERIFY(c->hasLocalData());
        // Waited for apart from the row, because the flag is set only once the saved row is back
        // in the editor.
        QTRY_VERIFY(c->opCollect());
        drain();
        const QList<StockItem> rows = storedWithCode(QStringLiteral("sh600519"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().opCollect);
    }

    // "action" is the name of a method called on the controller, and "title" the catalogue key of
    // the heading its question must have.
    void saveFirstTitles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("note") << "clickPushNote" << "biji";
        QTest::newRow("trade") << "showAddTradeDialog" << "jiaoyi";
        QTest::newRow("holding to trade") << "saveHoldingToTrade" << "cunrutrading";
        QTest::newRow("alias") << "showAliasDialog" << "bianjibieming";
        QTest::newRow("held") << "clickOpBuy" << "chiyou";
        QTest::newRow("tags") << "clickPushTag" << "biaoqian";
    }
    void saveFirstTitles()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        StockeditController *c = open();
        QVERIFY(c);
        // Called by name through the meta-object, as the view can do. It fails if the method is
        // renamed or is no longer invokable.
        QVERIFY(QMetaObject::invokeMethod(c, action.toLatin1().constData()));
        QCOMPARE(dialogs(), 1);
        QCOMPARE(topDialog(HudModel::TitleRole), Langs::text(title));
        // Needs an argument and so does not fit the table. Its question must be the top one
        // afterwards.
        c->clickHoldStatus(1);
        QCOMPARE(topDialog(HudModel::TitleRole), Langs::text(u"jilu"));
    }

    // ---- alias, tags, note -----------------------------------------------------------------------------

    void alias_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("storedAlias");

        // The limit is ten UTF-16 units after trimming, so ten digits just fit, and so do ten
        // digits with blanks around them.
        QTest::newRow("ten units") << "1234567890" << true << QVariant(QStringLiteral("1234567890"));
        QTest::newRow("trimmed to ten") << "  1234567890  " << true << QVariant(QStringLiteral("1234567890"));
        // The emoji is a surrogate pair: nine digits and two units make eleven, one too many,
        // although a reader counts ten characters. The stored alias stays.
        QTest::newRow("ten characters, eleven units") << QStringLiteral("123456789\U0001F600") << false
                                                      << QVariant(QStringLiteral("PF"));
        // An alias left empty after trimming is stored as absent and not as an empty text.
        QTest::newRow("blanks store none") << "   " << true << QVariant();
    }
    void alias()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, storedAlias);
        StockeditController *c = openStored(1);
        QVERIFY(c);
        QSignalSpy asked(c, &StockeditController::aliasDialogRequested);
        c->showAliasDialog();
        QCOMPARE(asked.size(), 1);
        // The answer comes at once, so the dialog knows whether to close; the write and its toast
        // follow later.
        QCOMPARE(c->confirmAlias(typed), accepted);
        if (!accepted) {
            QCOMPARE(m_toasts.constLast(), Langs::text(u"biemingbuchaoguo10zi"));
        } else {
            QTRY_COMPARE(m_toasts.constLast(), joined(u"baochun", u"success"));
            QCOMPARE(c->alias(), storedAlias.toString());
        }
        drain();
        const std::optional<QString> a = stored(1).alias;
        // Keeps NULL and an empty text apart: an absent alias becomes an invalid variant, an empty
        // one would not.
        QCOMPARE(a ? QVariant(*a) : QVariant(), storedAlias);
    }

    void tagSheetRefreshesTheEditor()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        QSignalSpy asked(c, &StockeditController::tagSheetRequested);
        // Only asks the view to show the sheet; the sheet's controller is made by openTagSheet().
        c->clickPushTag();
        QCOMPARE(asked.size(), 1);
        TagseditController *sheet = c->openTagSheet();
        QVERIFY(sheet);
        QVERIFY(waitForFuture(sheet->getData()));
        // Selects one more tag. The editor is not told by this test: it has to notice the save
        // itself and show both names, joined by " · ".
        sheet->onTapSelTag(102);
        QVERIFY(waitForFuture(sheet->save()));
        QTRY_COMPARE(c->tagNames(), QStringLiteral("A · B"));
    }

    // Goes through the notes that give no preview: broken JSON, NULL, blanks and plain text.
    void notePreview()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        QVERIFY(c->hasNote());
        // Kept for comparison: when a note turns unreadable the preview is switched off, but the
        // document loaded last is left in place.
        const QString first = c->noteJson();
        QSignalSpy changed(c, &StockeditController::noteChanged);
        // A note that is not a document: no preview.
        exec(QStringLiteral("UPDATE stock_items SET r_note = '{broken' WHERE id = 1"));
        c->onResume();
        // A second resume while the first may still be reading; the editor must end in the same
        // state as after one.
        c->onResume();
        QTRY_VERIFY(!c->hasNote());
        QCOMPARE(c->noteJson(), first);
        exec(QStringLiteral("UPDATE stock_items SET r_note = NULL WHERE id = 1"));
        // refreshTags() reads the whole row again, so it picks up a changed note as well as
        // changed tags.
        QVERIFY(waitForFuture(c->refreshTags()));
        QVERIFY(!c->hasNote());
        exec(QStringLiteral("UPDATE stock_items SET r_note = '  ' WHERE id = 1"));
        QVERIFY(waitForFuture(c->refreshTags()));
        QVERIFY(!c->hasNote());

        // Stock 3 has plain text as its note from the start, so an editor opened on it shows no
        // preview either.
        StockeditController *recycled = openStored(3);
        QVERIFY(recycled);
        QVERIFY(!recycled->hasNote());
    }

    // The note page receives the stock as its argument, with the price the editor shows at that
    // moment: the 10.8 just looked up and not the 10 it was opened with.
    void pushNoteCarriesTheQuotePrice()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        m_answer = QList<StockTxModel>{quote("sh600000", "浦发银行", "10.8")};
        QVERIFY(waitForFuture(c->search()));
        c->clickPushNote();
        QCOMPARE(m_nav->currentRoute(), QStringLiteral("/stocknote"));
        const StockItem passed = m_nav->currentArgument().value<StockItem>();
        QCOMPARE(passed.id, qint64(1));
        QCOMPARE(passed.currentPrice, std::optional<QString>(QStringLiteral("10.8")));
    }

    // "opened" is the id of the stock whose editor must open, with 0 for none. A code is looked up
    // in lower case first and then as written.
    void noteLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("opened");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("upper case finds lower case") << "pelomar://stock/SH600000" << qint64(1) << false;
        QTest::newRow("as written") << "pelomar://stock/sz000002" << qint64(2) << false;
        // There is no "usaapl" in the table, so the second attempt, with the code as written,
        // finds row 20.
        QTest::newRow("no lower-case row: as written") << "pelomar://stock/usAAPL" << qint64(20) << false;
        // Both "sh600001" (21) and "SH600001" (22) are stored; the lower-case attempt runs first,
        // so 21 wins although the link is in upper case.
        QTest::newRow("lower case comes first") << "pelomar://stock/SH600001" << qint64(21) << false;
        QTest::newRow("not stored") << "pelomar://stock/sh601398" << qint64(0) << true;
        // A link that is neither a stock nor a web address is ignored: no page and no message.
        QTest::newRow("other scheme") << "ftp://x" << qint64(0) << false;
    }
    void noteLinks()
    {
        QFETCH(QString, link);
        QFETCH(qint64, opened);
        QFETCH(bool, notFound);
        exec(QStringLiteral("INSERT INTO stock_items (id, market_type, name, code) VALUES (20, 'us', 'Apple', 'usAAPL'), "
                            "(21, 'sh', 'lower', 'sh600001'), (22, 'sh', 'upper', 'SH600001')"));
        StockeditController *c = openStored(3);
        QVERIFY(c);
        c->handleLinkTap(link);
        // The rows that open nothing have no event to wait for. Running the event loop, draining
        // the database and running the loop again lets a late page or toast appear before the
        // checks.
        QTest::qWait(100);
        drain();
        QTest::qWait(50);
        if (opened) {
            // A second editor page with its own controller.
            QTRY_VERIFY(m_nav->currentController() != c);
            auto *second = qobject_cast<StockeditController *>(m_nav->currentController());
            QVERIFY(second);
            // Both editors are open at once, so the second must have its own controller and leave
            // the first on stock 3.
            QCOMPARE(second->stockId(), opened);
            QCOMPARE(c->stockId(), qint64(3));
        } else {
            QCOMPARE(m_nav->currentController(), c);
        }
        QCOMPARE(m_toasts.contains(QStringLiteral("未找到该股票记录")), notFound);
    }

    void webPages()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // A web link of the note opens the in-app web page.
        c->handleLinkTap(QStringLiteral(" HTTPS://example.com/a "));
        auto *page = qobject_cast<WebViewPage *>(m_nav->currentController());
        QVERIFY(page);
        QCOMPARE(page->kind(), WebViewPage::URL);
        // The blanks around the link are gone and the scheme is in lower case.
        QCOMPARE(page->content(), QStringLiteral("https://example.com/a"));
        m_nav->back();
        QCOMPARE(m_nav->currentController(), c);

        // An outside page: its label as title, the stock's code in its address; a local page as HTML text.
        for (const bool asset : {false, true}) {
            std::optional<StockExtLink> link;
            for (const StockExtLink &l : StockExtLinks::links()) {
                if (l.isAsset == asset && !link)
                    link = l;
            }
            // Both kinds have to exist in the link list, or half of the loop would have nothing to
            // test.
            QVERIFY(link);
            QVERIFY(waitForFuture(c->openExtLink(link->id)));
            page = qobject_cast<WebViewPage *>(m_nav->currentController());
            QVERIFY(page);
            QCOMPARE(page->title(), link->label);
            QCOMPARE(page->kind(), asset ? WebViewPage::HTMLTEXT : WebViewPage::URL);
            // For a remote page the code is part of the address, for a local one it is part of the
            // HTML text.
            QVERIFY(page->content().contains(QStringLiteral("600000")));
            m_nav->back();
        }
    }

    // ---- trades ----------------------------------------------------------------------------------------

    void tradesAddedFromTheEditor()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        c->showAddTradeDialog();
        // A guarded pointer, since the form is owned by the controller and ends with its dialog.
        QPointer<StockTradeForm> form = c->tradeForm();
        QVERIFY(form);
        // A double tap on the add button opens one dialog, as does a tap on a card meanwhile.
        c->showAddTradeDialog();
        // Trade 11 exists, but the open dialog for a new trade stays as it is: one form at a time,
        // and its input is not replaced.
        c->editTrade(11);
        QCOMPARE(dialogs(), 1);
        QCOMPARE(c->tradeForm(), form.data());
        QVERIFY(!form->editing());
        // The form gets the editor's price of 10 as its reference.
        QCOMPARE(form->currentPrice(), QStringLiteral("10"));
        // Without an opening price the dialog stays.
        form->confirm();
        QCOMPARE(m_toasts.constLast(), Langs::text(u"qingshuru") + Langs::text(u"kaicang") + Langs::text(u"jiage"));
        QCOMPARE(dialogs(), 1);
        form->setOpenPrice(QStringLiteral("9.5"));
        form->setOpenShares(QStringLiteral("10"));
        // A double tap stores one trade.
        form->confirm();
        // Comes before the first confirmation's write has finished, so the form has to refuse it
        // by itself; the number of rows is checked below.
        form->confirm();
        QTRY_COMPARE(dialogs(), 0);
        QTRY_COMPARE(c->tradeCount(), 3);
        QCOMPARE(m_toasts.constLast(), Langs::text(u"success"));
        // The new trade has no closing side, so it joins trade 11 among the open ones.
        QCOMPARE(c->incompleteTrades()->count(), 2);
        int ofStock = 0;
        // Counts in the table and not in the model: two trades of stock 1 from the fixture and one
        // new one.
        for (const StockTrade &t : db()->getAllStockTrades().result())
            ofStock += t.stockId == 1 ? 1 : 0;
        QCOMPARE(ofStock, 3);
    }

    void holdingToTrade()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        // Different from the stored cost of 8, so the form shows whether it was filled from the
        // typed text. Blanks at the ends are dropped on the way.
        c->setRBuyPrice(QStringLiteral(" 10 "));
        c->setRHoldShares(QStringLiteral("100"));
        c->setRAllRemark(QStringLiteral("  keep  "));
        c->saveHoldingToTrade();
        StockTradeForm *form = c->tradeForm();
        QVERIFY(form);
        // A holding becomes a trade of type 0, with the cost as opening price, the shares as
        // opening shares and the general remark as remark.
        QCOMPARE(form->tradeType(), 0);
        QCOMPARE(form->openPrice(), QStringLiteral("10"));
        QCOMPARE(form->openShares(), QStringLiteral("100"));
        QCOMPARE(form->remark(), QStringLiteral("keep"));
    }

    void editAndDeleteTrade()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        c->editTrade(11);
        StockTradeForm *form = c->tradeForm();
        QVERIFY(form);
        QVERIFY(form->editing());
        // Closing all of the 100 opened shares completes the trade, so it leaves the open list
        // while the total stays at two.
        form->setCloseShares(QStringLiteral("100"));
        form->setClosePrice(QStringLiteral("11"));
        form->confirm();
        QTRY_COMPARE(c->incompleteTrades()->count(), 0);
        QCOMPARE(c->tradeCount(), 2);

        // Only asks; the trade is deleted after the confirmation. The question has a title and no
        // message text.
        c->deleteTrade(12);
        QCOMPARE(topDialog(HudModel::TitleRole), Langs::text(u"querengdelete"));
        QCOMPARE(topDialog(HudModel::MessageRole), QString());
        pressTop(1);
        QTRY_COMPARE(c->tradeCount(), 1);
    }

    // "cached" is the filter stored earlier, "opened" the one the sheet must start with, and
    // "shown" the trade ids in order. Whatever is not a known filter name falls back to "trade",
    // the open trades.
    void tradeFilter_data()
    {
        QTest::addColumn<QVariant>("cached");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("none") << QVariant() << "trade" << QList<qint64>{11};
        QTest::newRow("unknown text") << QVariant(QStringLiteral("bogus")) << "trade" << QList<qint64>{11};
        QTest::newRow("not a text") << QVariant(5) << "trade" << QList<qint64>{11};
        // Shows both, the newer trade 11 before trade 12.
        QTest::newRow("all") << QVariant(QStringLiteral("all")) << "all" << QList<qint64>{11, 12};
        QTest::newRow("history") << QVariant(QStringLiteral("history")) << "history" << QList<qint64>{12};
    }
    void tradeFilter()
    {
        QFETCH(QVariant, cached);
        QFETCH(QString, opened);
        QFETCH(QList<qint64>, shown);
        // Stored before the editor opens. For the first row the value is an invalid variant, which
        // stands for no earlier choice.
        YdCache::set(CacheKeys::stockedit_trade_list_filter, cached);
        StockeditController *c = openStored(1);
        QVERIFY(c);
        QSignalSpy sheet(c, &StockeditController::tradeSheetRequested);
        c->showAllTradesSheet();
        QCOMPARE(sheet.size(), 1);
        QCOMPARE(c->tradeListFilter(), opened);
        QList<qint64> ids;
        for (const TradeCardModel::Entry &e : c->filteredTrades()->entries())
            ids << e.trade.id;
        QCOMPARE(ids, shown);

        // A choice is stored at once and opens the sheet next time.
        c->setTradeListFilter(QStringLiteral("history"));
        // Already in the cache when the call returns; closing the sheet is not needed for the
        // choice to be kept.
        QCOMPARE(YdCache::get<QString>(CacheKeys::stockedit_trade_list_filter), std::optional<QString>(u"history"_qs));
        QCOMPARE(c->filteredTrades()->count(), 1);
        QCOMPARE(StockeditController::savedTradeListFilter(), QStringLiteral("history"));
    }

    // ---- live values and texts -------------------------------------------------------------------------

    void nonNumberPointsOnTheController()
    {
        // Stock 1, P/E 5: a P/E point that is not a number counts as 0; a price point gives no distance.
        StockeditController *c = openStored(1);
        QVERIFY(c);
        c->setPPeTtmBuy(QStringLiteral("abc"));
        c->setPPriceBuy(QStringLiteral("abc"));
        // With the point counted as 0 the distance is (0 - 5) / 5 = -1, whereas the price point
        // below gives 0 and so no percentage.
        QCOMPARE(c->peTtmBuyPoints(), -1.0);
        QCOMPARE(c->priceBuyPoints(), 0.0);
    }

    // The distance is (point - value) / value. "pe" selects the P/E rule, under which a point that
    // is not a number counts as 0 instead of giving no distance.
    void distances_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("pe");
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("label");

        QTest::newRow("12 against 10") << "12" << QVariant(u"10"_qs) << false << 0.2 << "买: 20.0%";
        // A distance of 0 shows the bare label. It looks the same as an empty point, for which the
        // distance is 0 too.
        QTest::newRow("equal: plain label") << "10" << QVariant(u"10"_qs) << false << 0.0 << "买";
        QTest::newRow("10 % above") << "11" << QVariant(u"10"_qs) << false << 0.1 << "买: 10.0%";
        QTest::newRow("price abc") << "abc" << QVariant(u"10"_qs) << false << 0.0 << "买";
        // (0 - 20) / 20 = -1, shown as -100 %. The same text as a price point, one row above,
        // gives no distance.
        QTest::newRow("P/E abc against 20") << "abc" << QVariant(u"20"_qs) << true << -1.0 << "买: -100.0%";
        // The special rule covers the point only: a P/E value that is not a number still gives 0.
        QTest::newRow("P/E TTM abc") << "5" << QVariant(u"abc"_qs) << true << 0.0 << "买";
        QTest::newRow("empty point") << "" << QVariant(u"10"_qs) << false << 0.0 << "买";
        QTest::newRow("absent value") << "5" << QVariant() << false << 0.0 << "买";
        // 5 / 0 is infinite, and the label must leave out the percentage. qInf() in this column
        // stands for any result that is not finite.
        QTest::newRow("value 0: no percentage") << "5" << QVariant(u"0"_qs) << false << qInf() << "买";
    }
    void distances()
    {
        QFETCH(QString, point);
        QFETCH(QVariant, value);
        QFETCH(bool, pe);
        QFETCH(double, distance);
        QFETCH(QString, label);
        const std::optional<QString> v = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        const double d = StockeditRules::distance(point, v, pe);
        // Handled apart because a comparison with infinity would reject another non-finite result,
        // such as NaN, which the rule allows.
        if (std::isinf(distance))
            QVERIFY(!std::isfinite(d));
        else
            QCOMPARE(d, distance);
        QCOMPARE(StockeditRules::pointLabel(QStringLiteral("买"), d), label);
    }

    // The yield is (sell - buy) / buy. A buy point that is 0, empty or not a number gives 0, which
    // avoids dividing by zero.
    void plannedYield_data()
    {
        QTest::addColumn<QString>("buy");
        QTest::addColumn<QString>("sell");
        QTest::addColumn<double>("yield");
        QTest::addColumn<QString>("line");
        QTest::newRow("10 to 15") << "10" << "15" << 0.5 << "收益率: 50.0%";
        QTest::newRow("buy 0") << "0" << "15" << 0.0 << "";
        QTest::newRow("buy empty") << "" << "15" << 0.0 << "";
        // (8 - 10) / 10 = -0.2: the loss is calculated, but the line stays empty because only a
        // gain is shown.
        QTest::newRow("loss") << "10" << "8" << -0.2 << "";
        QTest::newRow("not numbers") << "x" << "15" << 0.0 << "";
    }
    void plannedYield()
    {
        QFETCH(QString, buy);
        QFETCH(QString, sell);
        QFETCH(double, yield);
        QFETCH(QString, line);
        const double y = StockeditRules::plannedYield(buy, sell);
        QCOMPARE(y, yield);
        QCOMPARE(StockeditRules::plannedYieldLine(QStringLiteral("收益率"), y), line);
    }

    // The plan head shows one line per value kind; a line's runs put its text back together unchanged (its
    // spaces and "/" included), with B and S as runs of their own.
    void conditionLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("runs");
        // Each line becomes one entry. In the last one B and S are neighbours and still form two
        // runs, so the view can mark each letter by itself.
        QTest::newRow("three kinds") << QStringLiteral("价格:满足B\n市值:满足S\n市盈:临近BS")
                                     << QStringList{"价格:满足B", "市值:满足S", "市盈:临近BS"}
                                     << QStringList{"价格:满足|B", "市值:满足|S", "市盈:临近|B|S"};
        QTest::newRow("English spacing") << QStringLiteral("P/E:Near BS")
                                         << QStringList{"P/E:Near BS"} << QStringList{"P/E:Near |B|S"};
        // Line breaks at the start, at the end or doubled add no blank entries to the plan head.
        QTest::newRow("empty lines dropped") << QStringLiteral("\nPrice:MeetB\n\n")
                                             << QStringList{"Price:MeetB"} << QStringList{"Price:Meet|B"};
        QTest::newRow("nothing") << QString() << QStringList{} << QStringList{};
    }
    void conditionLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, runs);
        QStringList gotLines;
        QStringList gotRuns;
        for (const QVariant &l : StockeditRules::conditionLines(text)) {
            gotLines << l.toMap().value(QStringLiteral("text")).toString();
            QStringList parts;
            for (const QVariant &r : l.toMap().value(QStringLiteral("runs")).toList()) {
                const QVariantMap run = r.toMap();
                const QString t = run.value(QStringLiteral("text")).toString();
                // "letter" repeats the text for a B or S run and is empty for plain text; this is
                // how the view tells which runs to mark.
                QCOMPARE(run.value(QStringLiteral("letter")).toString(), t == u"B" || t == u"S" ? t : QString());
                parts << t;
            }
            // The bar shows where one run ends and the next begins, so the expected text checks
            // the split as well as the wording.
            gotRuns << parts.join(u'|');
        }
        QCOMPARE(gotLines, lines);
        QCOMPARE(gotRuns, runs);
    }

    // The price is 12 in each row. The yield needs a usable cost, the value needs shares, and the
    // profit needs both to be numbers.
    void holding_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("shares");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("hasCost");
        QTest::addColumn<bool>("hasShares");

        // (12 - 10) / 10 = 0.2 in yield, (12 - 10) x 100 = 200 in profit and 12 x 100 = 1200 in
        // value.
        QTest::newRow("10, 100 shares at 12") << "10" << "100" << 0.2 << 200.0 << 1200.0 << true << true;
        // 0.00001 is what the yield reads when there is no usable cost. It differs from 0, which
        // is the true yield of a stock that stands at its cost.
        QTest::newRow("no cost") << "" << "100" << 0.00001 << 0.0 << 1200.0 << false << true;
        // A cost of 0 allows no yield, since it would divide by zero, but it is still a number:
        // the profit is (12 - 0) x 100 = 1200.
        QTest::newRow("cost 0") << "0" << "100" << 0.00001 << 1200.0 << 1200.0 << false << true;
        QTest::newRow("no shares") << "10" << "" << 0.2 << 0.0 << 0.0 << true << false;
        QTest::newRow("cost abc") << "abc" << "100" << 0.00001 << 0.0 << 1200.0 << false << true;
    }
    void holding()
    {
        QFETCH(QString, cost);
        QFETCH(QString, shares);
        QFETCH(double, yield);
        QFETCH(double, profit);
        QFETCH(double, value);
        QFETCH(bool, hasCost);
        QFETCH(bool, hasShares);
        StockeditController *c = openLookedUp(quote("sh600519", "贵州茅台", "12"));
        QVERIFY(c);
        c->setRBuyPrice(cost);
        c->setRHoldShares(shares);
        QCOMPARE(c->holdYieldRate(), yield);
        QCOMPARE(c->holdProfit(), profit);
        QCOMPARE(c->holdMarketValue(), value);
        QCOMPARE(c->hasCostPrice(), hasCost);
        QCOMPARE(c->hasHoldShares(), hasShares);
        // The view asks this before it shows a yield, so the marker value must not be taken for a
        // real one.
        QCOMPARE(c->hasHoldYield(), yield != StockeditController::noHoldYield);
    }

    void liveStatusesAndTexts()
    {
        // A quote with awkward values: a negative P/E, and zeros for the market value and the P/B
        // in two spellings.
        StockeditController *c = openLookedUp(quote("sh600519", "贵州茅台", "10", "-3", "0", "0.0"));
        QVERIFY(c);
        // A negative P/E hides its row; "0" and "0.0" show "--" on the card.
        QVERIFY(!c->showPeRow());
        QCOMPARE(c->cardTotalMarketCap(), QStringLiteral("--"));
        QCOMPARE(c->cardPbRatio(), QStringLiteral("--"));
        // The dashes belong to the card only. The quote keeps its "0", which the distance further
        // down is calculated from.
        QCOMPARE(c->quoteTotalMarketCap(), QStringLiteral("0"));
        // A buy point above the price is met at once; the head's line ends in the letter.
        c->setPPriceBuy(QStringLiteral("10.1"));
        QVERIFY(c->conditionText().contains(u'B'));
        const QVariantList lines = c->conditionLines();
        // Only the price has a point so far, so there is one line and not one for each value kind.
        QCOMPARE(lines.size(), 1);
        const QVariantList runs = lines[0].toMap().value(QStringLiteral("runs")).toList();
        QVERIFY(!runs.isEmpty());
        QCOMPARE(runs.last().toMap().value(QStringLiteral("letter")).toString(), QStringLiteral("B"));
        // (10.1 - 10) / 10 = 0.01, shown with one decimal.
        QCOMPARE(c->priceBuyLabel(), Langs::text(u"buy") + QStringLiteral(": 1.0%"));
        // The market value of 0 gives no finite distance: no percentage.
        c->setPMarketCapBuy(QStringLiteral("5"));
        // 5 against a market value of 0 divides by zero, so the label falls back to the plain
        // word.
        QVERIFY(!std::isfinite(c->marketCapBuyPoints()));
        QCOMPARE(c->marketCapBuyLabel(), Langs::text(u"buy"));

        // The texts made in C++ follow a language switch.
        QSignalSpy live(c, &StockeditController::liveValuesChanged);
        QSignalSpy title(c, &StockeditController::titleChanged);
        Langs::setCurrent(AppLang::En);
        // One signal each for the switch: the labels and the title are made in C++, so the view
        // would keep the old language without being told.
        QCOMPARE(live.size(), 1);
        QCOMPARE(title.size(), 1);
        QCOMPARE(c->priceBuyLabel(), QStringLiteral("Buy: 1.0%"));
        QCOMPARE(c->titleText(), Langs::text(u"gupiao", AppLang::En));
        // The language is shared by the whole process, so it is set back for the tests that
        // follow.
        Langs::setCurrent(AppLang::Zh);
    }

    // ---- share and outside pages -----------------------------------------------------------------------

    void share()
    {
        StockeditController *c = open();
        QVERIFY(c);
        // Characters that do not belong in a file name each become an underscore: the two dots,
        // the slash and the blank of "../60 0" give "___60_0" behind the prefix.
        c->setStockNum(QStringLiteral("../60 0"));
        c->clickShare();
        QCOMPARE(m_shares, (QStringList{Langs::text(u"gupiao"), QStringLiteral("stock_share____60_0")}));
        m_shares.clear();
        m_answer = QList<StockTxModel>{quote("sh600519", "贵州茅台", "12")};
        c->setStockNum(QStringLiteral("600519"));
        QVERIFY(waitForFuture(c->search()));
        c->clickShare();
        // The title takes the name and the full code from the quote, while the file stem keeps the
        // code as it was typed, without "sh".
        QCOMPARE(m_shares, (QStringList{QStringLiteral("贵州茅台 (sh600519)"), QStringLiteral("stock_share_600519")}));
    }

    // The picker works on its own copy of the order and the chosen ids. Cancelling drops the copy
    // and confirming stores it, after which the editor's buttons follow.
    void extLinks()
    {
        StockeditController *c = openStored(1);
        QVERIFY(c);
        QAbstractItemModelTester tester(c->extLinkPicker(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(c->selectedLinkIds(), StockExtLinks::selectedIds());
        QCOMPARE(c->extLinkButtons().size(), c->selectedLinkIds().size());

        QSignalSpy asked(c, &StockeditController::extLinkPickerRequested);
        c->showExtLinkPicker();
        QCOMPARE(asked.size(), 1);
        ExtLinkPickerModel *p = c->extLinkPicker();
        const QStringList order = StockExtLinks::orderedIds();
        QCOMPARE(p->order(), order);
        // Dropping the first row below the third puts it third (its index first reduced by one).
        p->reorder(0, 3);
        // The target 3 is counted before the row is taken out. Once row 0 is removed the positions
        // behind it move up by one, so it lands at index 2.
        QCOMPARE(p->order().at(2), order.at(0));
        QCOMPARE(p->order().at(0), order.at(1));
        // Moving upwards needs no such correction: row 2 goes to index 0, which restores the first
        // order.
        p->reorder(2, 0);
        QCOMPARE(p->order(), order);
        // Cancelling keeps nothing.
        p->toggle(0);
        c->cancelExtLinkPicker();
        QCOMPARE(StockExtLinks::orderedIds(), order);
        QCOMPARE(c->selectedLinkIds(), StockExtLinks::selectedIds());

        // "queding" stores the order and the chosen ids in that order.
        c->showExtLinkPicker();
        // Clears every tick first, so the result depends on the rows chosen below and not on which
        // links are ticked by default.
        for (int row = 0; row < p->count(); ++row) {
            if (p->isChecked(p->order().at(row)))
                p->toggle(row);
        }
        p->toggle(3);
        p->toggle(1);
        // Brings the ticked row 3 to the front, so the order becomes 3, 0, 1, 2 and onwards. The
        // ticked ids read in that order are 3 and then 1.
        p->reorder(3, 0);
        const QStringList expected{order.at(3), order.at(1)};
        c->confirmExtLinkPicker();
        QCOMPARE(c->selectedLinkIds(), expected);
        QCOMPARE(StockExtLinks::selectedIds(), expected);
        // The order is stored for all links and not only for the chosen ones.
        QCOMPARE(StockExtLinks::orderedIds().at(0), order.at(3));
        QCOMPARE(c->extLinkButtons().size(), 2);
        QCOMPARE(c->extLinkButtons().at(0).toMap().value(QStringLiteral("id")).toString(), order.at(3));
    }

    // The buttons are for A shares. The exchange prefix alone does not decide: the fund codes here
    // start with "sh5" and "sz1" and are left out like the foreign stocks.
    void extLinksNeedAnAShare_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("Shanghai") << "sh600519" << true;
        QTest::newRow("fund sh5") << "sh510300" << false;
        QTest::newRow("fund sz1") << "sz159915" << false;
        QTest::newRow("Hong Kong") << "hk00700" << false;
        QTest::newRow("US") << "usAAPL" << false;
    }
    void extLinksNeedAnAShare()
    {
        QFETCH(QString, code);
        QFETCH(bool, buttons);
        StockeditController *c = openLookedUp(quote(code, "x", "1"));
        QVERIFY(c);
        QCOMPARE(!c->extLinkButtons().isEmpty(), buttons);
        if (!buttons) {
            // Called without a button: the chosen ids are still there when the buttons are hidden,
            // and opening one then has to be refused with a message.
            QVERIFY(waitForFuture(c->openExtLink(c->selectedLinkIds().value(0))));
            QCOMPARE(m_toasts.constLast(), Langs::text(u"zanshibuzhichi"));
        }
    }

    // Without a code the user is asked to enter one; the message for a stock that is not supported
    // would be misleading here.
    void extLinkWithoutACode()
    {
        StockeditController *c = open();
        QVERIFY(c);
        QVERIFY(waitForFuture(c->openExtLink(StockExtLinks::links().first().id)));
        QCOMPARE(m_toasts, QStringList{Langs::text(u"shurugupiaotishi")});
        QVERIFY(c->extLinkButtons().isEmpty());
    }
};

// Supplies main() with an application object, so timers and queued calls run inside the waits. The
// moc output is included below because the test class is declared in this source file.
QTEST_MAIN(TestStockeditController)
#include "tst_stockedit_controller.moc"

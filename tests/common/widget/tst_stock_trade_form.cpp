// The trade dialog's values: where each field starts, the plan-price distances and their labels, the
// partial row it hands over, and that a row being stored is handed over once however often confirm is
// pressed; the dialog through the overlay model: its form goes with it and cancel hands nothing over.
#include "common/widget/stock_trade_dialog.h"
#include "common/widget/stock_trade_form.h"
#include "utils/yd_hud.h"

#include "support/value_helpers.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Exercises StockTradeForm without its view: a test builds a form from a current price, an
// optional stored trade, a save callback, defaults and a clock, changes it through its setters,
// then calls confirm() and inspects the row the callback received. Collected gathers those rows
// and gives the answer the form acts on: true keeps it busy until release(), false leaves it ready
// for another press. init() makes a fresh HudModel the current one before each test, and cleanup()
// withdraws it. The last test opens the form through StockTradeDialog::show() and follows it until
// it is destroyed.
const QDateTime kNow(QDate(2024, 6, 7), QTime(14, 30, 15));

// The form asks a function for the present moment, so a test can compare a new trade's date
// exactly, down to the second.
StockTradeForm::Clock fixedClock()
{
    return [] { return kNow; };
}

// A trade with its newer columns filled and the older price and shares left unset. Its values
// differ from each other, so a mix-up of two fields shows.
StockTrade stored()
{
    StockTrade t;
    t.id = 42;
    t.stockId = 9;
    // Starts as sell first, so that choosing type 0 in a test is a real change.
    t.tradeType = 1;
    t.createdAt = QDateTime(QDate(2023, 11, 20), QTime(8, 0));
    t.tradeDate = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
    t.openPrice = u"10.5"_qs;
    t.openShares = u"200"_qs;
    t.closePrice = u"11"_qs;
    t.closeShares = u"100"_qs;
    t.planBuyPrice = u"9"_qs;
    t.planSalePrice = u"12"_qs;
    t.remark = u"first lot"_qs;
    return t;
}

// The callback captures this object by address, so it has to outlive the form and must not be
// copied in between. The tests declare it before the form, which makes it go last.
struct Collected
{
    QList<StockTradesCompanion> rows;
    bool accept = true;
    StockTradeForm::SaveCallback callback()
    {
        // The form pointer is ignored here; tests that close the form or press confirm from inside
        // the callback bring their own lambda.
        return [this](const StockTradesCompanion &row, StockTradeForm *) {
            rows.append(row);
            return accept;
        };
    }
};

// A column left out of a row is not the same as one holding none. The marker text keeps the two
// apart in a comparison and makes a failure readable.
Text textOf(const ColumnValue<Text> &v)
{
    return v.present() ? v.value() : Text(u"<absent>"_qs);
}

} // namespace

class TestStockTradeForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void initialValues_data();
    void initialValues();
    void undatedTradeKeepsItsRecordedDay();
    void newTradeRow();
    void editedTradeRow();
    void distances_data();
    void distances();
    void labelsFollowTheType();
    void typeWrittenBack_data();
    void typeWrittenBack();
    void pickedDate();
    void confirmHandsOverOneRowWhileStoring();
    void dialogLifetime();

private:
    // Owns the model; HudModel::setCurrent() is given just the plain pointer.
    std::unique_ptr<HudModel> m_hud;
};

void TestStockTradeForm::init()
{
    m_hud = std::make_unique<HudModel>(nullptr);
    HudModel::setCurrent(m_hud.get());
}

void TestStockTradeForm::cleanup()
{
    // Withdrawn first, so that the current model does not point at a destroyed object.
    HudModel::setCurrent(nullptr);
    m_hud.reset();
}

void TestStockTradeForm::initialValues_data()
{
    // When this is false the columns of the stored trade are not read, and the form is built
    // without one.
    QTest::addColumn<bool>("editing");
    QTest::addColumn<Text>("openPrice");   // of the stored trade
    QTest::addColumn<Text>("legacyPrice"); // its column `price`
    QTest::addColumn<Text>("openShares");
    QTest::addColumn<Text>("legacyShares");
    QTest::addColumn<Text>("remark");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("withDefaults");
    QTest::addColumn<QString>("expPrice");
    QTest::addColumn<QString>("expShares");
    QTest::addColumn<QString>("expRemark");
    QTest::addColumn<int>("expType");

    // Defaults: price "8", shares "300", remark "holding", type 1.
    QTest::newRow("new, no defaults") << false << Text() << Text() << Text() << Text() << Text() << qint64(0) << false
                                      << QString() << QString() << QString() << 0;
    // A new trade takes all four defaults, the type included.
    QTest::newRow("new with defaults") << false << Text() << Text() << Text() << Text() << Text() << qint64(0) << true
                                       << u"8"_qs << u"300"_qs << u"holding"_qs << 1;
    // The order is newer column, older column, default. The remark has no older column, so none
    // goes straight to its default.
    QTest::newRow("legacy price and shares") << true << Text() << text("7.5") << Text() << text("400") << Text()
                                             << qint64(0) << true << u"7.5"_qs << u"400"_qs << u"holding"_qs << 0;
    // An empty text is a stored value and stops the search: neither the older column nor the
    // default replaces it.
    QTest::newRow("an empty opening price wins over the legacy one")
        << true << text("") << text("7.5") << text("") << text("400") << text("") << qint64(0) << true << QString()
        << QString() << QString() << 0;
    // Defaults fill in missing texts of a stored trade but not its type, which stays 0 although
    // the default is 1.
    QTest::newRow("nothing stored: the defaults") << true << Text() << Text() << Text() << Text() << Text() << qint64(0)
                                                  << true << u"8"_qs << u"300"_qs << u"holding"_qs << 0;
    QTest::newRow("the stored type wins") << true << text("10") << Text() << text("100") << Text() << text("r")
                                          << qint64(0) << true << u"10"_qs << u"100"_qs << u"r"_qs << 0;
    // The form knows two types to show, so 3 appears as 1; what is handed back is still 3, as the
    // end of initialValues() checks.
    QTest::newRow("another stored type is sell first") << true << text("10") << Text() << text("100") << Text()
                                                       << Text() << qint64(3) << false << u"10"_qs << u"100"_qs
                                                       << QString() << 1;
}

void TestStockTradeForm::initialValues()
{
    QFETCH(bool, editing);
    QFETCH(bool, withDefaults);
    std::optional<StockTrade> existing;
    if (editing) {
        StockTrade t;
        t.id = 5;
        t.stockId = 2;
        t.createdAt = kNow.addDays(-3);
        QFETCH(Text, openPrice);
        QFETCH(Text, legacyPrice);
        QFETCH(Text, openShares);
        QFETCH(Text, legacyShares);
        QFETCH(Text, remark);
        QFETCH(qint64, type);
        t.openPrice = openPrice;
        t.price = legacyPrice;
        t.openShares = openShares;
        t.shares = legacyShares;
        t.remark = remark;
        t.tradeType = type;
        existing = t;
    }
    StockTradeDefaults defaults;
    if (withDefaults)
        defaults = {u"8"_qs, u"300"_qs, u"holding"_qs, 1};
    Collected out;
    StockTradeForm form(u"10"_qs, existing, out.callback(), defaults, fixedClock());
    QTEST(form.openPrice(), "expPrice");
    QTEST(form.openShares(), "expShares");
    QTEST(form.remark(), "expRemark");
    QTEST(form.tradeType(), "expType");
    // Closing and plan prices have no default, so they start empty in each row of this table.
    QCOMPARE(form.closePrice(), QString());
    QCOMPARE(form.planBuyPrice(), QString());
    QCOMPARE(form.titleKey(), editing ? u"xiugai"_qs : u"xinzengjiaoyi"_qs);
    if (!editing)
        QCOMPARE(form.tradeDate(), kNow); // the present moment, time of day included

    // What was shown is what is handed over; a type left as it was goes back as stored.
    form.confirm();
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(textOf(out.rows[0].openPrice), Text(form.openPrice()));
    QCOMPARE(textOf(out.rows[0].openShares), Text(form.openShares()));
    // Fetched a second time because the earlier one lives inside the block for stored trades.
    QFETCH(qint64, type);
    // For a stored trade the untouched type goes back as it was, for example 3 while the form
    // shows 1. A new trade has no stored type, so the shown one is written.
    QCOMPARE(out.rows[0].tradeType.value(), editing ? type : qint64(form.tradeType()));
}

void TestStockTradeForm::undatedTradeKeepsItsRecordedDay()
{
    StockTrade t = stored();
    t.tradeDate = std::nullopt;
    Collected out;
    StockTradeForm form(u"10"_qs, t, out.callback(), {}, fixedClock());
    QCOMPARE(form.tradeDateText(), u"2023-11-20"_qs);
    QCOMPARE(form.tradeDay(), QDate(2023, 11, 20));
    form.confirm();
    // The whole recorded moment is handed over, with its 08:00, not midnight of the shown day.
    // Confirming therefore gives an undated trade a date.
    QCOMPARE(out.rows.at(0).tradeDate.value(), std::optional<QDateTime>(t.createdAt));

    // Read from a file, a time arrives in UTC; the picker starts from its local day.
    t.tradeDate = QDateTime(QDate(2024, 1, 15), QTime(0, 0)).toUTC();
    StockTradeForm dated(u"10"_qs, t, out.callback(), {}, fixedClock());
    QCOMPARE(dated.tradeDay(), QDate(2024, 1, 15));
}

void TestStockTradeForm::newTradeRow()
{
    Collected out;
    StockTradeForm form(QString(), std::nullopt, out.callback(), {}, fixedClock());
    form.confirm();
    QCOMPARE(out.rows.size(), 1);
    const StockTradesCompanion &row = out.rows.at(0);
    // An absent id is what tells a new trade's row from that of an edited one, which carries its
    // id.
    QVERIFY(!row.id.present());
    // A form without a stored trade has no stock to name and fills in 0.
    QCOMPARE(row.stockId.value(), qint64(0));
    QCOMPARE(row.tradeType.value(), qint64(0));
    QCOMPARE(row.tradeDate.value(), std::optional<QDateTime>(kNow));
    // Seven empty texts, present and not none.
    for (const ColumnValue<Text> *v : {&row.openPrice, &row.openShares, &row.closePrice, &row.closeShares,
                                       &row.planBuyPrice, &row.planSalePrice, &row.remark}) {
        QVERIFY(v->present());
        QCOMPARE(v->value(), Text(QString()));
    }
    // The form leaves both time stamps and the two older columns absent instead of setting them to
    // none.
    QVERIFY(!row.createdAt.present());
    QVERIFY(!row.updateAt.present());
    QVERIFY(!row.price.present());
    QVERIFY(!row.shares.present());
}

void TestStockTradeForm::editedTradeRow()
{
    Collected out;
    StockTradeForm form(u"10"_qs, stored(), out.callback(), {}, fixedClock());
    // Texts as typed, blanks kept.
    form.setOpenPrice(u" 10.6 "_qs);
    // Clearing a field hands over an empty text, not none and not the stored 100.
    form.setCloseShares(u""_qs);
    form.setRemark(u"second\nline"_qs);
    form.selectType(0);
    form.confirm();
    const StockTradesCompanion &row = out.rows.at(0);
    QCOMPARE(row.id.value(), qint64(42));
    QCOMPARE(row.stockId.value(), qint64(9));
    QCOMPARE(row.tradeType.value(), qint64(0));
    // The date was not touched and comes back unchanged.
    QCOMPARE(row.tradeDate.value(), std::optional<QDateTime>(QDateTime(QDate(2024, 1, 15), QTime(0, 0))));
    QCOMPARE(textOf(row.openPrice), text(" 10.6 "));
    // Untouched fields are in the row too: the form hands over its full contents, not just the
    // differences.
    QCOMPARE(textOf(row.openShares), text("200"));
    QCOMPARE(textOf(row.closePrice), text("11"));
    QCOMPARE(textOf(row.closeShares), text(""));
    QCOMPARE(textOf(row.planBuyPrice), text("9"));
    QCOMPARE(textOf(row.planSalePrice), text("12"));
    QCOMPARE(textOf(row.remark), text("second\nline"));
}

void TestStockTradeForm::distances_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("percent");

    // The distance is (plan - current) / current: (9.5 - 10) / 10 = -0.05. It is kept as a
    // fraction and shown as a percentage.
    QTest::newRow("5 % below") << u"10"_qs << u"9.5"_qs << -0.05 << u"-5.0%"_qs;
    QTest::newRow("20 % above") << u"10"_qs << u"12"_qs << 0.2 << u"20.0%"_qs;
    // 0.004 / 10 = 0.0004 is 0.04%, which rounds to 0.0%. The text is still shown because the
    // distance itself is not zero.
    QTest::newRow("just above reads 0.0%") << u"10"_qs << u"10.004"_qs << 0.0004 << u"0.0%"_qs;
    // The sign survives the rounding, so the text still tells that the plan price lies below.
    QTest::newRow("just below reads -0.0%") << u"10"_qs << u"9.996"_qs << -0.0004 << u"-0.0%"_qs;
    // A distance of exactly 0 gives an empty text; the rows below use the same result for input
    // that cannot be computed.
    QTest::newRow("at the price: no percentage") << u"10"_qs << u"10"_qs << 0.0 << QString();
    QTest::newRow("no current price") << QString() << u"9.5"_qs << 0.0 << QString();
    // Zero parses as a number but cannot be divided by, so it is treated like a missing price.
    QTest::newRow("current price 0") << u"0"_qs << u"9.5"_qs << 0.0 << QString();
    QTest::newRow("current price not a number") << u"abc"_qs << u"9.5"_qs << 0.0 << QString();
    // A decimal comma is not accepted; the text does not count as a number.
    QTest::newRow("plan price not a number") << u"10"_qs << u"9,5"_qs << 0.0 << QString();
    // Blanks are ignored for the calculation, while the field itself keeps them, as
    // editedTradeRow() checks for the opening price.
    QTest::newRow("blanks around numbers") << u" 10 "_qs << u" 9.5 "_qs << -0.05 << u"-5.0%"_qs;
}

void TestStockTradeForm::distances()
{
    QFETCH(QString, current);
    QFETCH(QString, plan);
    QFETCH(double, points);
    Collected out;
    StockTradeForm form(current, std::nullopt, out.callback(), {}, fixedClock());
    // Attached after construction, so it counts only what the two setters below cause.
    QSignalSpy changed(&form, &StockTradeForm::pointsChanged);
    // Recomputed while typing, both together.
    form.setPlanBuyPrice(plan);
    form.setPlanSalePrice(plan);
    // Compared with a small tolerance, since fractions such as 0.0004 have no exact binary form.
    QVERIFY(std::fabs(form.planBuyPoints() - points) < 1e-12);
    QVERIFY(std::fabs(form.planSalePoints() - points) < 1e-12);
    QTEST(form.planBuyPercent(), "percent");
    QTEST(form.planSalePercent(), "percent");
    // A new form has both distances at 0, so input that leaves them at 0 must not send the signal.
    QCOMPARE(changed.isEmpty(), points == 0);

    // Computed at the start too.
    StockTrade t = stored();
    // Here the plan price arrives with the stored trade, so the percentage must be there without
    // any setter call.
    t.planBuyPrice = plan;
    StockTradeForm editing(current, t, out.callback(), {}, fixedClock());
    QTEST(editing.planBuyPercent(), "percent");
}

void TestStockTradeForm::typeWrittenBack_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QList<int>>("chosen"); // chips tapped, in order
    QTest::addColumn<int>("shown");
    QTest::addColumn<qint64>("written");

    // The form shows type 2 as 1. Writing back the shown value would silently change a stored
    // trade that was merely confirmed.
    QTest::newRow("type 2 confirmed as it is") << qint64(2) << QList<int>{} << 1 << qint64(2);
    QTest::newRow("type 2, its own chip again") << qint64(2) << QList<int>{1} << 1 << qint64(2);
    // A real change of side is written as chosen: 0 replaces the stored 2.
    QTest::newRow("type 2 turned long") << qint64(2) << QList<int>{0} << 0 << qint64(0);
    // The stored type is remembered, not overwritten by the first tap: returning to the side it
    // stands for restores 2, not 1.
    QTest::newRow("type 2 turned long and back") << qint64(2) << QList<int>{0, 1} << 1 << qint64(2);
    QTest::newRow("short turned long") << qint64(1) << QList<int>{0} << 0 << qint64(0);
    // The stored 0 does not stand for the short side, so the chosen 1 is written.
    QTest::newRow("long turned short") << qint64(0) << QList<int>{1} << 1 << qint64(1);
}

void TestStockTradeForm::typeWrittenBack()
{
    QFETCH(qint64, stored);
    QFETCH(QList<int>, chosen);
    // The fetched variable above hides the helper of the same name, hence the leading colons.
    StockTrade t = ::stored();
    t.tradeType = stored;
    Collected out;
    StockTradeForm form(u"10"_qs, t, out.callback(), {}, fixedClock());
    for (int type : chosen)
        form.selectType(type);
    QTEST(form.tradeType(), "shown");
    form.confirm();
    QCOMPARE(out.rows.size(), 1);
    QTEST(out.rows.at(0).tradeType.value(), "written");
}

void TestStockTradeForm::labelsFollowTheType()
{
    Collected out;
    StockTradeForm form(u"10"_qs, std::nullopt, out.callback(), {}, fixedClock());
    form.setPlanBuyPrice(u"9.5"_qs);
    // A new trade starts as type 0. The keys are the ones the trade card expects for the same
    // side.
    QCOMPARE(form.planBuyLabelKey(), u"zhisunjia"_qs);
    QCOMPARE(form.planSaleLabelKey(), u"zhiyingjia"_qs);
    QSignalSpy typeChanged(&form, &StockTradeForm::tradeTypeChanged);
    QSignalSpy pointsChanged(&form, &StockTradeForm::pointsChanged);
    form.selectType(1);
    QCOMPARE(form.planBuyLabelKey(), u"zhiyingjia_maihui"_qs);
    QCOMPARE(form.planSaleLabelKey(), u"zhisunjia"_qs);
    // Still (9.5 - 10) / 10: changing the side renames the distance but does not turn its sign.
    QCOMPARE(form.planBuyPercent(), u"-5.0%"_qs);
    form.selectType(1); // the chosen chip again changes nothing
    QCOMPARE(typeChanged.size(), 1);
    QCOMPARE(pointsChanged.size(), 0); // the type does not recompute the distances
}

void TestStockTradeForm::pickedDate()
{
    Collected out;
    StockTradeForm form(u"10"_qs, stored(), out.callback(), {}, fixedClock());
    QSignalSpy changed(&form, &StockTradeForm::tradeDateChanged);
    form.pickDay(2024, 2, 29);
    // A picked day is stored as local midnight, replacing any earlier time of day.
    QCOMPARE(form.tradeDate(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    QCOMPARE(form.tradeDateText(), u"2024-02-29"_qs);
    QCOMPARE(changed.size(), 1);
    // Outside 2000-01-01 … 2100-01-01, or no date at all: refused.
    form.pickDay(1999, 12, 31);
    form.pickDay(2100, 1, 2);
    form.pickDay(2023, 2, 30);
    QCOMPARE(form.tradeDay(), QDate(2024, 2, 29));
    // Both ends belong to the range.
    form.pickDay(2100, 1, 1);
    QCOMPARE(form.tradeDay(), QDate(2100, 1, 1));
    form.pickDay(2000, 1, 1);
    QCOMPARE(form.tradeDay(), QDate(2000, 1, 1));
}

void TestStockTradeForm::confirmHandsOverOneRowWhileStoring()
{
    // A caller that takes the row: a second press (a double tap) hands nothing over until release().
    Collected out;
    StockTradeForm form(u"10"_qs, stored(), out.callback(), {}, fixedClock());
    form.confirm();
    form.confirm();
    QCOMPARE(out.rows.size(), 1);
    // Accepting the row does not end the storing; the form stays busy until the caller says so.
    QVERIFY(form.busy());
    // The way back for a caller that could not store the row: the form works again and keeps its
    // values, so the next row equals the first.
    form.release();
    form.confirm();
    QCOMPARE(out.rows.size(), 2);
    QCOMPARE(out.rows[0], out.rows[1]);

    // A caller that refuses the row (a toast about a missing value): every press hands one over.
    Collected refused;
    refused.accept = false;
    StockTradeForm again(u"10"_qs, std::nullopt, refused.callback(), {}, fixedClock());
    again.confirm();
    again.confirm();
    QCOMPARE(refused.rows.size(), 2);
    // A refusal clears the busy state by itself, with no release() needed.
    QVERIFY(!again.busy());

    // A press delivered from inside the callback is ignored as well.
    int calls = 0;
    // The form must mark itself busy before it calls out. If it waited for the answer, the
    // confirm() in here would call this lambda again without end.
    StockTradeForm nested(u"10"_qs, std::nullopt, [&calls](const StockTradesCompanion &, StockTradeForm *f) {
        ++calls;
        f->confirm();
        return true;
    });
    nested.confirm();
    QCOMPARE(calls, 1);
}

void TestStockTradeForm::dialogLifetime()
{
    Collected out;
    QObject owner;
    // The QPointer turns null when the form is destroyed, which is how this test sees the end of
    // its life.
    QPointer<StockTradeForm> form = StockTradeDialog::show(&owner, u"10"_qs, stored(), out.callback());
    QVERIFY(form);
    QCOMPARE(m_hud->dialogCount(), 1);
    QCOMPARE(m_hud->data(m_hud->index(0), HudModel::ContentRole).toString(), StockTradeDialog::contentUrl());
    // The dialog's content receives the form as a property named "form", and it must be the same
    // object that show() returned.
    QCOMPARE(m_hud->data(m_hud->index(0), HudModel::PropertiesRole).toMap().value(u"form"_qs).value<QObject *>(),
             form.data());

    // A tap outside closes it without handing anything over; the form goes with it.
    m_hud->tapMask(form->dialogId());
    QCOMPARE(m_hud->dialogCount(), 0);
    // The dialog leaves the model at once, but the form may be deleted later from the event loop,
    // so this check keeps processing events until it is gone.
    QTRY_VERIFY(form.isNull());
    QVERIFY(out.rows.isEmpty());

    // The caller closes it once it took the row.
    form = StockTradeDialog::show(&owner, u"10"_qs, std::nullopt,
                                  [](const StockTradesCompanion &, StockTradeForm *f) {
                                      // Runs while confirm() is still executing on this form, so
                                      // closing must not destroy the form on the spot.
                                      f->close();
                                      return true;
                                  });
    form->confirm();
    QCOMPARE(m_hud->dialogCount(), 0);
    QTRY_VERIFY(form.isNull());

    // A dialog closes with its owner.
    {
        // Destroyed at the end of the block with the dialog still open; that alone has to close
        // it.
        QObject shortLived;
        form = StockTradeDialog::show(&shortLived, QString(), std::nullopt, out.callback());
        QCOMPARE(m_hud->dialogCount(), 1);
    }
    // Checked without waiting: the entry must be gone as soon as the owner is, even if the form
    // itself follows later.
    QCOMPARE(m_hud->dialogCount(), 0);
    QTRY_VERIFY(form.isNull());
}

QTEST_MAIN(TestStockTradeForm)
#include "tst_stock_trade_form.moc"

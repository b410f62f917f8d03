/*
 * Checks the code that turns a current value and its buy and sell points into a status, and the
 * code that reads that status back as a label, a yes or no, a selector match or a cell text. The
 * status is a plain int of four bits: 1 near buy, 2 near sell, 4 buy met, 8 sell met, so 6 means
 * buy met with sell near. Each test has a _data function that adds columns and rows, and a
 * function that fetches them by column name and compares, so a column name must match its
 * variable. Labels and cell texts also depend on the current language, which is shared by the
 * whole program.
 */
#include "common/database/condition_status_ext.h"
#include "common/langs/langs.h"
#include "support/value_helpers.h"

#include <QTest>

class TestConditionStatusExt : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, also after a failed one, so a row that stopped while
    // the language was English cannot change what the next row reads.
    void cleanup() { Langs::setCurrent(AppLang::Zh); }
    void status_data();
    void status();
    void distance_data();
    void distance();
    void label_data();
    void label();
    void bitTests_data();
    void bitTests();
    void selector_data();
    void selector();
    void cellText_data();
    void cellText();
};

void TestConditionStatusExt::status_data()
{
    QTest::addColumn<Text>("buy");
    QTest::addColumn<Text>("sell");
    QTest::addColumn<Text>("current");
    QTest::addColumn<double>("near");
    QTest::addColumn<int>("expected");

    // The distance is (point - current) / current. A buy point is met from 0 upwards: (10 - 10) /
    // 10 = 0 gives bit 4.
    QTest::newRow("buy point reached exactly") << text("10") << text(nullptr) << text("10") << 0.03 << 4;
    // (9.8 - 10) / 10 = -0.02 lies within 0.03 below the current value, so the buy side is near
    // but not met. At 9.6 the distance is -0.04, which needs the wider threshold of 0.05.
    QTest::newRow("buy point 2% below is near") << text("9.8") << text(nullptr) << text("10") << 0.03 << 1;
    QTest::newRow("buy point 4% below is neither") << text("9.6") << text(nullptr) << text("10") << 0.03 << 0;
    QTest::newRow("wider near threshold") << text("9.6") << text(nullptr) << text("10") << 0.05 << 1;
    // The sell side mirrors the buy side: +0.02 is near, and 0 or less is met.
    QTest::newRow("sell point 2% above is near") << text(nullptr) << text("10.2") << text("10") << 0.03 << 2;
    QTest::newRow("sell point reached exactly") << text(nullptr) << text("10") << text("10") << 0.03 << 8;
    QTest::newRow("sell point passed") << text(nullptr) << text("10") << text("10.5") << 0.03 << 8;
    // The two sides are judged apart and their bits added: buy (12 - 10) / 10 = 0.2 is met (4),
    // sell 0.02 is near (2), together 6.
    QTest::newRow("buy met and sell near") << text("12") << text("10.2") << text("10") << 0.03 << 6;
    QTest::newRow("both met") << text("12") << text("8") << text("10") << 0.03 << 12;
    QTest::newRow("buy point letters") << text("abc") << text(nullptr) << text("10") << 0.03 << 0;
    // An unusable point silences its own side and leaves the other one working, while an unusable
    // current value silences both.
    QTest::newRow("buy point empty") << text("") << text("10.2") << text("10") << 0.03 << 2;
    QTest::newRow("no current value") << text("10") << text("10") << text(nullptr) << 0.03 << 0;
    // Plain division would give (10 - inf) / inf, which is NaN; the row expects no bit at all.
    QTest::newRow("infinite current") << text("10") << text("10") << text("inf") << 0.03 << 0;
    QTest::newRow("nan point") << text("nan") << text(nullptr) << text("10") << 0.03 << 0;
    QTest::newRow("point with spaces") << text(" 9.8 ") << text(nullptr) << text("10") << 0.03 << 1;
    // A current value of 0 or below (a suspended stock, a missing quote, a loss-making P/E) is no position
    // relative to any point: neither side is met or near.
    QTest::newRow("current zero, buy point above") << text("5") << text(nullptr) << text("0") << 0.03 << 0;
    QTest::newRow("current zero, sell point above") << text(nullptr) << text("5") << text("0") << 0.03 << 0;
    QTest::newRow("zero against zero") << text("0") << text("0") << text("0") << 0.03 << 0;
    QTest::newRow("negative P/E, positive buy point") << text("10") << text(nullptr) << text("-20") << 0.03 << 0;
    // Without the rule for values of 0 or below, (30 + 20) / -20 = -2.5 would read as a sell point
    // already met.
    QTest::newRow("negative P/E, positive sell point") << text(nullptr) << text("30") << text("-20") << 0.03 << 0;
    // Dividing by a negative value flips the sign: (-20.5 + 20) / -20 = +0.025 would count as met
    // although the point lies below the current value.
    QTest::newRow("negative P/E, buy point just below") << text("-20.5") << text(nullptr) << text("-20") << 0.03
                                                         << 0;
    QTest::newRow("negative P/E, sell point below") << text(nullptr) << text("-25") << text("-20") << 0.03 << 0;
    QTest::newRow("negative P/E, both points") << text("20") << text("-30") << text("-0.01") << 0.03 << 0;
    // The limit is 0 itself, with no margin above it: (1 - 0.001) / 0.001 = 999 is an ordinary met
    // buy point.
    QTest::newRow("tiny positive current still counts") << text("1") << text(nullptr) << text("0.001") << 0.03 << 4;
}

void TestConditionStatusExt::status()
{
    QFETCH(Text, buy);
    QFETCH(Text, sell);
    QFETCH(Text, current);
    QFETCH(double, near);
    QFETCH(int, expected);

    // The buy distance goes first and the sell distance second; swapped, the same numbers would
    // set the bits of the other side.
    const int status = ConditionStatusExt::statusFromDistances(ConditionStatusExt::calcPoint(buy, current),
                                                               ConditionStatusExt::calcPoint(sell, current), near);
    QCOMPARE(status, expected);
}

void TestConditionStatusExt::distance_data()
{
    QTest::addColumn<Text>("target");
    QTest::addColumn<Text>("current");
    QTest::addColumn<double>("expected"); // none: no distance

    QTest::newRow("below") << text("9.8") << text("10") << -0.02;
    QTest::newRow("above") << text("12") << text("10") << 0.2;
    QTest::newRow("equal") << text("10") << text("10") << 0.0;
    QTest::newRow("negative current") << text("30") << text("-20") << none;
    QTest::newRow("zero current") << text("5") << text("0") << none;
    QTest::newRow("zero over zero") << text("0") << text("0") << none;
    // Minus zero compares equal to zero, so it is refused like a plain 0.
    QTest::newRow("negative zero current") << text("5") << text("-0") << none;
    // A zero target is a valid number; the limit applies to the current value, which is the
    // divisor. (0 - 10) / 10 = -1.
    QTest::newRow("target zero") << text("0") << text("10") << -1.0;
}

void TestConditionStatusExt::distance()
{
    QFETCH(Text, target);
    QFETCH(Text, current);
    QFETCH(double, expected);

    const std::optional<double> d = ConditionStatusExt::calcPoint(target, current);
    QVERIFY2(sameValue(d, expected), qPrintable(describe(d)));
}

void TestConditionStatusExt::label_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");

    QTest::newRow("none") << 0 << "" << "";
    QTest::newRow("near buy") << 1 << QString::fromUtf8("临近买") << "NearB";
    QTest::newRow("near sell") << 2 << QString::fromUtf8("临近卖") << "NearS";
    QTest::newRow("near both") << 3 << QString::fromUtf8("临近买卖") << "NearBS";
    QTest::newRow("meet buy") << 4 << QString::fromUtf8("满足买") << "MeetB";
    // A met side hides the near ones: 6 is 4 + 2, yet the label names the met buy alone. In the
    // same way 15 reads like 12.
    QTest::newRow("meet buy over near sell") << 6 << QString::fromUtf8("满足买") << "MeetB";
    QTest::newRow("meet sell") << 8 << QString::fromUtf8("满足卖") << "MeetS";
    QTest::newRow("meet sell over near buy") << 9 << QString::fromUtf8("满足卖") << "MeetS";
    QTest::newRow("meet both") << 12 << QString::fromUtf8("满足买卖") << "MeetBS";
    QTest::newRow("every bit") << 15 << QString::fromUtf8("满足买卖") << "MeetBS";
}

void TestConditionStatusExt::label()
{
    QFETCH(int, status);
    QFETCH(QString, zh);
    QFETCH(QString, en);

    // The label follows the current language.
    Langs::setCurrent(AppLang::Zh);
    QCOMPARE(ConditionStatusExt::label(status), zh);
    Langs::setCurrent(AppLang::En);
    QCOMPARE(ConditionStatusExt::label(status), en);
}

void TestConditionStatusExt::bitTests_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("isTarget");
    QTest::addColumn<bool>("isNear");

    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("1") << 1 << false << true;
    QTest::newRow("2") << 2 << false << true;
    QTest::newRow("4") << 4 << true << false;
    QTest::newRow("8") << 8 << true << false;
    // The two questions do not exclude each other: 6 holds a met bit and a near bit, so both
    // answers are true.
    QTest::newRow("6") << 6 << true << true;
}

void TestConditionStatusExt::bitTests()
{
    QFETCH(int, status);
    QFETCH(bool, isTarget);
    QFETCH(bool, isNear);
    QCOMPARE(ConditionStatusExt::isTarget(status), isTarget);
    QCOMPARE(ConditionStatusExt::isNear(status), isNear);
}

void TestConditionStatusExt::selector_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("selector");
    QTest::addColumn<bool>("matches");

    // The selector is a mask and one shared bit is enough: 8 & 12 = 8 matches, while 3 & 12 = 0
    // does not.
    QTest::newRow("any met: sell met") << 8 << 12 << true;
    QTest::newRow("any met: buy met") << 4 << 12 << true;
    QTest::newRow("any met: only near") << 3 << 12 << false;
    QTest::newRow("any near: near sell") << 2 << 3 << true;
    QTest::newRow("any near: met only") << 12 << 3 << false;
    QTest::newRow("near buy: near sell only") << 2 << 1 << false;
    QTest::newRow("near buy") << 1 << 1 << true;
    // Further bits in the status do not spoil a match: 6 & 4 = 4.
    QTest::newRow("buy met with near sell") << 6 << 4 << true;
    QTest::newRow("sell met: buy met only") << 6 << 8 << false;
    QTest::newRow("near sell with buy met") << 6 << 2 << true;
    QTest::newRow("nothing") << 0 << 12 << false;
}

void TestConditionStatusExt::selector()
{
    QFETCH(int, status);
    QFETCH(int, selector);
    QFETCH(bool, matches);
    QCOMPARE(ConditionStatusExt::matchCondition(status, selector), matches);
}

void TestConditionStatusExt::cellText_data()
{
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("marketCap");
    QTest::addColumn<int>("peTtm");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("expected");

    // The Chinese cell text keeps the letters B and S where label() uses Chinese words, so it is
    // not label() with a prefix. A status of 0 drops its line, and no line break is left at the
    // end.
    QTest::newRow("zh price met, P/E near sell")
        << 4 << 0 << 2 << false << QString::fromUtf8("价格:满足B\n市盈:临近S");
    QTest::newRow("en price met, P/E near sell") << 4 << 0 << 2 << true << "P:MeetB\nP/E:NearS";
    QTest::newRow("zh market value both met") << 0 << 12 << 0 << false << QString::fromUtf8("市值:满足BS");
    QTest::newRow("en all three") << 1 << 8 << 3 << true << "P:NearB\nM:MeetS\nP/E:NearBS";
    QTest::newRow("zh nothing") << 0 << 0 << 0 << false << "";
    QTest::newRow("en nothing") << 0 << 0 << 0 << true << "";
}

void TestConditionStatusExt::cellText()
{
    QFETCH(int, price);
    QFETCH(int, marketCap);
    QFETCH(int, peTtm);
    QFETCH(bool, english);
    QFETCH(QString, expected);

    Langs::setCurrent(english ? AppLang::En : AppLang::Zh);
    QCOMPARE(ConditionStatusExt::cellConditionInfo(price, marketCap, peTtm), expected);
}

QTEST_GUILESS_MAIN(TestConditionStatusExt)
#include "tst_condition_status_ext.moc"

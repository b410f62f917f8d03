/*
 * Table-driven Qt tests for number parsing, fixed-decimal formatting and the signed and percent
 * texts. A slot ending in _data fills a table, and the slot of the same name then runs once per
 * row, fetching its columns by name. The rows share no state, so a new case needs just one more
 * newRow. Absent input is checked without a table.
 */
#include "common/numbers.h"

#include <QTest>

#include <cmath>

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseAbsent();
    void toFixed_data();
    void toFixed();
    void signedTexts_data();
    void signedTexts();
};

void TestNumbers::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("fraction") << "9.8" << true << 9.8;
    QTest::newRow("white space around") << " \t9.8 \n" << true << 9.8;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    QTest::newRow("minus sign") << "-20.5" << true << -20.5;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::newRow("signed exponent") << "25E-2" << true << 0.25;
    // The smallest positive double is about 4.9e-324, so 1e-400 rounds to zero and still counts as
    // a number.
    QTest::newRow("underflow reads as zero") << "1e-400" << true << 0.0;
    QTest::newRow("zero") << "0" << true << 0.0;

    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("Infinity") << "-Infinity" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    // The largest double is about 1.8e308. Where underflow is accepted, overflow must be refused,
    // because the result would be infinite.
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("group separator") << "1,000" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("exponent sign without digits") << "1e+" << false << 0.0;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("inner space") << "1 000" << false << 0.0;
    QTest::newRow("trailing text") << "12abc" << false << 0.0;
    QTest::newRow("percent") << "12%" << false << 0.0;
    // These are digits to Unicode too, so a check by character class would let them through. ASCII
    // digits are required.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << false << 0.0;
}

void TestNumbers::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    const std::optional<double> parsed = Numbers::parse(text);
    QCOMPARE(parsed.has_value(), isNumber);
    // For rejected texts the value column is mere filler and is not compared.
    if (isNumber) {
        QVERIFY(std::isfinite(*parsed));
        // QCOMPARE on doubles allows a tiny relative difference. With 0.0 expected that tolerance
        // shrinks to nothing.
        QCOMPARE(*parsed, value);
    }
    // The optional-text form reads a present text the same way.
    QCOMPARE(Numbers::parse(std::optional<QString>(text)), parsed);
}

void TestNumbers::parseAbsent()
{
    QVERIFY(!Numbers::parse(std::optional<QString>()).has_value());
    // A null QString counts as absent, just like an empty optional.
    QVERIFY(!Numbers::parse(QString()).has_value());
}

void TestNumbers::toFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("half up to 1") << 0.5 << 0 << "1";
    // Rounding half to even would give 2 here, so this row tells the two rules apart.
    QTest::newRow("half of 2.5 away from zero") << 2.5 << 0 << "3";
    QTest::newRow("half of 3.5") << 3.5 << 0 << "4";
    QTest::newRow("negative half") << -2.5 << 0 << "-3";
    QTest::newRow("1234.5") << 1234.5 << 0 << "1235";
    // 0.25 is exact in binary, so this is a true tie and goes away from zero.
    QTest::newRow("tie at one decimal") << 0.25 << 1 << "0.3";
    QTest::newRow("tie at two decimals") << 0.125 << 2 << "0.13";
    // The nearest double to 1.005 lies slightly below it, so there is no tie and the result goes
    // down.
    QTest::newRow("below the tie in binary") << 1.005 << 2 << "1.00";
    QTest::newRow("padding") << 5.0 << 1 << "5.0";
    QTest::newRow("negative zero") << -0.0 << 1 << "0.0";
    // The sign comes from the value before rounding: -0.04 gives "-0.0", while negative zero above
    // loses its sign.
    QTest::newRow("small negative keeps its sign") << -0.04 << 1 << "-0.0";
    QTest::newRow("large") << 1e15 << 0 << "1000000000000000";
}

void TestNumbers::toFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(Numbers::toFixed(value, decimals), expected);
}

void TestNumbers::signedTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("signedInteger");
    QTest::addColumn<QString>("percent");

    // 0.1234 rounds to 0 yet keeps its plus sign. As a fraction it is 12.34 percent, shown with
    // one decimal as 12.3.
    QTest::newRow("positive") << 0.1234 << "+0" << "+12.3%";
    QTest::newRow("negative") << -0.05 << "-0" << "-5.0%";
    QTest::newRow("zero has no sign") << 0.0 << "0" << "0.0%";
    QTest::newRow("half") << 0.5 << "+1" << "+50.0%";
    QTest::newRow("profit") << 1234.5 << "+1235" << "+123450.0%";
    QTest::newRow("loss") << -200.0 << "-200" << "-20000.0%";
}

void TestNumbers::signedTexts()
{
    QFETCH(double, value);
    QFETCH(QString, signedInteger);
    QFETCH(QString, percent);
    QCOMPARE(Numbers::toSignedFixed(value, 0), signedInteger);
    QCOMPARE(Numbers::toSignedPercent(value), percent);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"

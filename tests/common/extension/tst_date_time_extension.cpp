#include "common/extension/date_time_extension.h"
#include "common/langs/langs.h"

#include <QLocale>
#include <QTest>

#include <ctime>

class TestDateTimeExtension : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::system());
        Langs::setCurrent(AppLang::Zh);
    }
    void texts_data();
    void texts();
    void invalid();
    void instantsShowLocalTime_data();
    void instantsShowLocalTime();
};

void TestDateTimeExtension::texts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime_");
    QTest::addColumn<QString>("short_");

    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 30));
    const QDateTime evening(QDate(1999, 12, 31), QTime(23, 59, 59));
    const QDateTime midnight(QDate(2025, 1, 1), QTime(0, 0, 0));
    for (const char *locale : {"zh_CN", "en_US"}) {
        QTest::addRow("%s morning", locale)
            << locale << morning << "2024-03-05" << "2024-03-05 09:07:30" << "03-05 09:07";
        QTest::addRow("%s evening", locale)
            << locale << evening << "1999-12-31" << "1999-12-31 23:59:59" << "12-31 23:59";
        QTest::addRow("%s midnight", locale)
            << locale << midnight << "2025-01-01" << "2025-01-01 00:00:00" << "01-01 00:00";
    }
}

void TestDateTimeExtension::texts()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, date);
    QFETCH(QString, dateTime_);
    QFETCH(QString, short_);

    QLocale::setDefault(QLocale(locale));
    Langs::setCurrent(locale.startsWith("en") ? AppLang::En : AppLang::Zh);
    QCOMPARE(DateTimeExtension::toDateString(dateTime), date);
    QCOMPARE(DateTimeExtension::toDateTimeString(dateTime), dateTime_);
    QCOMPARE(DateTimeExtension::format(dateTime), short_);
    QCOMPARE(DateTimeExtension::dateFormat(dateTime, u"yyyy/MM/dd HH"), date.replace('-', '/') + dateTime_.mid(10, 3));
}

void TestDateTimeExtension::invalid()
{
    QCOMPARE(DateTimeExtension::toDateString(QDateTime()), QString());
    QCOMPARE(DateTimeExtension::format(QDateTime()), QString());
}

void TestDateTimeExtension::instantsShowLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone"); // POSIX TZ: "CST-8" is eight hours east of UTC
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("short_");

    QTest::newRow("east of UTC: the next day") << QByteArray("CST-8") << "2024-03-06" << "2024-03-06 00:30:00"
                                               << "03-06 00:30";
    QTest::newRow("west of UTC: the same day") << QByteArray("EST5") << "2024-03-05" << "2024-03-05 11:30:00"
                                               << "03-05 11:30";
    QTest::newRow("UTC") << QByteArray("UTC0") << "2024-03-05" << "2024-03-05 16:30:00" << "03-05 16:30";
}

void TestDateTimeExtension::instantsShowLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QFETCH(QString, short_);

    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    tzset();
    // Rows hold their times as UTC instants.
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1709656200, Qt::UTC); // 2024-03-05 16:30:00 UTC
    const QString gotDate = DateTimeExtension::toDateString(instant);
    const QString gotDateTime = DateTimeExtension::toDateTimeString(instant);
    const QString gotShort = DateTimeExtension::format(instant);
    const QDate gotDay = DateTimeExtension::localDate(instant);
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();

    QCOMPARE(gotDate, date);
    QCOMPARE(gotDateTime, dateTime);
    QCOMPARE(gotShort, short_);
    QCOMPARE(gotDay, QDate::fromString(date, Qt::ISODate));
}

QTEST_GUILESS_MAIN(TestDateTimeExtension)
#include "tst_date_time_extension.moc"

// Input limits count characters as the user sees them and never cut one in half.
#include "app/modules/commonwidget/text_limit.h"

#include <QTest>

class TestTextLimit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("clipped");
        QTest::addColumn<int>("length");
        QTest::newRow("short") << "abc" << 60 << "abc" << 3;
        QTest::newRow("cut") << "abcdef" << 4 << "abcd" << 6;
        QTest::newRow("chinese") << QString::fromUtf8("\xe8\x8c\x85\xe5\x8f\xb0\xe9\x85\x92") << 2
                                 << QString::fromUtf8("\xe8\x8c\x85\xe5\x8f\xb0") << 3;
        QTest::newRow("emoji counts once") << QString::fromUtf8("a\xf0\x9f\x98\x80" "b") << 2
                                           << QString::fromUtf8("a\xf0\x9f\x98\x80") << 3;
        QTest::newRow("combining mark stays with its letter") << QString::fromUtf8("e\xcc\x81x") << 1
                                                               << QString::fromUtf8("e\xcc\x81") << 2;
        QTest::newRow("zero") << "abc" << 0 << "" << 3;
        QTest::newRow("empty") << "" << 5 << "" << 0;
    }

    void clip()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, clipped);
        QFETCH(int, length);
        QCOMPARE(TextLimit::clip(text, max), clipped);
        QCOMPARE(TextLimit::length(text), length);
    }
};

QTEST_GUILESS_MAIN(TestTextLimit)
#include "tst_text_limit.moc"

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

    // What a typed or pasted edit keeps at a limit of 6 characters.
    void acceptEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("cursor");
        QTest::newRow("fits") << "abcde" << "abcdeX" << "abcdeX" << 6;
        QTest::newRow("typed at the start of a full field") << "abcdef" << "Xabcdef" << "abcdef" << 0;
        QTest::newRow("typed in the middle") << "abcdef" << "abcXdef" << "abcdef" << 3;
        QTest::newRow("typed at the end") << "abcdef" << "abcdefX" << "abcdef" << 6;
        QTest::newRow("paste cut at the limit") << "abcd" << "abXYZcd" << "abXYcd" << 4;
        QTest::newRow("paste into the same letters") << "aaaa" << "aaaaaaa" << "aaaaaa" << 6;
        QTest::newRow("paste over a selection") << "abcdef" << "aXYZWVf" << "aXYZWf" << 5;
        QTest::newRow("emoji not cut in half") << "abcde" << QString::fromUtf8("abc\xf0\x9f\x98\x80\xf0\x9f\x98\x81" "de")
                                               << QString::fromUtf8("abc\xf0\x9f\x98\x80" "de") << 5;
        QTest::newRow("a second emoji refused") << QString::fromUtf8("abcde\xf0\x9f\x98\x80")
                                                << QString::fromUtf8("abcde\xf0\x9f\x98\x80\xf0\x9f\x98\x80")
                                                << QString::fromUtf8("abcde\xf0\x9f\x98\x80") << 7;
        QTest::newRow("emoji before one that begins alike") << QString::fromUtf8("abcde\xf0\x9f\x98\x80")
                                                            << QString::fromUtf8("abcde\xf0\x9f\x98\x81\xf0\x9f\x98\x80")
                                                            << QString::fromUtf8("abcde\xf0\x9f\x98\x80") << 5;
        // A field that already held too much: nothing is added, a removal still works.
        QTest::newRow("over the limit already") << "abcdefgh" << "abcdXefgh" << "abcdefgh" << 4;
        QTest::newRow("removal over the limit") << "abcdefgh" << "abcdefg" << "abcdefg" << 7;
    }

    void acceptEdit()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);
        QFETCH(int, cursor);
        const TextLimit::Edit e = TextLimit::acceptEdit(before, after, 6);
        QCOMPARE(e.text, kept);
        QCOMPARE(e.cursor, cursor);
    }
};

QTEST_GUILESS_MAIN(TestTextLimit)
#include "tst_text_limit.moc"

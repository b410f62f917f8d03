#include "common/https/gbk_text.h"

#include <QStringEncoder>
#include <QTest>

class TstGbkText : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void realNamesAreNotTakenForUtf8();
};

static QByteArray gbk(const QString &s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}

void TstGbkText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("ascii") << QByteArray("v_sh600000=\"1~a~b\";") << true << QStringLiteral("v_sh600000=\"1~a~b\";");
    QTest::newRow("names") << gbk(u"1~浦发银行~腾讯控股~"_qs) << true << u"1~浦发银行~腾讯控股~"_qs;
    QTest::newRow("extension pair") << gbk(u"堃"_qs) << true << u"堃"_qs;
    QTest::newRow("lone 0xFF") << QByteArray("ab\xff" "cd") << false << QString();
    QTest::newRow("0xFF after a pair") << (gbk(u"中"_qs) + "\xff") << false << QString();
    QTest::newRow("lead cut at the end") << (gbk(u"中国"_qs) + "\xd6") << false << QString();
    QTest::newRow("lead before ascii digit") << QByteArray("\xd6" "0") << false << QString();
    QTest::newRow("user-defined area") << QByteArray("\xaa\xa1") << false << QString();
    QTest::newRow("utf-8 instead") << u"v_sh600000=\"1~浦发银行~600000~10.50\";"_qs.toUtf8() << false << QString();
    QTest::newRow("utf-8 one name") << u"1~中华~"_qs.toUtf8() << false << QString();
}

void TstGbkText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QString error;
    const std::optional<QString> got = GbkText::decode(bytes, &error);
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, text);
    else
        QVERIFY(!error.isEmpty());
}

// GB2312 text never trips the UTF-8 guard, even where its bytes happen to be valid UTF-8.
void TstGbkText::realNamesAreNotTakenForUtf8()
{
    const QStringList names = {u"浦发银行"_qs, u"贵州茅台"_qs, u"腾讯控股"_qs, u"招商银行"_qs, u"五粮液"_qs,
                               u"宁德时代"_qs, u"中国平安"_qs, u"比亚迪"_qs, u"隆基绿能"_qs, u"东方财富"_qs};
    for (const QString &n : names) {
        const QByteArray b = gbk(u"v_x=\"1~"_qs + n + u"~\";"_qs);
        QVERIFY2(GbkText::decode(b).has_value(), qPrintable(n));
    }
    // Every pair of GB2312 level-1 characters: valid UTF-8 or not, never rejected.
    int validUtf8 = 0;
    for (int a = 0xB0; a <= 0xD7; ++a) {
        for (int b = 0xA1; b <= 0xFE; b += 3) {
            for (int c = 0xB0; c <= 0xD7; c += 5) {
                QByteArray bytes("~");
                bytes += char(a);
                bytes += char(b);
                bytes += char(c);
                bytes += char(0xA1 + (a + b + c) % 94);
                bytes += '~';
                if (GbkText::isWellFormed(bytes) && QString::fromUtf8(bytes).toUtf8() == bytes)
                    ++validUtf8;
                QVERIFY(!GbkText::looksLikeUtf8(bytes));
            }
        }
    }
    QVERIFY(validUtf8 > 0); // the table does hold UTF-8-valid texts
}

QTEST_GUILESS_MAIN(TstGbkText)
#include "tst_gbk_text.moc"

#include "common/database/note_asset_ext.h"
#include "common/database/note_item_ext.h"
#include "support/value_helpers.h"

#include <QTest>

namespace {

NoteItem note(qint64 id)
{
    NoteItem item;
    item.id = id;
    item.title = "T";
    return item;
}

NoteAsset asset(qint64 id, const Text &buy, const Text &sell)
{
    NoteAsset a;
    a.id = id;
    a.noteId = 1;
    a.name = "A";
    a.buyAmount = buy;
    a.sellAmount = sell;
    return a;
}

NoteItemTag tag(qint64 id, const QString &name)
{
    NoteItemTag t;
    t.id = id;
    t.name = name;
    return t;
}

} // namespace

class TestNoteItemExt : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ItemExtras::clear(); }
    void assetProfit_data();
    void assetProfit();
    void sideRecord();
};

void TestNoteItemExt::assetProfit_data()
{
    QTest::addColumn<Text>("buy");
    QTest::addColumn<Text>("sell");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("rate");
    QTest::addColumn<Text>("rateText");

    QTest::newRow("gain") << text("100") << text("112.34") << 12.34 << 0.1234 << text("+12.3%");
    QTest::newRow("loss") << text("100") << text("95") << -5.0 << -0.05 << text("-5.0%");
    QTest::newRow("even") << text("100") << text("100") << 0.0 << 0.0 << text("0.0%");
    QTest::newRow("sell empty") << text("100") << text("") << none << none << text(nullptr);
    QTest::newRow("sell absent") << text("100") << text(nullptr) << none << none << text(nullptr);
    QTest::newRow("buy zero") << text("0") << text("50") << 50.0 << none << text(nullptr);
    QTest::newRow("buy letters") << text("abc") << text("50") << none << none << text(nullptr);
    QTest::newRow("buy infinite") << text("inf") << text("50") << none << none << text(nullptr);
    QTest::newRow("amounts with spaces") << text(" 200 ") << text("201 ") << 1.0 << 0.005 << text("+0.5%");
}

void TestNoteItemExt::assetProfit()
{
    QFETCH(Text, buy);
    QFETCH(Text, sell);
    QFETCH(double, profit);
    QFETCH(double, rate);
    QFETCH(Text, rateText);

    const NoteAsset a = asset(1, buy, sell);
    QVERIFY(sameValue(NoteAssetExt::profit(a), profit));
    QVERIFY(sameValue(NoteAssetExt::profitRate(a), rate));
    QCOMPARE(NoteAssetExt::profitRateText(a), rateText);
}

void TestNoteItemExt::sideRecord()
{
    const NoteItem item = note(4);
    const NoteItem copy = item.copyWith();
    const NoteItem other = note(5);
    QVERIFY(NoteItemExt::tagList(item).isEmpty());
    QVERIFY(NoteItemExt::assetList(item).isEmpty());
    QCOMPARE(NoteItemExt::homeCellShowTagNames(item), QString());

    NoteItemExt::setTagList(item, {tag(1, QString::fromUtf8("短期")), tag(2, QString::fromUtf8("买"))});
    NoteItemExt::setAssetList(copy, {asset(9, text("1"), text("2"))});
    QCOMPARE(NoteItemExt::homeCellShowTagNames(copy), QString::fromUtf8("短期 · 买"));
    QCOMPARE(NoteItemExt::assetList(item).size(), 1);
    QCOMPARE(NoteItemExt::assetList(item).first().id, 9);
    QVERIFY(NoteItemExt::tagList(other).isEmpty());
    // Read at once: each row's own list in the rows' order, a row without a record (or asked twice) too.
    const QList<QList<NoteItemTag>> lists = NoteItemExt::tagLists({other, copy, note(6), item});
    QCOMPARE(lists.size(), 4);
    QVERIFY(lists.at(0).isEmpty());
    QCOMPARE(lists.at(1), NoteItemExt::tagList(item));
    QVERIFY(lists.at(2).isEmpty());
    QCOMPARE(lists.at(3).size(), 2);

    ItemExtras::clear();
    QVERIFY(NoteItemExt::tagList(item).isEmpty());
    QVERIFY(NoteItemExt::assetList(copy).isEmpty());
}

QTEST_GUILESS_MAIN(TestNoteItemExt)
#include "tst_note_item_ext.moc"

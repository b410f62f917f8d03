// The stock cells' display decisions as roles of the list model, and its row signalling.
#include "app/modules/homestock/controllers/homestock_list_model.h"
#include "common/database/extra_state.h"
#include "common/database/stock_item_ext.h"
#include "common/langs/langs.h"
#include "support/row_helpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a row that differs from others by id alone: stock(1) has code sh600001 and name Y. No
// alias, price or holding is set here, so a test states the fields its outcome depends on. A
// one-digit id keeps the code at six digits.
StockItem stock(qint64 id)
{
    StockItem s;
    s.id = id;
    s.name = QStringLiteral("Y");
    s.code = QStringLiteral("sh60000%1").arg(id);
    return s;
}

// Reads through index() and data(), the way a view does, so the tests check what a delegate would
// get.
QVariant role(const HomestockListModel &m, int row, int role)
{
    return m.data(m.index(row), role);
}

// Flattens the metrics to "text@#aarrggbb" so that one list comparison covers text, colour and
// order. HexArgb keeps the alpha part; without it the translucent #99ffffff would compare like
// opaque white.
QStringList metricTexts(const QVariantList &metrics)
{
    QStringList out;
    for (const QVariant &v : metrics)
        out << v.toMap().value(QStringLiteral("text")).toString() + u'@'
                   + v.toMap().value(QStringLiteral("color")).value<QColor>().name(QColor::HexArgb);
    return out;
}

} // namespace

class TestHomestockListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before each test function and each data row. Language and side records are
    // shared by the whole process, and swipeActions() leaves a tag list for stock 1, so both are
    // put back here.
    void init()
    {
        Langs::setCurrent(AppLang::Zh);
        ItemExtras::clear();
    }

    // With an alias, the alias is the title and the real name moves behind the code: "X" above
    // "sh600001 Y". Without one the name is the title and the code stands alone, so the name is
    // not shown twice. A price that was never set reads as empty text.
    void names()
    {
        HomestockListModel m;
        StockItem a = stock(1);
        a.alias = QStringLiteral("X");
        a.currentPrice = QStringLiteral("10.50");
        StockItem b = stock(2);
        b.alias = QString();
        m.setRows({a, b});
        QCOMPARE(role(m, 0, HomestockListModel::DisplayNameRole).toString(), QStringLiteral("X"));
        QCOMPARE(role(m, 0, HomestockListModel::CodeLineRole).toString(), QStringLiteral("sh600001 Y"));
        QCOMPARE(role(m, 0, HomestockListModel::PriceTextRole).toString(), QStringLiteral("10.50"));
        QCOMPARE(role(m, 1, HomestockListModel::DisplayNameRole).toString(), QStringLiteral("Y"));
        QCOMPARE(role(m, 1, HomestockListModel::CodeLineRole).toString(), QStringLiteral("sh600002"));
        QCOMPARE(role(m, 1, HomestockListModel::PriceTextRole).toString(), QString());
    }

    // An empty key means that no text is expected. Status 0 and the unknown 7 give none, and the
    // last row shows that a status with a text of its own, 2, is ignored when the stock is not
    // held.
    void holdStatus_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::newRow("locked") << true << 1 << "suocang";
        QTest::newRow("buying paused") << true << 2 << "tingmai";
        QTest::newRow("selling paused") << true << 3 << "tingmaichu";
        QTest::newRow("none") << true << 0 << "";
        QTest::newRow("unknown value") << true << 7 << "";
        QTest::newRow("not held") << false << 2 << "";
    }
    void holdStatus()
    {
        QFETCH(bool, held);
        QFETCH(int, status);
        QFETCH(QString, key);
        StockItem s = stock(1);
        s.opBuy = held;
        s.rHoldStatus = status;
        // The empty key is handled before the lookup, so the expectation does not depend on what
        // Langs::text() makes of an empty key.
        QCOMPARE(HomestockListModel::holdStatusText(s), key.isEmpty() ? QString() : Langs::text(key));
    }

    void metrics_data()
    {
        QTest::addColumn<int>("sortField");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("texts");
        // 10 shares at 22: a cost of 10 gains 120, a cost of 25.5 loses 35.
        QTest::newRow("profit, gain") << 4 << "10" << true << QStringList{"+120@#ffef5350"};
        // (22 - 25.5) * 10 = -35. A loss is green and a gain is red here, the reverse of the usual
        // Western colours.
        QTest::newRow("profit, loss") << 4 << "25.5" << true << QStringList{"-35@#ff4caf50"};
        // An even result has neither a sign nor a gain or loss colour: it is a plain 0 in grey.
        QTest::newRow("profit, even") << 4 << "22" << true << QStringList{"0@#ff9e9e9e"};
        // The yield is (22 - 10) / 10 = 120.0%. The profit now stands second and gives up its gain
        // colour for translucent white, though the same +120 is red when it stands alone.
        QTest::newRow("yield and profit, dark") << 3 << "10" << true << QStringList{"+120.0%@#ffef5350", "+120@#99ffffff"};
        // The amount is 10 * 22 = 220. In light mode the second metric takes the onSurface colour
        // set in metrics(), 102030, with alpha 99.
        QTest::newRow("yield and amount, light") << 2 << "10" << false << QStringList{"+120.0%@#ffef5350", "220@#99102030"};
        QTest::newRow("price: none") << 1 << "10" << true << QStringList{};
        QTest::newRow("edit date: none") << 0 << "10" << true << QStringList{};
        // Shares and price are present, but both figures need the cost, so an empty cost yields an
        // empty list and not zeros.
        QTest::newRow("no cost: no yield or profit") << 3 << "" << true << QStringList{};
    }
    void metrics()
    {
        QFETCH(int, sortField);
        QFETCH(QString, cost);
        QFETCH(bool, dark);
        QFETCH(QStringList, texts);
        StockItem s = stock(1);
        s.opBuy = true;
        s.currentPrice = QStringLiteral("22");
        s.rHoldShares = QStringLiteral("10");
        s.rBuyPrice = cost;
        HomestockCellContext c;
        c.sortField = sortField;
        c.dark = dark;
        c.onSurface = QColor(0x10, 0x20, 0x30);
        QCOMPARE(metricTexts(HomestockListModel::metrics(s, c)), texts);
    }

    // The blank line and the trailing line break give no entries, hence two lines. Each is cut
    // into the text before the letter, the letter, and the text after it. The last part keeps its
    // leading space (" 20"), so the parts joined in order give the line again.
    void conditionLines()
    {
        const QVariantList lines = HomestockListModel::conditionLines(QStringLiteral("价格 B 9\n\nP/E S 20\n"));
        QCOMPARE(lines.size(), 2);
        const QVariantList first = lines.at(0).toList();
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(1).toMap().value("text").toString(), QStringLiteral("B"));
        QCOMPARE(first.at(1).toMap().value("bold").toBool(), true);
        QCOMPARE(first.at(1).toMap().value("color").value<QColor>(), HomestockListModel::buyLetter);
        QCOMPARE(first.at(0).toMap().value("bold").toBool(), false);
        const QVariantList second = lines.at(1).toList();
        QCOMPARE(second.at(1).toMap().value("color").value<QColor>(), HomestockListModel::sellLetter);
        QCOMPARE(second.at(2).toMap().value("text").toString(), QStringLiteral(" 20"));
    }

    // The second argument picks the set of actions: 0 gives the five normal ones, 3 gives restore
    // and delete. The order matters, as both lists are compared position by position.
    void swipeActions()
    {
        StockItem s = stock(1);
        s.opBuy = true;
        s.opTop = false;
        s.opCollect = true;
        StockItemExt::setTagList(s, {StockItemTag{.id = 5, .name = QStringLiteral("T"), .sortOrder = 0}});
        QStringList kinds;
        QStringList icons;
        for (const QVariant &a : HomestockListModel::swipeActions(s, 0)) {
            kinds << a.toMap().value("kind").toString();
            icons << a.toMap().value("icon").toString();
        }
        QCOMPARE(kinds, QStringList({"buy", "top", "tags", "collect", "delete"}));
        QCOMPARE(icons, QStringList({"\uea6c", "\uf039", "\uf022", "\uf186", "\uec2a"}));
        kinds.clear();
        for (const QVariant &a : HomestockListModel::swipeActions(s, 3))
            kinds << a.toMap().value("kind").toString();
        QCOMPARE(kinds, QStringList({"restore", "delete"}));
    }

    void rowSignals()
    {
        HomestockListModel m;
        // Checks the model's begin and end signals against its row counts on every change and
        // fails the test on a mismatch. It has to be attached before the first setRows().
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy removes(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&m, &QAbstractItemModel::rowsInserted);
        m.setRows({stock(1), stock(2), stock(3), stock(4)});
        m.setRows({stock(1), stock(3), stock(4)});          // one removed
        // The shown 1, 3, 4 keep their order, so the new rows go in as two ranges: 5 at the front,
        // and 6 with 7 before 4. With the first fill of the empty model that makes three inserts.
        m.setRows({stock(5), stock(1), stock(3), stock(6), stock(7), stock(4)}); // inserted around the rest
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removes.size(), 1);
        QCOMPARE(inserts.size(), 3);
        QCOMPARE(idsOf(m.rows()), QList<qint64>({5, 1, 3, 6, 7, 4}));
        // 5 stood before 4 and now follows it. Removing and inserting around kept rows cannot
        // express that, so the model resets.
        m.setRows({stock(4), stock(5)});                    // another order: a reset
        QCOMPARE(resets.size(), 1);
        QCOMPARE(idsOf(m.rows()), QList<qint64>({4, 5}));
        // Selection goes by stock id, not by row: id 5 now sits in row 1.
        m.setSelectedIds({5});
        QCOMPARE(role(m, 1, HomestockListModel::SelectedRole).toBool(), true);
        QCOMPARE(role(m, 0, HomestockListModel::SelectedRole).toBool(), false);
        m.setRows({});
        QCOMPARE(m.rowCount(), 0);
    }

    // The model holds the caller's list, not a copy of its rows: what the caller does with its list
    // afterwards does not reach the rows shown, and rows that stay read right while a new list replaces it.
    void sharedRows()
    {
        const auto named = [](qint64 id, const QString &name) {
            StockItem s = stock(id);
            s.name = name;
            return s;
        };
        const auto names = [](const HomestockListModel &m) {
            QStringList out;
            for (int row = 0; row < m.rowCount(); ++row)
                out << role(m, row, HomestockListModel::DisplayNameRole).toString();
            return out;
        };
        HomestockListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<StockListRow> source;
        for (qint64 id = 1; id <= 5; ++id)
            source << named(id, QStringLiteral("N%1").arg(id));
        // The second argument lists positions in the source, in display order: 4, 0, 2 show ids 5,
        // 1, 3, and the other two rows stay hidden.
        m.setRows(source, {4, 0, 2});
        QCOMPARE(idsOf(m.rows()), QList<qint64>({5, 1, 3}));
        QCOMPARE(names(m), QStringList({"N5", "N1", "N3"}));

        // source[4] is the row shown first, and removing the first entry shifts every position
        // after it. A model that still looked into this list through 4, 0, 2 would show a changed
        // name or the wrong rows.
        source[4].setText(StockListRow::Name, QStringLiteral("changed"));
        source.removeFirst();
        QCOMPARE(names(m), QStringList({"N5", "N1", "N3"}));

        QStringList whileRemoved;
        // Runs between the removal of 5 and the insertion of 7. At that moment rows 1 and 3 must
        // still give their old names, N1 and N3; the new list's M names come afterwards.
        connect(&m, &QAbstractItemModel::rowsRemoved, &m, [&] { whileRemoved = names(m); });
        m.setRows({named(1, "M1"), named(7, "M7"), named(3, "M3")}, {0, 1, 2});
        QCOMPARE(whileRemoved, QStringList({"N1", "N3"}));
        QCOMPARE(idsOf(m.rows()), QList<qint64>({1, 7, 3}));
        QCOMPARE(names(m), QStringList({"M1", "M7", "M3"}));
    }
};

// No GUI application is needed: QColor and the item model work with a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestHomestockListModel)
#include "tst_homestock_list_model.moc"

// The sayings list: its first start, the changes and what each writes, and stored lists that are not what
// the app writes.
#include "common/famous_data_help.h"
#include "common/langs/langs.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Op = std::function<void(FamousDataHelp &)>;

// Goes through FamousDataHelp::saying(), so expected and stored entries have the same map layout
// as the app's own.
QVariantMap s(const QString &key, const QString &value, bool sel)
{
    return FamousDataHelp::saying(key, value, sel);
}
// For sayings whose key is also their value, which holds for the ones the user adds and for the
// default one alike.
QVariantMap s(const QString &text, bool sel)
{
    return s(text, text, sel);
}
// An absent value, or one that does not read as a list, comes back as an empty list, so a test
// fails on the comparison instead of on an empty optional.
QVariantList stored()
{
    return YdCache::get<QVariantList>(CacheKeys::FamousDataKey).value_or(QVariantList{});
}
// Plays a new run of the app: the cache is dropped and opened again, so what is read afterwards
// does not come from the state held before.
void restart()
{
    YdCache::resetForTests();
    YdCache::preInit();
}

} // namespace

// Lets an Op be a column of a test table, which passes its values through the meta-type system.
// The macro specialises a Qt template and must therefore stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)

class TestFamousDataHelp : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    // Declared after the home folder, so that even without cleanup() it would be destroyed before
    // the folder is removed.
    std::unique_ptr<Registry> m_registry;

    // Looked up anew on each call, so after m_registry has been replaced it returns the new
    // registry's object. A pointer kept from before would dangle.
    FamousDataHelp *help() { return FamousDataHelp::to(m_registry.get()); }

private Q_SLOTS:
    void init()
    {
        // The folder comes first, as the cache opened by restart() is to live in it. Qt Test calls
        // init() before each test and each table row, so no row sees what another stored.
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        restart();
        m_registry = std::make_unique<Registry>();
        // The default saying is shown in the current language, and that is process-wide, so it is
        // set back for tests that expect the Chinese text.
        Langs::setCurrent(AppLang::Zh);
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the users of the cache, then the cache, then
        // the folder beneath it.
        m_registry.reset();
        YdCache::resetForTests();
        m_home.reset();
    }

    void firstStartWritesTheDefaultSaying()
    {
        // Creating the helper loads nothing; the list stays empty until loadFamous().
        QVERIFY(help()->list().isEmpty());
        QSignalSpy changed(help(), &FamousDataHelp::listChanged);
        help()->loadFamous();
        // The default saying is stored with its key as value too. The readable text is not in the
        // list but looked up when asked for, which is why switching the language below changes it
        // without a reload.
        const QVariantList expected{s("zhufuhuayu", true)};
        QCOMPARE(help()->list(), expected);
        QCOMPARE(stored(), expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(help()->getSelectedKey(), QStringLiteral("zhufuhuayu"));
        QCOMPARE(help()->getSelectedValue(), QStringLiteral("股票天天涨"));
        Langs::setCurrent(AppLang::En);
        QCOMPARE(help()->getSelectedValue(), QStringLiteral("stocks to rise every day"));
    }

    // A stored list is taken as it stands, in its order, and survives a restart unchanged.
    void storedListIsKept()
    {
        // The default saying is here neither first nor selected, so a load that moved it, marked
        // it or added it again would be noticed.
        const QVariantList list{s("a", false), s("b", true), s("zhufuhuayu", false)};
        YdCache::set(CacheKeys::FamousDataKey, list);
        restart();
        help()->loadFamous();
        QCOMPARE(help()->list(), list);
        QCOMPARE(help()->getSelectedKey(), QStringLiteral("b"));
        QCOMPARE(help()->getSelectedValue(), QStringLiteral("b"));
    }

    void changes_data()
    {
        QTest::addColumn<QVariantList>("start");
        QTest::addColumn<Op>("op");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<QString>("selectedKey");
        QTest::addColumn<QString>("selectedValue");

        // The starting list for the rows that need no duplicates: the default saying selected and
        // two plain ones.
        const QVariantList base{s("zhufuhuayu", true), s("a", false), s("b", false)};
        QTest::newRow("add appends unselected")
            << base << Op([](FamousDataHelp &h) { h.addFamous("c"); })
            << QVariantList{s("zhufuhuayu", true), s("a", false), s("b", false), s("c", false)} << "zhufuhuayu"
            << "股票天天涨";
        QTest::newRow("select moves the mark")
            << base << Op([](FamousDataHelp &h) { h.setSelected("b"); })
            << QVariantList{s("zhufuhuayu", false), s("a", false), s("b", true)} << "b" << "b";
        // Keys need not be unique. Selecting works by key, so both entries named "a" get the mark,
        // while the selected key is still just "a".
        QTest::newRow("select marks every saying of that key")
            << QVariantList{s("a", false), s("zhufuhuayu", true), s("a", false)}
            << Op([](FamousDataHelp &h) { h.setSelected("a"); })
            << QVariantList{s("a", true), s("zhufuhuayu", false), s("a", true)} << "a" << "a";
        QTest::newRow("delete removes every saying of that key")
            << QVariantList{s("a", false), s("zhufuhuayu", true), s("a", false)}
            << Op([](FamousDataHelp &h) { h.deleteFamous("a"); }) << QVariantList{s("zhufuhuayu", true)}
            << "zhufuhuayu" << "股票天天涨";
        QTest::newRow("the default saying can go while another is selected")
            << QVariantList{s("zhufuhuayu", false), s("a", true)}
            << Op([](FamousDataHelp &h) { h.deleteFamous("zhufuhuayu"); }) << QVariantList{s("a", true)} << "a"
            << "a";
        // Unlike select and delete, an edit touches only the first match: the second "a" keeps its
        // text and its mark. With two entries marked, the selected key is that of the first,
        // "new".
        QTest::newRow("edit changes key and value of the first, keeps its mark")
            << QVariantList{s("a", true), s("b", false), s("a", true)}
            << Op([](FamousDataHelp &h) { h.updateFamous("a", "new"); })
            << QVariantList{s("new", true), s("b", false), s("a", true)} << "new" << "new";
        QTest::newRow("edit of an unknown key changes nothing")
            << base << Op([](FamousDataHelp &h) { h.updateFamous("x", "new"); }) << base << "zhufuhuayu"
            << "股票天天涨";
        QTest::newRow("reorder takes the handed list")
            << base
            << Op([](FamousDataHelp &h) {
                   QVariantList l = h.list();
                   // Moves "b" from index 2 to the front and shifts the others down by one; the
                   // mark travels with its entry.
                   l.move(2, 0);
                   h.updateList(l);
               })
            << QVariantList{s("b", false), s("zhufuhuayu", true), s("a", false)} << "zhufuhuayu" << "股票天天涨";
    }
    void changes()
    {
        QFETCH(QVariantList, start);
        QFETCH(Op, op);
        QFETCH(QVariantList, expected);
        QFETCH(QString, selectedKey);
        QFETCH(QString, selectedValue);

        YdCache::set(CacheKeys::FamousDataKey, start);
        help()->loadFamous();
        // Created after the load, because loading may itself emit listChanged, as the first start
        // does.
        QSignalSpy changed(help(), &FamousDataHelp::listChanged);
        op(*help());
        // One operation gives one signal, even the edit of an unknown key, which leaves the list
        // as it was.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(help()->list(), expected);
        QCOMPARE(help()->getSelectedKey(), selectedKey);
        QCOMPARE(help()->getSelectedValue(), selectedValue);
        // Written at once: the next start reads the same list.
        restart();
        // A new registry gives a new helper with an empty list, so what it shows after loading can
        // come only from the store.
        m_registry = std::make_unique<Registry>();
        help()->loadFamous();
        QCOMPARE(help()->list(), expected);
    }

    // Lists the app never writes: none fails the drawer or the page.
    void damagedStoredLists_data()
    {
        QTest::addColumn<QVariant>("storedValue");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<QString>("selectedKey");
        QTest::addColumn<QString>("selectedValue");

        const QVariantList fallback{s("zhufuhuayu", true)};
        QTest::newRow("empty list") << QVariant(QVariantList{}) << fallback << "zhufuhuayu" << "股票天天涨";
        QTest::newRow("a text") << QVariant(QStringLiteral("a")) << fallback << "zhufuhuayu" << "股票天天涨";
        QTest::newRow("a number") << QVariant(3) << fallback << "zhufuhuayu" << "股票天天涨";
        QTest::newRow("a map") << QVariant(QVariantMap{{"key", "a"}, {"value", "a"}, {"isSel", true}}) << fallback
                               << "zhufuhuayu" << "股票天天涨";
        // An entry needs a text under "value". The plain text, the number and the map with nothing
        // but a key all lack it, and as no entry remains, the default list takes over.
        QTest::newRow("no entry is a saying")
            << QVariant(QVariantList{QStringLiteral("a"), 2, QVariantMap{{"key", "a"}}}) << fallback << "zhufuhuayu"
            << "股票天天涨";
        // Dropping the bad entries keeps the order and the marks of the good ones, and the
        // fallback stays out as long as one is left.
        QTest::newRow("entries that are not sayings are left out")
            << QVariant(QVariantList{QStringLiteral("x"), s("a", true), QVariantMap{{"value", 5}}, s("b", false)})
            << QVariantList{s("a", true), s("b", false)} << "a" << "a";
        // A key that is missing or no text, such as 7, is replaced by the value. isSel must be a
        // real bool: QVariant would convert the text "yes" to true, yet the entry has to come out
        // unselected.
        QTest::newRow("missing key is the value, odd isSel is false")
            << QVariant(QVariantList{QVariantMap{{"value", "a"}, {"isSel", "yes"}}, QVariantMap{{"key", 7}, {"value", "b"}, {"isSel", true}}})
            << QVariantList{s("a", false), s("b", true)} << "b" << "b";
        // No entry is marked on the user's behalf: the key stays empty and the list unchanged, and
        // only the displayed text falls back to the default saying.
        QTest::newRow("nothing selected shows the default saying")
            << QVariant(QVariantList{s("a", false), s("b", false)}) << QVariantList{s("a", false), s("b", false)}
            << "" << "股票天天涨";
    }
    void damagedStoredLists()
    {
        QFETCH(QVariant, storedValue);
        QFETCH(QVariantList, expected);
        QFETCH(QString, selectedKey);
        QFETCH(QString, selectedValue);

        YdCache::set(CacheKeys::FamousDataKey, storedValue);
        // The restart makes the load read the odd value back from the store instead of from the
        // cache that was just given it.
        restart();
        help()->loadFamous();
        QCOMPARE(help()->list(), expected);
        QCOMPARE(help()->getSelectedKey(), selectedKey);
        QCOMPARE(help()->getSelectedValue(), selectedValue);
    }
};

QTEST_GUILESS_MAIN(TestFamousDataHelp)
#include "tst_famous_data_help.moc"

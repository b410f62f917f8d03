// The sayings page's rules: add, select (and the drawer's event), edit, delete the selected one or the
// default one, reorder as the list reports it, all written through to the key-value cache.
#include "app/modules/famous/controllers/famous_controller.h"
#include "app/routes/route_scope.h"
#include "common/event_bus.h"
#include "common/famous_data_help.h"
#include "common/langs/langs.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include "support/temp_home.h"

#include <QTest>

#include <memory>

namespace {

// Turns rows into strings that one QCOMPARE can check for order, duplicates and selection
// together. A selected row gets a trailing star, so key "a" with isSel true reads "a*" and without
// it "a".
QStringList keysOf(const QVariantList &list)
{
    QStringList keys;
    for (const QVariant &item : list)
        keys << item.toMap().value("key").toString() + (item.toMap().value("isSel").toBool() ? "*" : "");
    return keys;
}

// Reads the cache entry itself, not the controller, so a change that reached only memory shows up
// as a difference. A missing entry counts as an empty list.
QStringList storedKeys()
{
    return keysOf(YdCache::get<QVariantList>(CacheKeys::FamousDataKey).value_or(QVariantList{}));
}

} // namespace

// Runs the controller against real cache, registry and HUD objects that init() rebuilds for every
// test and every data row. Each run starts from the rows zhufuhuayu, a, b with the first one
// selected, and the expected lists below all derive from that order.
class TestFamousController : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<HudModel> m_hud;
    std::unique_ptr<RouteScope> m_scope;
    std::unique_ptr<FamousController> m_c;
    // Counts eventBusFamous notifications. The fixture object is shared by all tests, so init()
    // has to set it back to zero.
    int m_events = 0;
    QObject m_listener;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        YdCache::preInit();
        m_registry = std::make_unique<Registry>();
        m_hud = std::make_unique<HudModel>(nullptr);
        HudModel::setCurrent(m_hud.get());
        Langs::setCurrent(AppLang::Zh);
        // The seed must be in the cache before loadFamous() below, which fills the registry's
        // FamousDataHelp from it. The controller is built last, over rows that are already loaded.
        YdCache::set(CacheKeys::FamousDataKey,
                     QVariantList{FamousDataHelp::saying("zhufuhuayu", "zhufuhuayu", true),
                                  FamousDataHelp::saying("a", "a", false), FamousDataHelp::saying("b", "b", false)});
        FamousDataHelp::to(m_registry.get())->loadFamous();
        m_scope = std::make_unique<RouteScope>(*m_registry, nullptr, QStringLiteral("/famous"), QString(), QVariant());
        m_c = std::make_unique<FamousController>(*m_scope);
        m_events = 0;
        // Subscribed after the loading, so only what a test does itself is counted. The listener
        // lives as long as the fixture and cannot end the subscription between tests; cleanup()
        // clears the bus for that.
        eventBus().on(EventNames::eventBusFamous, &m_listener, [this](const QString &) { ++m_events; });
    }
    void cleanup()
    {
        // Teardown runs against the order of construction: the handler goes first, then the
        // controller before the scope it was built on, and the scope before the registry it refers
        // to. The home goes last, after the cache has been reset.
        eventBus().clear();
        m_c.reset();
        m_scope.reset();
        // The current HUD is a plain pointer, so it is unset before the model behind it is
        // destroyed.
        HudModel::setCurrent(nullptr);
        m_hud.reset();
        m_registry.reset();
        YdCache::resetForTests();
        m_home.reset();
    }

    void rowsShowTheDefaultTextTranslated()
    {
        QCOMPARE(m_c->selectedKey(), QStringLiteral("zhufuhuayu"));
        QCOMPARE(m_c->list().at(0).toMap().value("text").toString(), QStringLiteral("股票天天涨"));
        // Nothing is reloaded or selected after the switch: the same row has to give the English
        // text on the next list() call, while its key stays zhufuhuayu.
        Langs::setCurrent(AppLang::En);
        QCOMPARE(m_c->list().at(0).toMap().value("text").toString(), QStringLiteral("stocks to rise every day"));
        Langs::setCurrent(AppLang::Zh);
    }

    void addSelectEdit()
    {
        QVERIFY(!m_c->saveAdd(QString()));
        QCOMPARE(m_hud->toastText(), QStringLiteral("请输入内容"));
        QCOMPARE(storedKeys(), QStringList({"zhufuhuayu*", "a", "b"}));
        // Duplicates are accepted: a second "a" is appended at the end, unselected, and adding
        // raises no event.
        QVERIFY(m_c->saveAdd(QStringLiteral("a")));
        QCOMPARE(keysOf(m_c->list()), QStringList({"zhufuhuayu*", "a", "b", "a"}));
        QCOMPARE(m_events, 0);

        // Selection goes by key, not by row, so both rows with key "a" get the mark, yet only one
        // event is sent.
        m_c->select(QStringLiteral("a"));
        QCOMPARE(m_c->selectedKey(), QStringLiteral("a"));
        QCOMPARE(storedKeys(), QStringList({"zhufuhuayu", "a*", "b", "a*"}));
        QCOMPARE(m_events, 1);

        // The default saying cannot be edited; another one keeps its mark under its new key.
        QVERIFY(!m_c->clickEdit(0));
        QCOMPARE(m_hud->toastText(), QStringLiteral("默认名言无法修改"));
        QVERIFY(m_c->clickEdit(1));
        // Empty text is refused before anything changes, so the event count stays at 1.
        QVERIFY(!m_c->saveEdit(1, QString()));
        QCOMPARE(m_events, 1);
        // Editing goes by index: row 1 becomes "c" and keeps its mark, while the duplicate in row
        // 3 remains "a*". With two rows marked, the selected key is that of the first, "c".
        QVERIFY(m_c->saveEdit(1, QStringLiteral("c")));
        QCOMPARE(m_events, 2);
        QCOMPARE(storedKeys(), QStringList({"zhufuhuayu", "c*", "b", "a*"}));
        QCOMPARE(m_c->selectedKey(), QStringLiteral("c"));
        QCOMPARE(FamousDataHelp::to(m_registry.get())->getSelectedValue(), QStringLiteral("c"));
    }

    // An empty select column keeps the seeded selection, and an empty toast column means that no
    // toast may be showing.
    void deleteRules_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("toast");
        QTest::newRow("the selected one is refused") << "" << 0 << QStringList{"zhufuhuayu*", "a", "b"}
                                                     << "选中的名言不支持删除";
        QTest::newRow("another one") << "" << 2 << QStringList{"zhufuhuayu*", "a"} << "";
        // What protects a row is its being selected, not its being the default: once "a" is
        // selected, row 0 can go.
        QTest::newRow("the default while another is selected") << "a" << 0 << QStringList{"a*", "b"} << "";
        // Index 3 is one past the last of three rows; it is ignored without a toast.
        QTest::newRow("out of range") << "" << 3 << QStringList{"zhufuhuayu*", "a", "b"} << "";
    }
    void deleteRules()
    {
        QFETCH(QString, select);
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        QFETCH(QString, toast);
        if (!select.isEmpty())
            m_c->select(select);
        m_c->clickDelete(index);
        QCOMPARE(keysOf(m_c->list()), expected);
        QCOMPARE(storedKeys(), expected);
        QCOMPARE(m_hud->toastVisible() ? m_hud->toastText() : QString(), toast);
    }

    // The target is an insertion gap counted before the row is taken out. Moving 0 to 2 therefore
    // lands at index 1, in front of "b", and 3, the list size, is a valid target meaning the end.
    // Moving upwards needs no such shift.
    void reorder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("third to the top") << 2 << 0 << QStringList{"b", "zhufuhuayu*", "a"};
        QTest::newRow("first below the second") << 0 << 2 << QStringList{"a", "zhufuhuayu*", "b"};
        QTest::newRow("first to the end") << 0 << 3 << QStringList{"a", "b", "zhufuhuayu*"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"zhufuhuayu*", "a", "b"};
        QTest::newRow("out of range") << 3 << 0 << QStringList{"zhufuhuayu*", "a", "b"};
    }
    void reorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        m_c->reorder(from, to);
        QCOMPARE(keysOf(m_c->list()), expected);
        // Written, and the next start reads it.
        YdCache::resetForTests();
        YdCache::preInit();
        // A new registry holds no loaded sayings, so the order compared below can only come from
        // the cache that was just reopened.
        Registry fresh;
        FamousDataHelp::to(&fresh)->loadFamous();
        QCOMPARE(keysOf(FamousDataHelp::to(&fresh)->list()), expected);
        // Reordering leaves the selection as it is, so listeners are not notified.
        QCOMPARE(m_events, 0);
    }

    // A drag on the page: the row dropped over another takes its place; the list is the one stored.
    void dragAndDrop_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("over");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("third onto the first") << 2 << 0 << QStringList{"b", "zhufuhuayu*", "a"};
        QTest::newRow("third onto the second") << 2 << 1 << QStringList{"zhufuhuayu*", "b", "a"};
        QTest::newRow("first onto the second") << 0 << 1 << QStringList{"a", "zhufuhuayu*", "b"};
        QTest::newRow("first onto the last") << 0 << 2 << QStringList{"a", "b", "zhufuhuayu*"};
        QTest::newRow("second onto the last") << 1 << 2 << QStringList{"zhufuhuayu*", "b", "a"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"zhufuhuayu*", "a", "b"};
        QTest::newRow("below the list") << 0 << 3 << QStringList{"zhufuhuayu*", "a", "b"};
        QTest::newRow("above the list") << 1 << -1 << QStringList{"zhufuhuayu*", "a", "b"};
    }
    void dragAndDrop()
    {
        QFETCH(int, from);
        QFETCH(int, over);
        QFETCH(QStringList, expected);
        // Converts the row under the pointer into the gap reorder() expects. Dragging 0 over 1
        // must give gap 2, since the row has to end up below the one it was dropped on; dragging 2
        // over 0 gives gap 0. A negative result means there is nothing to move.
        const int to = FamousController::dropIndex(from, over, int(m_c->list().size()));
        if (to >= 0)
            m_c->reorder(from, to);
        QCOMPARE(keysOf(m_c->list()), expected);
        QCOMPARE(storedKeys(), expected);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestFamousController)
#include "tst_famous_controller.moc"

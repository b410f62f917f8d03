// The queries of notes, note tags, asset lines and condition messages on a small fixture file.

#include "common/database/app_database.h"
#include "common/database/extra_state.h"

#include <QTemporaryDir>
#include "support/row_helpers.h"

#include <QTest>

namespace {

MessageItemsCompanion message(const char *code, qint64 msgType, qint64 condKind)
{
    MessageItemsCompanion m = MessageItemsCompanion::insert(QString::fromLatin1(code), QStringLiteral("name"),
                                                            msgType, condKind);
    m.currentValue = QStringLiteral("9.5");
    m.targetValue = QStringLiteral("10");
    return m;
}

} // namespace

class TestNoteQueries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void homeLists_data();
    void homeLists();
    void attachTagsAndAssets();
    void homeListsWithTagsAndAssets_data();
    void homeListsWithTagsAndAssets();
    void attachAssetsToManyNotes();
    void attachTagsToManyNotes();
    void attachToNothingRunsNoQuery();
    void lookups();
    void saveNote();
    void flagWriteKeepsNewerValues();
    void deleteForGood();
    void tagWrites();
    void assetWrites();

    void messageToday_data();
    void messageToday();
    void messageOncePerDay();
    void messageReadsAndCounts();

private:
    void exec(const QString &sql);
    NoteItem note(qint64 id);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppDatabase> m_db;
};

void TestNoteQueries::exec(const QString &sql)
{
    m_db->customStatement(sql).waitForFinished();
}

NoteItem TestNoteQueries::note(qint64 id)
{
    const std::optional<NoteItem> n = m_db->getNoteItem(id).result();
    if (!n)
        qFatal("no note %lld", qlonglong(id));
    return *n;
}

void TestNoteQueries::init()
{
    ItemExtras::clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<AppDatabase>(m_dir->filePath(QStringLiteral("notes.sqlite")));
    // id, pinned, collected, deleted, edit time
    exec(QStringLiteral("INSERT INTO note_items (id, title, content, op_top, op_collect, op_delete, created_at, "
                        "update_at) VALUES "
                        "(1, 'old pinned', NULL, 1, 0, 0, 10, 100),"
                        "(2, 'edited now', 'x', 0, 1, 0, 20, 3000),"
                        "(3, 'middle', NULL, 0, 0, 0, 30, 2000),"
                        "(4, 'binned', NULL, 0, 1, 1, 40, 4000)"));
}

void TestNoteQueries::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestNoteQueries::homeLists_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("all: pinned first, then newest edit") << "all" << QList<qint64>{1, 2, 3};
    QTest::newRow("collected, not deleted") << "collect" << QList<qint64>{2};
    QTest::newRow("recycle bin") << "delete" << QList<qint64>{4};
}

void TestNoteQueries::homeLists()
{
    QFETCH(QString, mode);
    QFETCH(QList<qint64>, ids);
    const QFuture<QList<NoteItem>> rows = mode == QLatin1String("all")       ? m_db->getNoteItemsOnHome()
                                          : mode == QLatin1String("collect") ? m_db->getNoteItemsOnHomeWithCollect()
                                                                             : m_db->getNoteItemsOnHomeWithDelete();
    QCOMPARE(idsOf(rows.result()), ids);
}

void TestNoteQueries::attachTagsAndAssets()
{
    // Seeded note tags 1..3 all have sort order 0, so they come by id.
    exec(QStringLiteral("INSERT INTO note_tags (note_id, tag_id) VALUES (1, 3), (1, 1), (2, 2), (2, 42)"));
    exec(QStringLiteral("INSERT INTO note_assets (id, note_id, name, buy_amount, sell_amount) VALUES "
                        "(7, 1, 'later', '1', '2'), (3, 1, 'first', '100', '150'), (5, 2, 'only', NULL, NULL)"));
    ItemExtras::updateNote(3, [](NoteItemExtraState &s) {
        s.tagList = {NoteItemTag{.id = 1, .name = "stale"}};
        s.assetList = {NoteAsset{.id = 1, .name = "stale"}};
    });

    const QList<NoteItem> home = m_db->getNoteItemsOnHome().result();
    QCOMPARE(m_db->getNoteItemsWithTagsByNoteItems(home).result(), home);
    QCOMPARE(m_db->getNoteItemsWithAssetsByNoteItems(home).result(), home);

    QCOMPARE(namesOf(ItemExtras::note(1).tagList), QStringList({"股票", "政策"}));
    QCOMPARE(namesOf(ItemExtras::note(2).tagList), QStringList({"复盘"}));
    QVERIFY(ItemExtras::note(3).tagList.isEmpty());
    // The first asset line is the oldest one.
    QCOMPARE(namesOf(ItemExtras::note(1).assetList), QStringList({"first", "later"}));
    QCOMPARE(namesOf(ItemExtras::note(2).assetList), QStringList({"only"}));
    QVERIFY(ItemExtras::note(3).assetList.isEmpty());
    QCOMPARE(namesOf(m_db->getNoteAssetsByNoteId(1).result()), QStringList({"first", "later"}));

    ItemExtras::clear();
    const std::optional<NoteItem> one = m_db->getNoteItemWithTags(1).result();
    QVERIFY(one.has_value());
    QCOMPARE(namesOf(ItemExtras::note(1).tagList), QStringList({"股票", "政策"}));
    QCOMPARE(m_db->getNoteTagsByNoteItemId(2).result().size(), 2);
}

void TestNoteQueries::homeListsWithTagsAndAssets_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("all") << "all" << QList<qint64>{1, 2, 3};
    QTest::newRow("collected") << "collect" << QList<qint64>{2};
    QTest::newRow("recycle bin") << "delete" << QList<qint64>{4};
}

// The home lists read with their tags and asset lines set them for their own rows only, in the same order as
// the two separate reads would; a row's stale lists are replaced, those of rows of other lists stay.
void TestNoteQueries::homeListsWithTagsAndAssets()
{
    QFETCH(QString, mode);
    QFETCH(QList<qint64>, ids);
    exec(QStringLiteral("INSERT INTO note_tags (note_id, tag_id) VALUES (1, 3), (1, 1), (2, 2), (4, 1)"));
    exec(QStringLiteral("INSERT INTO note_assets (id, note_id, name) VALUES "
                        "(7, 1, 'later'), (3, 1, 'first'), (5, 2, 'only'), (6, 4, 'binned')"));
    for (qint64 id : {1, 2, 3, 4}) {
        ItemExtras::updateNote(id, [](NoteItemExtraState &s) {
            s.tagList = {NoteItemTag{.id = 9, .name = "stale"}};
            s.assetList = {NoteAsset{.id = 9, .name = "stale"}};
        });
    }
    const QFuture<QList<NoteItem>> rows = mode == QLatin1String("all") ? m_db->getNoteItemsOnHome(true)
                                          : mode == QLatin1String("collect")
                                              ? m_db->getNoteItemsOnHomeWithCollect(true)
                                              : m_db->getNoteItemsOnHomeWithDelete(true);
    QCOMPARE(idsOf(rows.result()), ids);
    const QHash<qint64, QStringList> tags{{1, {"股票", "政策"}}, {2, {"复盘"}}, {3, {}}, {4, {"股票"}}};
    const QHash<qint64, QStringList> assets{{1, {"first", "later"}}, {2, {"only"}}, {3, {}}, {4, {"binned"}}};
    for (qint64 id : {1, 2, 3, 4}) {
        const bool read = ids.contains(id);
        QCOMPARE(namesOf(ItemExtras::note(id).tagList), read ? tags.value(id) : QStringList{"stale"});
        QCOMPARE(namesOf(ItemExtras::note(id).assetList), read ? assets.value(id) : QStringList{"stale"});
    }
}

void TestNoteQueries::attachAssetsToManyNotes()
{
    // More notes than one IN list takes: the lines come from one pass over the table, still by id and only
    // for the notes asked for.
    exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 101 UNION ALL SELECT x + 1 FROM n WHERE x < 800) "
                        "INSERT INTO note_items (id, title) SELECT x, 'n' || x FROM n"));
    exec(QStringLiteral("INSERT INTO note_assets (id, note_id, name) VALUES "
                        "(901, 150, 'second'), (900, 150, 'first'), (902, 4, 'in the bin'), (903, 800, 'last')"));
    const QList<NoteItem> home = m_db->getNoteItemsOnHome().result();
    QVERIFY(home.size() > 500);
    QCOMPARE(m_db->getNoteItemsWithAssetsByNoteItems(home).result(), home);
    QCOMPARE(namesOf(ItemExtras::note(150).assetList), QStringList({"first", "second"}));
    QCOMPARE(namesOf(ItemExtras::note(800).assetList), QStringList({"last"}));
    QVERIFY(ItemExtras::note(4).assetList.isEmpty());
    QVERIFY(ItemExtras::note(151).assetList.isEmpty());
}

void TestNoteQueries::attachTagsToManyNotes()
{
    // More notes than one IN list takes: the links come from one pass over the table in the order they were
    // stored, where a note's links need not stand together (note 150 was tagged again later).
    exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 101 UNION ALL SELECT x + 1 FROM n WHERE x < 800) "
                        "INSERT INTO note_items (id, title) SELECT x, 'n' || x FROM n"));
    exec(QStringLiteral("INSERT INTO note_tags (note_id, tag_id) VALUES (150, 3), (151, 2), (800, 1), (4, 1), "
                        "(150, 1), (151, 3)"));
    const QList<NoteItem> home = m_db->getNoteItemsOnHome().result();
    QVERIFY(home.size() > 500);
    QCOMPARE(m_db->getNoteItemsWithTagsByNoteItems(home).result(), home);
    QCOMPARE(namesOf(ItemExtras::note(150).tagList), QStringList({"股票", "政策"}));
    QCOMPARE(namesOf(ItemExtras::note(151).tagList), QStringList({"复盘", "政策"}));
    QCOMPARE(namesOf(ItemExtras::note(800).tagList), QStringList({"股票"}));
    QVERIFY(ItemExtras::note(4).tagList.isEmpty());
    QVERIFY(ItemExtras::note(152).tagList.isEmpty());
}

void TestNoteQueries::attachToNothingRunsNoQuery()
{
    m_db->close().waitForFinished();
    QVERIFY(m_db->getNoteItemsWithTagsByNoteItems({}).result().isEmpty());
    QVERIFY(m_db->getNoteItemsWithAssetsByNoteItems({}).result().isEmpty());
}

void TestNoteQueries::lookups()
{
    QCOMPARE(note(2).title, QStringLiteral("edited now"));
    QVERIFY(note(4).opDelete);
    QVERIFY(!m_db->getNoteItem(99).result().has_value());
    QVERIFY(!m_db->getNoteItemWithTags(99).result().has_value());
    const std::optional<NoteItemTag> tag = m_db->getNoteItemTag(QStringLiteral("复盘")).result();
    QVERIFY(tag.has_value());
    QCOMPARE(tag->id, 2);
    QVERIFY(!m_db->getNoteItemTag(QStringLiteral("none")).result().has_value());
}

void TestNoteQueries::saveNote()
{
    // A new note: inserted, then reloaded under the returned id without waiting in between.
    QFuture<qint64> added = m_db->addNote(NoteItemsCompanion::insert(QStringLiteral("new")));
    QCOMPARE(m_db->getNoteItem(5).result()->title, QStringLiteral("new"));
    QCOMPARE(added.result(), 5);

    // Without an id the save inserts.
    m_db->addNoteOnConflictUpdate(NoteItemsCompanion::insert(QStringLiteral("another")));
    QCOMPARE(note(6).title, QStringLiteral("another"));

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    m_db->addNoteOnConflictUpdate(NoteItemsCompanion{.id = 1, .title = QStringLiteral("renamed"),
                                                     .content = QStringLiteral("[{\"insert\":\"b\\n\"}]")});
    const NoteItem n = note(1);
    QCOMPARE(n.title, QStringLiteral("renamed"));
    QCOMPARE(n.content, std::optional<QString>(QStringLiteral("[{\"insert\":\"b\\n\"}]")));
    QVERIFY(n.updateAt.toSecsSinceEpoch() >= before);
    QCOMPARE(n.createdAt.toSecsSinceEpoch(), 10);
    QVERIFY(n.opTop);

    QVERIFY_THROWS_EXCEPTION(InvalidDataError, m_db->addNote(NoteItemsCompanion{}).waitForFinished());
}

void TestNoteQueries::flagWriteKeepsNewerValues()
{
    const NoteItem stale = note(3);
    m_db->addNoteOnConflictUpdate(NoteItemsCompanion{.id = 3, .title = QStringLiteral("saved later")});
    const NoteItem fresh = note(3);

    QVERIFY(m_db->updateNoteWithOp(stale.copyWith({.opCollect = true})).result());
    const NoteItem after = note(3);
    QVERIFY(after.opCollect);
    QCOMPARE(after.title, QStringLiteral("saved later"));
    QCOMPARE(after.updateAt, fresh.updateAt);

    // Soft delete and restore of several notes in one batch.
    m_db->updateBatchNoteWithOp({note(2).copyWith({.opDelete = true}), note(3).copyWith({.opDelete = true})});
    QCOMPARE(idsOf(m_db->getNoteItemsOnHome().result()), (QList<qint64>{1}));
    QCOMPARE(idsOf(m_db->getNoteItemsOnHomeWithDelete().result()), (QList<qint64>{3, 4, 2}));
    m_db->updateBatchNoteWithOp({note(2).copyWith({.opDelete = false}), note(3).copyWith({.opDelete = false})});
    QCOMPARE(idsOf(m_db->getNoteItemsOnHome().result()), (QList<qint64>{1, 3, 2}));
}

void TestNoteQueries::deleteForGood()
{
    exec(QStringLiteral("INSERT INTO note_tags (note_id, tag_id) VALUES (4, 1)"));
    m_db->addNoteAsset(NoteAssetsCompanion::insert(4, QStringLiteral("cash")));
    QCOMPARE(m_db->deleteNote(note(4)).result(), 1);
    QVERIFY(!m_db->getNoteItem(4).result().has_value());
    QCOMPARE(m_db->getNoteAssetsByNoteId(4).result().size(), 1);
    QCOMPARE(m_db->getNoteTagsByNoteItemId(4).result().size(), 1);

    QCOMPARE(m_db->deleteNoteList({note(1), note(3)}).result(), 2);
    QCOMPARE(idsOf(m_db->getNoteItemsOnHome().result()), (QList<qint64>{2}));
}

void TestNoteQueries::tagWrites()
{
    const qint64 id = m_db->addNoteItemTag(NoteItemTagsCompanion::insert(QStringLiteral("宏观"))).result();
    QCOMPARE(id, 4);
    m_db->addNoteItemTagOnConflictUpdate(NoteItemTagsCompanion{.id = 2, .name = QStringLiteral("复盘周记")});
    QCOMPARE(namesOf(m_db->getNoteItemTags().result()), QStringList({"股票", "复盘周记", "政策", "宏观"}));

    QList<NoteItemTag> tags = m_db->getNoteItemTags().result();
    m_db->updateNoteTagsByNoteItemId(2, {tags[3], tags[0]});
    m_db->getNoteItemWithTags(2).waitForFinished();
    QCOMPARE(namesOf(ItemExtras::note(2).tagList), QStringList({"股票", "宏观"}));

    QVERIFY_THROWS_EXCEPTION(SqliteError,
                             m_db->updateNoteTagsByNoteItemId(2, {tags[1], tags[2], tags[1]}).waitForFinished());
    QCOMPARE(m_db->getNoteTagsByNoteItemId(2).result().size(), 2);

    QCOMPARE(m_db->deleteNoteItemTag(tags[3]).result(), 1);
    QCOMPARE(m_db->getNoteItemTags().result().size(), 3);
    m_db->updateNoteTagsByNoteItemId(2, {});
    QVERIFY(m_db->getNoteTagsByNoteItemId(2).result().isEmpty());
}

void TestNoteQueries::assetWrites()
{
    exec(QStringLiteral("INSERT INTO note_assets (id, note_id, name, buy_amount, created_at, update_at) VALUES "
                        "(1, 2, 'fund', '1000', 100, 100)"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(m_db->updateNoteAsset(NoteAssetsCompanion{.id = 1, .noteId = 2, .name = QStringLiteral("fund A"),
                                                      .buyAmount = QStringLiteral("1000"),
                                                      .sellAmount = QStringLiteral("1300")})
                .result());
    const NoteAsset a = m_db->getNoteAssetsByNoteId(2).result().first();
    QVERIFY(a.createdAt.toSecsSinceEpoch() >= before);
    QVERIFY(a.updateAt.toSecsSinceEpoch() >= before);
    QCOMPARE(a.sellAmount, std::optional<QString>(QStringLiteral("1300")));

    QVERIFY_THROWS_EXCEPTION(
        InvalidDataError, m_db->addNoteAsset(NoteAssetsCompanion{.name = QStringLiteral("no note")}).waitForFinished());
    QCOMPARE(m_db->deleteNoteAsset(a).result(), 1);
    QVERIFY(m_db->getNoteAssetsByNoteId(2).result().isEmpty());
}

void TestNoteQueries::messageToday_data()
{
    QTest::addColumn<int>("createdDayOffset"); // days from today
    QTest::addColumn<QTime>("createdTime");
    QTest::addColumn<qint64>("msgType");
    QTest::addColumn<bool>("counts");

    QTest::newRow("today at midnight") << 0 << QTime(0, 0, 0) << qint64(1) << true;
    QTest::newRow("today, last second") << 0 << QTime(23, 59, 59) << qint64(1) << true;
    QTest::newRow("yesterday, last second") << -1 << QTime(23, 59, 59) << qint64(1) << false;
    QTest::newRow("tomorrow at midnight") << 1 << QTime(0, 0, 0) << qint64(1) << false;
    QTest::newRow("today, the other message type") << 0 << QTime(12, 0) << qint64(2) << false;
}

void TestNoteQueries::messageToday()
{
    QFETCH(int, createdDayOffset);
    QFETCH(QTime, createdTime);
    QFETCH(qint64, msgType);
    QFETCH(bool, counts);

    MessageItemsCompanion m = message("sh600001", msgType, 1);
    m.createdAt = QDateTime(QDate::currentDate().addDays(createdDayOffset), createdTime);
    m_db->addMessage(m);
    m_db->addMessage(message("sh600002", 1, 1)); // another stock
    m_db->addMessage(message("sh600001", 1, 2)); // another value kind
    QCOMPARE(m_db->hasMessageToday(1, 1, QStringLiteral("sh600001")).result(), counts);
    // The insert that checks in the same statement sees the same window.
    QCOMPARE(m_db->addMessageIfNoneToday(message("sh600001", 1, 1)).result(), !counts);
}

void TestNoteQueries::messageOncePerDay()
{
    // Two checks in flight for the same stock, kind and type: one row.
    QFuture<bool> first = m_db->addMessageIfNoneToday(message("sh600001", 2, 3));
    QFuture<bool> second = m_db->addMessageIfNoneToday(message("sh600001", 2, 3));
    QVERIFY(first.result());
    QVERIFY(!second.result());
    QVERIFY(m_db->addMessageIfNoneToday(message("sh600001", 1, 3)).result());
    QCOMPARE(m_db->getMessages().result().size(), 2);
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             m_db->addMessageIfNoneToday(MessageItemsCompanion{.stockCode = "x"}).waitForFinished());
}

void TestNoteQueries::messageReadsAndCounts()
{
    QCOMPARE(m_db->getUnreadMessageCount().result(), 0);
    QCOMPARE(m_db->markAllMessagesRead().result(), 0);
    for (int i = 0; i < 3; ++i) {
        MessageItemsCompanion m = message("sh600001", 1, i + 1);
        m.createdAt = QDateTime::fromSecsSinceEpoch(1000 + i);
        m.updateAt = QDateTime::fromSecsSinceEpoch(5);
        m.isRead = i == 0;
        m_db->addMessage(m);
    }
    QCOMPARE(m_db->getUnreadMessageCount().result(), 2);
    QList<MessageItem> all = m_db->getMessages().result();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].condKind, 3); // newest first
    QCOMPARE(all[2].condKind, 1);

    QCOMPARE(m_db->markAllMessagesRead().result(), 2);
    QCOMPARE(m_db->getUnreadMessageCount().result(), 0);
    all = m_db->getMessages().result();
    for (const MessageItem &m : all) {
        QVERIFY(m.isRead);
        QCOMPARE(m.updateAt.toSecsSinceEpoch(), 5);
    }
    QCOMPARE(m_db->deleteMessage(all[1]).result(), 1);
    QCOMPARE(m_db->getMessages().result().size(), 2);
    QCOMPARE(m_db->deleteAllMessages().result(), 2);
    QVERIFY(m_db->getMessages().result().isEmpty());
}

QTEST_GUILESS_MAIN(TestNoteQueries)
#include "tst_note_queries.moc"

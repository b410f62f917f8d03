// The queries of notes, note tags, asset lines and condition messages.

#include "common/database/app_database.h"
#include "common/database/extra_state.h"
#include "common/database/query_support.h"

namespace {

using Col = NoteItemsColumn;

// Turns calls about notes, note tags, asset lines and condition messages into statements that run
// later on the worker. A single read or write goes through run, and a write of several statements
// goes through batch, which makes it one transaction. Arguments are copied into the queued work,
// because the caller's references may be gone by the time it runs. Note reads select the rows
// first and then, when asked, fill the side records with tags and assets within the same task. The
// once-a-day message insert takes its day bounds as an argument, so the batch stock update can
// share it.
const TableInfo &notesTable()
{
    return NoteItem::table();
}

SqlCondition noteWithId(qint64 id)
{
    return SqlCondition::equals(notesTable(), Col::id, id);
}

SqlCondition noteFlagIs(int column, bool value)
{
    return SqlCondition::equals(notesTable(), column, value);
}

// The id comes last to settle ties: of two unpinned notes edited at the same second, ids 4 and 7,
// note 7 is listed first on every read.
const QString kNoteOrder = QStringLiteral("ORDER BY \"op_top\" DESC, \"update_at\" DESC, \"id\" DESC");

// Only these three fields are set, so an update made from the result leaves the text and the edit
// time of the row alone. Adding a field here would let an old copy of a note overwrite newer data.
NoteItemsCompanion flagsOf(const NoteItem &n)
{
    NoteItemsCompanion c;
    c.opTop = n.opTop;
    c.opCollect = n.opCollect;
    c.opDelete = n.opDelete;
    return c;
}

// Has no condition on the delete flag, so a note in the recycle bin is found too. An unknown id
// gives nullopt, not an error.
std::optional<NoteItem> noteById(DatabaseConnection &c, qint64 id)
{
    const QList<NoteItem> rows = c.selectWhere<NoteItem>(noteWithId(id));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QHash<qint64, QList<NoteItemTag>> noteTagGroups(DatabaseConnection &c, const QList<qint64> &ids)
{
    return query::tagsByOwner<NoteItemTag, NoteTag>(c, NoteTagsColumn::noteId, ids);
}

const TableInfo &assetsTable()
{
    return NoteAsset::table();
}

const QString kAssetOrder = QStringLiteral("ORDER BY \"id\" ASC");

const TableInfo &messagesTable()
{
    return MessageItem::table();
}

// Sets each note's tag list (tag order, then id) in its side record.
void attachTags(DatabaseConnection &c, const QList<NoteItem> &notes)
{
    const QList<qint64> ids = query::idsOf(notes);
    ItemExtras::setNoteTagLists(ids, noteTagGroups(c, ids));
}

// Sets each note's asset lines (by id) in its side record.
void attachAssets(DatabaseConnection &c, const QList<NoteItem> &notes)
{
    QHash<qint64, QList<NoteAsset>> groups;
    const QList<qint64> ids = query::idsOf(notes);
    // A list of exactly kChunk ids still takes the other branch, where a single IN list holds them
    // all; one id more switches to the full pass.
    if (ids.size() > query::kChunk) {
        // More notes than one IN list takes: the asset table has no index on its note, so each list would
        // scan it; one pass over the whole table keeps the lines of these notes.
        const QSet<qint64> wanted(ids.cbegin(), ids.cend());
        // The rows belong to a temporary list that lives until the loop ends, so each wanted one
        // can be moved into its group instead of copied.
        for (NoteAsset &a : c.selectWhere<NoteAsset>({}, kAssetOrder)) {
            if (wanted.contains(a.noteId))
                groups[a.noteId].append(std::move(a));
        }
    } else {
        // Taking only the first chunk loses nothing, since the ids fit in one here. The notes must
        // not be empty: both callers deal with an empty list before they get this far.
        for (NoteAsset &a : c.selectWhere<NoteAsset>(
                 SqlCondition::in(assetsTable(), NoteAssetsColumn::noteId, query::chunked(ids).constFirst()),
                 kAssetOrder))
            groups[a.noteId].append(std::move(a));
    }
    // The groups hold an entry only for notes that have asset lines. The ids are passed as well,
    // so that the call also names the notes without any.
    ItemExtras::setNoteAssetLists(ids, groups);
}

// The notes, with their tags and then their asset lines attached when asked.
QList<NoteItem> withExtras(DatabaseConnection &c, QList<NoteItem> notes, bool tagsAndAssets)
{
    // The emptiness test is needed as well as a saving: attachAssets takes the first chunk of the
    // ids and so needs at least one note.
    if (tagsAndAssets && !notes.isEmpty()) {
        attachTags(c, notes);
        attachAssets(c, notes);
    }
    return notes;
}

// The local calendar day of the clock now, as Unix seconds [start, end). A day of a daylight-saving change
// is 23 or 25 hours long.
const QString kSameMessageToday = QStringLiteral(
    "\"stock_code\" = ? AND \"msg_type\" = ? AND \"cond_kind\" = ? AND \"created_at\" >= ? AND \"created_at\" < ?");

} // namespace

QFuture<QList<NoteItem>> AppDatabase::getNoteItemsOnHome(bool withTagsAndAssets)
{
    return run<QList<NoteItem>>([withTagsAndAssets](DatabaseConnection &c) {
        // The notes and their extras are read in one task, so no other statement of this object
        // can run between them and change the links or lines.
        return withExtras(c, c.selectWhere<NoteItem>(noteFlagIs(Col::opDelete, false), kNoteOrder),
                          withTagsAndAssets);
    });
}

QFuture<QList<NoteItem>> AppDatabase::getNoteItemsOnHomeWithCollect(bool withTagsAndAssets)
{
    return run<QList<NoteItem>>([withTagsAndAssets](DatabaseConnection &c) {
        // Both flags are tested, so a collected note that was moved to the recycle bin leaves this
        // list and shows up only in the deleted one.
        return withExtras(c,
                          c.selectWhere<NoteItem>(noteFlagIs(Col::opCollect, true) && noteFlagIs(Col::opDelete, false),
                                                  kNoteOrder),
                          withTagsAndAssets);
    });
}

QFuture<QList<NoteItem>> AppDatabase::getNoteItemsOnHomeWithDelete(bool withTagsAndAssets)
{
    return run<QList<NoteItem>>([withTagsAndAssets](DatabaseConnection &c) {
        return withExtras(c, c.selectWhere<NoteItem>(noteFlagIs(Col::opDelete, true), kNoteOrder), withTagsAndAssets);
    });
}

QFuture<QList<NoteItem>> AppDatabase::getNoteItemsWithTagsByNoteItems(const QList<NoteItem> &notes)
{
    // Answered at once without queuing a task. An empty list therefore neither waits for earlier
    // statements nor reports an error of opening the file.
    if (notes.isEmpty())
        return query::ready(QList<NoteItem>());
    return run<QList<NoteItem>>([notes](DatabaseConnection &c) {
        attachTags(c, notes);
        return notes;
    });
}

QFuture<QList<NoteItem>> AppDatabase::getNoteItemsWithAssetsByNoteItems(const QList<NoteItem> &notes)
{
    if (notes.isEmpty())
        return query::ready(QList<NoteItem>());
    // The lambda holds its own copy of the list and returns it as it was given. The notes are not
    // read again, so only the side records gain anything from this call.
    return run<QList<NoteItem>>([notes](DatabaseConnection &c) {
        attachAssets(c, notes);
        return notes;
    });
}

QFuture<std::optional<NoteItem>> AppDatabase::getNoteItem(qint64 id)
{
    return run<std::optional<NoteItem>>([id](DatabaseConnection &c) { return noteById(c, id); });
}

QFuture<std::optional<NoteItem>> AppDatabase::getNoteItemWithTags(qint64 id)
{
    return run<std::optional<NoteItem>>([id](DatabaseConnection &c) {
        std::optional<NoteItem> note = noteById(c, id);
        // Side records are touched only for a note that exists. A note without tags gets an empty
        // list, because value() returns a default one for a missing key.
        if (note)
            ItemExtras::setNoteTagLists({{id, noteTagGroups(c, {id}).value(id)}});
        return note;
    });
}

QFuture<qint64> AppDatabase::addNote(const NoteItemsCompanion &note)
{
    return run<qint64>([note](DatabaseConnection &c) { return c.insert(note); });
}

QFuture<void> AppDatabase::addNoteOnConflictUpdate(const NoteItemsCompanion &note)
{
    // The time is taken when the call is made, not when the worker reaches it: a call made at 1000
    // that runs at 1005 stores 1000. It replaces any edit time that the caller had set.
    const NoteItemsCompanion row = note.copyWith({.updateAt = query::now()});
    return run<void>([row](DatabaseConnection &c) { c.insertOnConflictUpdate(row); });
}

QFuture<bool> AppDatabase::updateNoteWithOp(const NoteItem &note)
{
    const NoteItemsCompanion flags = flagsOf(note);
    const qint64 id = note.id;
    // False means that no row has this id, for example because the note was deleted for good in
    // the meantime.
    return run<bool>([flags, id](DatabaseConnection &c) { return c.updateWhere(flags, noteWithId(id)) > 0; });
}

QFuture<void> AppDatabase::updateBatchNoteWithOp(const QList<NoteItem> &notes)
{
    // If the update of the third note throws, the first two are undone as well. A note whose row
    // is gone matches nothing and is passed over without an error.
    return batch<void>([notes](DatabaseConnection &c) {
        for (const NoteItem &n : notes)
            c.updateWhere(flagsOf(n), noteWithId(n.id));
    });
}

QFuture<int> AppDatabase::deleteNote(const NoteItem &note)
{
    const qint64 id = note.id;
    return run<int>([id](DatabaseConnection &c) { return c.deleteWhere(notesTable(), noteWithId(id)); });
}

QFuture<int> AppDatabase::deleteNoteList(const QList<NoteItem> &notes)
{
    const QList<qint64> ids = query::idsOf(notes);
    // The ids are split so that no IN list grows past the chunk size, and the transaction makes
    // the chunks succeed or fail together. An id given twice is counted once, as its row can be
    // deleted only once.
    return batch<int>([ids](DatabaseConnection &c) {
        int count = 0;
        for (const SqlValues &chunk : query::chunked(ids))
            count += c.deleteWhere(notesTable(), SqlCondition::in(notesTable(), Col::id, chunk));
        return count;
    });
}

QFuture<QList<NoteItemTag>> AppDatabase::getNoteItemTags()
{
    return run<QList<NoteItemTag>>([](DatabaseConnection &c) {
        return c.selectWhere<NoteItemTag>({}, QStringLiteral("ORDER BY \"sort_order\" ASC, \"id\" ASC"));
    });
}

QFuture<std::optional<NoteItemTag>> AppDatabase::getNoteItemTag(const QString &name)
{
    return run<std::optional<NoteItemTag>>([name](DatabaseConnection &c) -> std::optional<NoteItemTag> {
        // Should several tags share the name, the one with the lowest id is taken, so repeated
        // lookups agree.
        const QList<NoteItemTag> rows =
            c.selectWhere<NoteItemTag>(SqlCondition::equals(NoteItemTag::table(), NoteItemTagsColumn::name, name),
                                       QStringLiteral("ORDER BY \"id\" LIMIT 1"));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    });
}

QFuture<qint64> AppDatabase::addNoteItemTag(const NoteItemTagsCompanion &tag)
{
    return run<qint64>([tag](DatabaseConnection &c) { return c.insert(tag); });
}

QFuture<void> AppDatabase::addNoteItemTagOnConflictUpdate(const NoteItemTagsCompanion &tag)
{
    return run<void>([tag](DatabaseConnection &c) { c.insertOnConflictUpdate(tag); });
}

QFuture<int> AppDatabase::deleteNoteItemTag(const NoteItemTag &tag)
{
    const qint64 id = tag.id;
    return run<int>([id](DatabaseConnection &c) {
        const TableInfo &t = NoteItemTag::table();
        return c.deleteWhere(t, SqlCondition::equals(t, NoteItemTagsColumn::id, id));
    });
}

QFuture<QList<NoteTag>> AppDatabase::getNoteTagsByNoteItemId(qint64 noteId)
{
    return run<QList<NoteTag>>([noteId](DatabaseConnection &c) {
        // No order is asked for, so callers must not read a meaning into the sequence of the
        // links.
        return c.selectWhere<NoteTag>(SqlCondition::equals(NoteTag::table(), NoteTagsColumn::noteId, noteId));
    });
}

QFuture<void> AppDatabase::updateNoteTagsByNoteItemId(qint64 noteId, const QList<NoteItemTag> &tags)
{
    const QList<qint64> tagIds = query::idsOf(tags);
    return batch<void>([noteId, tagIds](DatabaseConnection &c) {
        const TableInfo &t = NoteTag::table();
        // The old links go first, then one is inserted per tag: with links to 1 and 2 and the new
        // list 2, 3, both old rows are deleted and 2 and 3 written. An empty list leaves the note
        // without tags. Outside a transaction, a failed insert would lose the old links.
        c.deleteWhere(t, SqlCondition::equals(t, NoteTagsColumn::noteId, noteId));
        for (qint64 tagId : tagIds)
            c.insert(NoteTagsCompanion::insert(noteId, tagId));
    });
}

QFuture<QList<NoteAsset>> AppDatabase::getNoteAssetsByNoteId(qint64 noteId)
{
    return run<QList<NoteAsset>>([noteId](DatabaseConnection &c) {
        return c.selectWhere<NoteAsset>(SqlCondition::equals(assetsTable(), NoteAssetsColumn::noteId, noteId),
                                        kAssetOrder);
    });
}

QFuture<qint64> AppDatabase::addNoteAsset(const NoteAssetsCompanion &asset)
{
    return run<qint64>([asset](DatabaseConnection &c) { return c.insert(asset); });
}

QFuture<bool> AppDatabase::updateNoteAsset(const NoteAssetsCompanion &asset)
{
    return run<bool>([asset](DatabaseConnection &c) { return c.replace(asset); });
}

QFuture<int> AppDatabase::deleteNoteAsset(const NoteAsset &asset)
{
    // Only the id is used, so an outdated copy of the line still deletes the right row.
    const qint64 id = asset.id;
    return run<int>([id](DatabaseConnection &c) {
        return c.deleteWhere(assetsTable(), SqlCondition::equals(assetsTable(), NoteAssetsColumn::id, id));
    });
}

QFuture<QList<MessageItem>> AppDatabase::getMessages()
{
    return run<QList<MessageItem>>([](DatabaseConnection &c) {
        return c.selectWhere<MessageItem>({}, QStringLiteral("ORDER BY \"created_at\" DESC, \"id\" DESC"));
    });
}

QFuture<int> AppDatabase::getUnreadMessageCount()
{
    return run<int>([](DatabaseConnection &c) {
        // COUNT returns a row even for an empty table, so the result is then 0.
        return int(c.scalar(QStringLiteral("SELECT COUNT(\"id\") FROM \"message_items\" WHERE \"is_read\" = 0"))
                       .toInteger());
    });
}

QFuture<bool> AppDatabase::hasMessageToday(qint64 condKind, qint64 msgType, const QString &stockCode)
{
    // The day is fixed at the call. A check issued just before midnight still asks about that day,
    // even if the worker reaches it after midnight.
    const auto [start, end] = query::today();
    // The order must match the placeholders of kSameMessageToday, which differs from the parameter
    // order: condKind is the first parameter but the third value.
    const SqlValues args = {stockCode, msgType, condKind, start, end};
    return run<bool>([args](DatabaseConnection &c) {
        return c.scalar(QStringLiteral("SELECT COUNT(\"id\") FROM \"message_items\" WHERE ") + kSameMessageToday, args)
                   .toInteger()
               > 0;
    });
}

QFuture<qint64> AppDatabase::addMessage(const MessageItemsCompanion &message)
{
    return run<qint64>([message](DatabaseConnection &c) { return c.insert(message); });
}

// Both bounds come from one reading of the date, so midnight passing between them cannot split the
// day. The end is the start of the next day rather than the start plus 86400 seconds: on a 23-hour
// day the two lie 82800 seconds apart.
std::pair<qint64, qint64> query::today()
{
    const QDate day = QDate::currentDate();
    return {day.startOfDay().toSecsSinceEpoch(), day.addDays(1).startOfDay().toSecsSinceEpoch()};
}

// Opens no transaction of its own, so it works both as a single statement and inside the batch of
// updateStocksByCode. The message's own creation time has to lie within the given day for it to
// hold back a later one.
bool query::insertMessageIfNone(DatabaseConnection &c, const MessageItemsCompanion &message,
                                std::pair<qint64, qint64> day)
{
    const TableInfo &t = messagesTable();
    const ColumnValues values = message.toColumns();
    // The statement below is built by hand and run with execute, so the column checks are made
    // here. A refused message throws before any SQL runs, which is what lets a batch skip it and
    // carry on.
    const QList<RefusedField> refused = validateColumns(t, values, WriteMode::Insert);
    if (!refused.isEmpty())
        throw InvalidDataError(message.toString(), refused);
    QStringList names;
    QStringList marks;
    SqlValues args;
    // Names, marks and values grow together, so the nth question mark stands for the nth column.
    // With four columns set, four values come first and the five of the day test follow, nine in
    // all.
    for (const ColumnValues::Entry &e : values.entries()) {
        names << quoted(t.columns[e.column].name);
        marks << QStringLiteral("?");
        args << e.value;
    }
    // These must come after the column values, because the NOT EXISTS part stands last in the
    // statement, and in the order of the placeholders in kSameMessageToday.
    args << message.stockCode.value() << message.msgType.value() << message.condKind.value() << day.first
         << day.second;
    // The three texts are filled in by one arg call, which does not search inserted text for
    // further place markers.
    const QString sql = QStringLiteral("INSERT INTO \"message_items\" (%1) SELECT %2 WHERE NOT EXISTS (SELECT 1 "
                                       "FROM \"message_items\" WHERE %3)")
                            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                 kSameMessageToday);
    return c.execute(sql, args) > 0;
}

QFuture<bool> AppDatabase::addMessageIfNoneToday(const MessageItemsCompanion &message)
{
    const std::pair<qint64, qint64> day = query::today();
    return run<bool>([message, day](DatabaseConnection &c) { return query::insertMessageIfNone(c, message, day); });
}

QFuture<int> AppDatabase::markAllMessagesRead()
{
    return run<int>([](DatabaseConnection &c) {
        // Only unread rows are matched, so the result is the number of messages that were unread,
        // not the size of the table.
        return c.updateWhere(MessageItemsCompanion{.isRead = true},
                             SqlCondition::equals(messagesTable(), MessageItemsColumn::isRead, false));
    });
}

QFuture<int> AppDatabase::deleteMessage(const MessageItem &message)
{
    const qint64 id = message.id;
    return run<int>([id](DatabaseConnection &c) {
        return c.deleteWhere(messagesTable(), SqlCondition::equals(messagesTable(), MessageItemsColumn::id, id));
    });
}

QFuture<int> AppDatabase::deleteAllMessages()
{
    return run<int>([](DatabaseConnection &c) { return c.deleteWhere(messagesTable(), {}); });
}

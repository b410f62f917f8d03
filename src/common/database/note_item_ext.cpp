/*
 * Reaches a note's tags and asset lines through its id alone, so two copies of a row see the same
 * record. Getters copy the whole record and return one list of it.
 */
#include "common/database/note_item_ext.h"

#include "common/database/stock_item_ext.h"

NoteItemExtraState NoteItemExt::extra(const NoteItem &item)
{
    return ItemExtras::note(item.id);
}

QList<NoteItemTag> NoteItemExt::tagList(const NoteItem &item)
{
    return extra(item).tagList;
}

QList<QList<NoteItemTag>> NoteItemExt::tagLists(const QList<NoteItem> &items)
{
    // Ids keep the order of items, so list i of the result belongs to items[i].
    QList<qint64> ids;
    ids.reserve(items.size());
    for (const NoteItem &n : items)
        ids.append(n.id);
    return ItemExtras::noteTagLists(ids);
}

void NoteItemExt::setTagList(const NoteItem &item, const QList<NoteItemTag> &tags)
{
    // Capturing by reference works because update() runs the function before it returns.
    ItemExtras::updateNote(item.id, [&tags](NoteItemExtraState &state) { state.tagList = tags; });
}

QList<NoteAsset> NoteItemExt::assetList(const NoteItem &item)
{
    return extra(item).assetList;
}

void NoteItemExt::setAssetList(const NoteItem &item, const QList<NoteAsset> &assets)
{
    ItemExtras::updateNote(item.id, [&assets](NoteItemExtraState &state) { state.assetList = assets; });
}

QString NoteItemExt::homeCellShowTagNames(const NoteItem &item)
{
    QStringList names;
    for (const NoteItemTag &tag : tagList(item))
        names << tag.name;
    return joinTagNames(names);
}

#pragma once

#include "common/database/extra_state.h"
#include "common/database/tables.h"

#include <QList>
#include <QString>

// The side record of a note row: its tags and asset lines.
struct NoteItemExt
{
    // A copy of the note's side record (made on first access).
    static NoteItemExtraState extra(const NoteItem &item);
    static QList<NoteItemTag> tagList(const NoteItem &item);
    static void setTagList(const NoteItem &item, const QList<NoteItemTag> &tags);
    // The tag lists of many notes, in their order, read at once.
    static QList<QList<NoteItemTag>> tagLists(const QList<NoteItem> &items);
    static QList<NoteAsset> assetList(const NoteItem &item);
    static void setAssetList(const NoteItem &item, const QList<NoteAsset> &assets);
    // The tag names in list order joined by " · ".
    static QString homeCellShowTagNames(const NoteItem &item);
};

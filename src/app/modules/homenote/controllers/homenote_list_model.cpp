/*
 * Turns the loaded notes into the texts, colours, flags and swipe actions that a note cell shows.
 * data() works each value out from the row, the tags and asset lines NoteItemExt finds for it, and
 * the context shared by all cells, so a change of tags has to be announced separately. A new list
 * is compared with the old one by id, which decides between refreshing values, playing insert and
 * remove steps, or a full reset.
 */
#include "app/modules/homenote/controllers/homenote_list_model.h"

#include "app/modules/commonwidget/row_id_diff.h"
#include "app/modules/commonwidget/slide_action_spec.h"
#include "common/database/note_asset_ext.h"
#include "common/database/note_item_ext.h"
#include "common/extension/date_time_extension.h"
#include "common/richtext/rich_text_document.h"

#include <QStringList>

#include <algorithm>

HomenoteListModel::HomenoteListModel(QObject *parent)
    : IdListModel(SelectedRole, parent)
{
}

int HomenoteListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> HomenoteListModel::roleNames() const
{
    // Delegates bind to these names, and PaneFractionRole goes by "paneShare" there, so a rename
    // has to be made on both sides.
    return {
        {IdRole, "noteId"},
        {TitleRole, "title"},
        {PreviewRole, "preview"},
        {DateTextRole, "dateText"},
        {PinnedRole, "pinned"},
        {CollectedRole, "collected"},
        {HasAssetRole, "hasAsset"},
        {AssetNameRole, "assetName"},
        {AssetBuyTextRole, "assetBuyText"},
        {AssetSellTextRole, "assetSellText"},
        {AssetRateTextRole, "assetRateText"},
        {AssetRateColorRole, "assetRateColor"},
        {TagNamesRole, "tagNames"},
        {HasTagsRole, "hasTags"},
        {SelectedRole, "selected"},
        {CheckVisibleRole, "checkVisible"},
        {SwipeActionsRole, "swipeActions"},
        {PaneFractionRole, "paneShare"},
    };
}

QVariant HomenoteListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index that is invalid, out of range, of another model or with a parent, so the
    // at() below gets a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NoteItem &n = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return n.title;
    case IdRole:
        return n.id;
    case PreviewRole:
        return previewText(n);
    case DateTextRole:
        return DateTimeExtension::toDateString(n.createdAt);
    case PinnedRole:
        return n.opTop;
    case CollectedRole:
        return n.opCollect;
    case HasAssetRole:
        return firstAsset(n).has_value();
    case AssetNameRole: {
        const auto a = firstAsset(n);
        return a ? a->name : QString();
    }
    case AssetBuyTextRole: {
        const auto a = firstAsset(n);
        return amountText(a ? a->buyAmount : std::nullopt);
    }
    case AssetSellTextRole: {
        const auto a = firstAsset(n);
        return amountText(a ? a->sellAmount : std::nullopt);
    }
    case AssetRateTextRole: {
        const auto a = firstAsset(n);
        const auto text = a ? NoteAssetExt::profitRateText(*a) : std::nullopt;
        return text.value_or(QStringLiteral("-"));
    }
    case AssetRateColorRole: {
        const auto a = firstAsset(n);
        const auto rate = a ? NoteAssetExt::profitRate(*a) : std::nullopt;
        // The rate is empty both for a note without an asset line and for an asset whose rate
        // cannot be worked out.
        if (!rate)
            return m_context.onSurface;
        return *rate > 0 ? red : green;
    }
    case TagNamesRole: {
        QStringList names;
        for (const NoteItemTag &tag : NoteItemExt::tagList(n))
            names << tag.name;
        return names;
    }
    case HasTagsRole:
        return !NoteItemExt::tagList(n).isEmpty();
    case SelectedRole:
        return isSelected(n.id);
    case CheckVisibleRole:
        return m_context.isOperate;
    case SwipeActionsRole:
        // No swipe actions while multi-select is on.
        return m_context.isOperate ? QVariantList() : swipeActions(n, m_context.mode);
    case PaneFractionRole:
        return paneFraction(m_context.mode);
    default:
        return {};
    }
}

QString HomenoteListModel::previewText(const NoteItem &note)
{
    // Absent and blank bodies end here, before any JSON is parsed.
    if (!note.content || note.content->trimmed().isEmpty())
        return {};
    const std::optional<QString> plain = RichText::plainTextOfJson(*note.content);
    if (!plain)
        return {};
    // Only the beginning is shown: a long body is not walked to its end.
    QString text;
    text.reserve(previewLength);
    // Holds white space back until the next visible character, so a run shrinks to one blank and
    // none is left at either end: "  a \n b " becomes "a b".
    bool space = false;
    for (const QChar c : *plain) {
        // Skipped without touching the flag: the text on both sides of an embed joins up unless
        // there was white space as well.
        if (c == RichText::embedChar)
            continue;
        if (c.isSpace()) {
            space = !text.isEmpty();
            continue;
        }
        if (space)
            text.append(u' ');
        space = false;
        text.append(c);
        // Tested with >= because a held-back blank and its character are added in one pass, which
        // can step from 119 to 121.
        if (text.size() >= previewLength)
            break;
    }
    return text;
}

std::optional<NoteAsset> HomenoteListModel::firstAsset(const NoteItem &note)
{
    const QList<NoteAsset> assets = NoteItemExt::assetList(note);
    if (assets.isEmpty())
        return std::nullopt;
    // Points into the local list, so the asset has to be copied out before the method ends, as the
    // return does.
    const NoteAsset *first = &assets.first();
    for (const NoteAsset &a : assets) {
        if (a.id < first->id)
            first = &a;
    }
    return *first;
}

QString HomenoteListModel::amountText(const std::optional<QString> &amount)
{
    return amount && !amount->isEmpty() ? *amount : QStringLiteral("-");
}

QVariantList HomenoteListModel::swipeActions(const NoteItem &note, int mode)
{
    if (mode == 2)
        return {SlideActionSpec::restore(), SlideActionSpec::remove()};
    return {SlideActionSpec::top(note.opTop), SlideActionSpec::tags(!NoteItemExt::tagList(note).isEmpty()),
            SlideActionSpec::collect(note.opCollect), SlideActionSpec::remove()};
}

// The same ids in the same order only get new values. Otherwise the diff decides between steps
// that keep the cells of remaining rows and a reset.
void HomenoteListModel::setRows(const QList<NoteItem> &rows)
{
    const int before = int(m_rows.size());
    QList<qint64> oldIds;
    oldIds.reserve(m_rows.size());
    for (const NoteItem &n : std::as_const(m_rows))
        oldIds << n.id;
    QList<qint64> newIds;
    newIds.reserve(rows.size());
    for (const NoteItem &n : rows)
        newIds << n.id;

    // The same rows again (a reload that changed nothing of the list): new values, the same cells and index.
    if (oldIds == newIds && m_index.size() == m_rows.size()) {
        m_rows = rows;
        allRowsChanged();
        return;
    }
    const RowIdDiff diff = RowIdDiff::between(oldIds, newIds);
    if (!diff.incremental) {
        beginResetModel();
        m_rows = rows;
        reindex();
        endResetModel();
    } else {
        for (const RowIdDiff::Step &step : diff.steps) {
            if (step.insert) {
                beginInsertRows({}, step.first, step.last);
                // The rows after the range move once for the whole range.
                m_rows.insert(step.first, step.last - step.first + 1, NoteItem());
                // An insert range is used both as the place in m_rows and as the source in rows,
                // so it must count in final positions. Steps are inclusive: first 2 and last 4
                // make room for three rows and copy rows 2 to 4.
                std::copy(rows.cbegin() + step.first, rows.cbegin() + step.last + 1, m_rows.begin() + step.first);
                endInsertRows();
            } else {
                beginRemoveRows({}, step.first, step.last);
                m_rows.remove(step.first, step.last - step.first + 1);
                endRemoveRows();
            }
        }
        // The rows that stayed take their new values.
        m_rows = rows;
        reindex();
        allRowsChanged();
    }
    // Swapping one row for another leaves the size as it was and sends no count signal.
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

void HomenoteListModel::setContext(const HomenoteCellContext &context)
{
    // Without this check an unchanged context would make the view read all rows again.
    if (m_context == context)
        return;
    m_context = context;
    allRowsChanged();
}

// Announces just the three roles that depend on the tags; the row itself holds its values. An id
// that is not shown is ignored.
void HomenoteListModel::tagsChanged(qint64 id)
{
    const int row = indexOfId(id);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {TagNamesRole, HasTagsRole, SwipeActionsRole});
}

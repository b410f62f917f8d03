/*
 * Serves the stock list's rows to the view and works out a cell's texts, colours and actions when
 * data() is asked, from the row and the shared cell context. m_rows holds pointers into m_source,
 * so setRows() replaces both together and keeps the old list alive until no pointer to it is left.
 * It turns the difference between old and new ids into removals and insertions where it can, and
 * resets the model where it cannot. Changes of context or tags move no rows; they only announce
 * new data.
 */
#include "app/modules/homestock/controllers/homestock_list_model.h"

#include "app/modules/commonwidget/slide_action_spec.h"

#include "common/database/stock_item_ext.h"
#include "common/langs/langs.h"
#include "common/numbers.h"

#include <QVariantMap>

#include <numeric>

namespace {

QVariantMap entry(const QString &text, const QColor &color)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("color"), color}};
}

// The theme decides the base colour: in the dark one it is white and onSurface is not read.
QColor lightFigureColor(const HomestockCellContext &c)
{
    QColor color = c.dark ? QColor(Qt::white) : c.onSurface;
    color.setAlphaF(0.6f);
    return color;
}

} // namespace

HomestockListModel::HomestockListModel(QObject *parent)
    : IdListModel(SelectedRole, parent)
{
}

int HomestockListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> HomestockListModel::roleNames() const
{
    // The base class's names are not merged in, so Qt::DisplayRole has no name here although
    // data() answers it.
    return {
        {IdRole, "stockId"},
        {DisplayNameRole, "displayName"},
        {PriceTextRole, "priceText"},
        {CodeLineRole, "codeLine"},
        {PinnedRole, "pinned"},
        {CollectedRole, "collected"},
        {HeldRole, "held"},
        {HoldStatusTextRole, "holdStatusText"},
        {MetricsRole, "metrics"},
        {TagNamesRole, "tagNames"},
        {ConditionLinesRole, "conditionLines"},
        {DateTextRole, "dateText"},
        {SelectedRole, "selected"},
        {CheckVisibleRole, "checkVisible"},
        {SwipeActionsRole, "swipeActions"},
        {PaneFractionRole, "paneShare"},
    };
}

QVariant HomestockListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index and one past the last row, so that m_rows.at() below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    using T = StockListRow;
    const StockListRow &s = *m_rows.at(index.row());
    const bool aliasShown = !s.view(T::Alias).isEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole:
        return s.view(aliasShown ? T::Alias : T::Name).toString();
    case IdRole:
        return s.id;
    case PriceTextRole:
        return s.view(T::CurrentPrice).toString();
    case CodeLineRole: {
        QString line = s.code();
        if (aliasShown) {
            line += QLatin1Char(' ');
            line += s.view(T::Name);
        }
        return line;
    }
    case PinnedRole:
        return s.opTop;
    case CollectedRole:
        return s.opCollect;
    case HeldRole:
        return s.opBuy;
    case HoldStatusTextRole:
        return holdStatusText(s);
    case MetricsRole:
        return metrics(s, m_context);
    case TagNamesRole: {
        QStringList names;
        for (const StockItemTag &tag : StockItemExt::tagList(s))
            names << tag.name;
        return names;
    }
    case ConditionLinesRole:
        return conditionLines(StockItemExt::showCellConditionInfo(s));
    case DateTextRole:
        // With the default conditionIndex of -1 both flags are false.
        return StockItemExt::homeCellShowTime(s, m_context.conditionIndex == 0, m_context.conditionIndex == 1);
    case SelectedRole:
        return isSelected(s.id);
    case CheckVisibleRole:
        return m_context.isOperate;
    case SwipeActionsRole:
        return swipeActions(s, m_context.mode);
    case PaneFractionRole:
        // Follows the number of entries swipeActions() returns: two in mode 3 make 0.175 for each,
        // five in the other modes 0.16, so an action gets about the same share in both.
        return m_context.mode == 3 ? 0.35 : 0.8;
    default:
        return {};
    }
}

QString HomestockListModel::holdStatusText(const StockListRow &stock)
{
    // A stock that is not held shows no label, whatever status is still stored in its row.
    if (!stock.opBuy)
        return {};
    switch (stock.rHoldStatus) {
    case 1:
        return Langs::text(u"suocang");
    case 2:
        return Langs::text(u"tingmai");
    case 3:
        return Langs::text(u"tingmaichu");
    default:
        return {};
    }
}

QColor HomestockListModel::signColor(std::optional<double> value)
{
    // A missing value and zero share grey; 0.5 gives red and -0.5 gives green.
    if (!value || *value == 0)
        return grey;
    return *value > 0 ? red : green;
}

QVariantList HomestockListModel::metrics(const StockListRow &stock, const HomestockCellContext &context)
{
    QVariantList out;
    const auto add = [&out](const std::optional<double> &value, const std::optional<QString> &text,
                            const QColor &color) {
        // An entry needs both its value and its text, so the result can be shorter than the case
        // suggests, down to empty. This also means that the grey signColor() gives a missing value
        // is never shown.
        if (value && text)
            out.append(entry(*text, color));
    };
    switch (context.sortField) {
    case 2: {
        const auto rate = StockItemExt::holdingYieldRate(stock);
        add(rate, StockItemExt::holdingYieldRateText(stock), signColor(rate));
        add(StockItemExt::holdingAmount(stock), StockItemExt::holdingAmountText(stock), lightFigureColor(context));
        break;
    }
    case 3: {
        const auto rate = StockItemExt::holdingYieldRate(stock);
        add(rate, StockItemExt::holdingYieldRateText(stock), signColor(rate));
        add(StockItemExt::holdingProfit(stock), StockItemExt::holdingProfitText(stock), lightFigureColor(context));
        break;
    }
    case 4: {
        const auto profit = StockItemExt::holdingProfit(stock);
        add(profit, StockItemExt::holdingProfitText(stock), signColor(profit));
        break;
    }
    default:
        break;
    }
    return out;
}

QVariantList HomestockListModel::conditionLines(const QString &info)
{
    QVariantList lines;
    const QStringList parts = info.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : parts) {
        // SkipEmptyParts drops only parts of length zero; a line of blanks has to be skipped here.
        // Lines that pass keep their outer blanks.
        if (line.trimmed().isEmpty())
            continue;
        QVariantList segments;
        QString plain;
        // Closes the plain text gathered so far. It must run before a letter's segment is appended
        // and once more after the loop, or text would land behind its letter or be lost. "aB5"
        // gives three segments: "a" plain, "B" bold and "5" plain.
        const auto flush = [&] {
            if (!plain.isEmpty()) {
                segments.append(QVariantMap{{QStringLiteral("text"), plain},
                                            {QStringLiteral("color"), QColor()},
                                            {QStringLiteral("bold"), false}});
                plain.clear();
            }
        };
        for (const QChar c : line) {
            if (c == u'B' || c == u'S') {
                flush();
                segments.append(QVariantMap{{QStringLiteral("text"), QString(c)},
                                            {QStringLiteral("color"), c == u'B' ? buyLetter : sellLetter},
                                            {QStringLiteral("bold"), true}});
            } else {
                plain.append(c);
            }
        }
        flush();
        // The wrap in QVariant keeps the line as one element. Appending the bare list would pick
        // the overload that joins lists and run the segments of all lines together.
        lines.append(QVariant(segments));
    }
    return lines;
}

QVariantList HomestockListModel::swipeActions(const StockListRow &s, int mode)
{
    if (mode == 3)
        return {SlideActionSpec::restore(), SlideActionSpec::remove()};
    const bool hasTags = !StockItemExt::tagList(s).isEmpty();
    return {
        SlideActionSpec::make(QStringLiteral("buy"), s.opBuy ? QStringLiteral("\uea6c") : QStringLiteral("\uea70"),
                              QColor(QStringLiteral("#FF5252")), Langs::text(u"chiyou")),
        SlideActionSpec::top(s.opTop),
        SlideActionSpec::tags(hasTags),
        SlideActionSpec::collect(s.opCollect),
        SlideActionSpec::remove(),
    };
}

QList<StockListRow> HomestockListModel::rows() const
{
    QList<StockListRow> out;
    out.reserve(m_rows.size());
    for (const StockListRow *s : m_rows)
        out.append(*s);
    return out;
}

void HomestockListModel::setRows(const QList<StockListRow> &rows)
{
    // The identity order: three rows give 0, 1, 2.
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    setRows(rows, order);
}

void HomestockListModel::setRows(const QList<StockListRow> &source, const QList<qsizetype> &order)
{
    // The rows shown until they are replaced point into the previous list: it stays until the end.
    const QList<StockListRow> previous = m_source;
    m_source = source;
    QList<const StockListRow *> rows;
    rows.reserve(order.size());
    // Each index must lie within source. The read goes through as_const so that m_source does not
    // detach from the caller's list. As m_source shares that data, a later write by the caller
    // detaches the caller's copy and leaves these pointers valid.
    for (qsizetype i : order)
        rows.append(&std::as_const(m_source).at(i));

    const int before = int(m_rows.size());
    QHash<qint64, int> next;
    next.reserve(rows.size());
    // Maps an id to its new position. A repeated id overwrites its earlier entry, so ids 5, 7, 5
    // leave two entries for three rows; such a list cannot be matched by id and goes to the reset
    // below.
    for (int i = 0; i < rows.size(); ++i)
        next.insert(rows.at(i)->id, i);
    const bool uniqueIds = next.size() == rows.size();

    bool sameOrder = uniqueIds && rows.size() == m_rows.size();
    for (int i = 0; sameOrder && i < rows.size(); ++i)
        sameOrder = rows.at(i)->id == m_rows.at(i)->id;

    if (!sameOrder && uniqueIds) {
        // Remove the rows that go, in ranges from the back.
        for (int i = int(m_rows.size()) - 1; i >= 0;) {
            if (next.contains(m_rows.at(i)->id)) {
                --i;
                continue;
            }
            // Widens the range towards the front while the neighbours go too. With 1, 2, 3, 4
            // shown and 1, 4 wanted, rows 1 to 2 leave in one step. Working from the back keeps
            // the positions still to be visited unchanged.
            int first = i;
            while (first > 0 && !next.contains(m_rows.at(first - 1)->id))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }
        // The rows that stay must keep their order; then the new ones are inserted where they belong.
        bool ordered = true;
        int last = -1;
        for (const StockListRow *s : std::as_const(m_rows)) {
            // The ids left in m_rows all occur in next, so value() does not fall back to its
            // default of 0. New positions 0, 2, 1 fail at the third row, and the reset takes over.
            const int at = next.value(s->id);
            if (at < last) {
                ordered = false;
                break;
            }
            last = at;
        }
        if (ordered) {
            // Taken before the first insertion, so it holds only the ids of rows that were already
            // shown.
            QSet<qint64> kept;
            kept.reserve(m_rows.size());
            for (const StockListRow *s : std::as_const(m_rows))
                kept.insert(s->id);
            for (int i = 0; i < rows.size();) {
                if (kept.contains(rows.at(i)->id)) {
                    ++i;
                    continue;
                }
                // Gathers neighbouring new rows into one insertion. With 1, 4 kept and 1, 2, 3, 4
                // wanted, rows 1 to 2 are inserted together and the loop goes on at 3. Going from
                // front to back, the rows before i are already in place, so i is the right
                // position in both lists.
                int end = i;
                while (end + 1 < rows.size() && !kept.contains(rows.at(end + 1)->id))
                    ++end;
                beginInsertRows({}, i, end);
                for (int k = i; k <= end; ++k)
                    m_rows.insert(k, rows.at(k));
                endInsertRows();
                i = end + 1;
            }
            sameOrder = true;
        }
    }

    if (sameOrder) {
        // Rows that stayed still point into the previous list, so the pointers are swapped here
        // even when no row moved. Their contents may differ under the same id, hence the change
        // signal for all rows.
        m_rows = rows;
        reindex();
        allRowsChanged();
    } else {
        // Reached with repeated ids or when the staying rows changed their order. In the second
        // case the removals above have already been signalled.
        beginResetModel();
        m_rows = rows;
        reindex();
        endResetModel();
    }
    // Compares with the size at entry, so replacing one row by another gives no signal.
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

void HomestockListModel::setContext(const HomestockCellContext &context)
{
    // The comparison covers all fields of the context; setting an equal one again does not refresh
    // the cells.
    if (m_context == context)
        return;
    m_context = context;
    allRowsChanged();
}

void HomestockListModel::tagsChanged(qint64 id)
{
    const int row = indexOfId(id);
    // These are the two roles data() builds from the tag list; an id that is not in the list is
    // ignored.
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {TagNamesRole, SwipeActionsRole});
}

/*
 * Backs the stock editor's two QML lists and supplies the text rules for what it shows. Both
 * models are flat lists that swap their whole content inside a model reset and announce a count
 * change only when the size differs. The link picker keeps its row order apart from its set of
 * chosen ids, so moving a row never alters a choice, and reading the choice back walks the order
 * and filters it by the set. The rules are free functions without state: the yield and distance
 * functions return plain ratios, which the label functions turn into percent texts.
 */
#include "app/modules/stockedit/controllers/stockedit_models.h"

#include "common/numbers.h"
#include "common/web/stock_ext_links.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

// ---- StockSuggestionModel ------------------------------------------------------------------------------

StockSuggestionModel::StockSuggestionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int StockSuggestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant StockSuggestionModel::data(const QModelIndex &index, int role) const
{
    // Rejects stale or foreign indexes, so at() below never gets a row out of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = m_entries.at(index.row());
    switch (role) {
    case CodeRole:
        return e.first;
    case NameRole:
    case Qt::DisplayRole:
        return e.second;
    case IsLastRole:
        return index.row() == m_entries.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> StockSuggestionModel::roleNames() const
{
    return {{CodeRole, "code"}, {NameRole, "name"}, {IsLastRole, "isLast"}};
}

void StockSuggestionModel::setEntries(const QList<Entry> &entries)
{
    // An equal list causes no reset, so attached views keep their delegates and position.
    if (entries == m_entries)
        return;
    // Must be compared before the assignment below, after which both sizes are the same.
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

// ---- ExtLinkPickerModel --------------------------------------------------------------------------------

ExtLinkPickerModel::ExtLinkPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ExtLinkPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant ExtLinkPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &id = m_order.at(index.row());
    // Looked up on each read, not stored with the row. An id without a link keeps its row, with an
    // empty label, icon 0 and KnownRole false.
    const std::optional<StockExtLink> link = StockExtLinks::byId(id);
    switch (role) {
    case LinkIdRole:
        return id;
    case LabelRole:
    case Qt::DisplayRole:
        return link ? link->label : QString();
    case IconRole:
        return link ? link->icon : 0;
    case CheckedRole:
        return m_chosen.contains(id);
    case KnownRole:
        return link.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> ExtLinkPickerModel::roleNames() const
{
    return {{LinkIdRole, "linkId"}, {LabelRole, "label"}, {IconRole, "icon"}, {CheckedRole, "checked"},
            {KnownRole, "known"}};
}

void ExtLinkPickerModel::reset(const QStringList &order, const QStringList &chosen)
{
    const bool countChanges = order.size() != m_order.size();
    beginResetModel();
    m_order = order;
    // The set drops duplicates. A chosen id that is missing from the order stays in the set but
    // has no row, and chosenInOrder() leaves it out.
    m_chosen = QSet<QString>(chosen.cbegin(), chosen.cend());
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void ExtLinkPickerModel::clear()
{
    reset({}, {});
}

QStringList ExtLinkPickerModel::chosenInOrder() const
{
    QStringList out;
    for (const QString &id : m_order) {
        if (m_chosen.contains(id))
            out << id;
    }
    return out;
}

void ExtLinkPickerModel::toggle(int row)
{
    if (row < 0 || row >= m_order.size())
        return;
    const QString &id = m_order.at(row);
    // remove() returns false when the id was not in the set, which means the row was unchecked and
    // now has to be checked.
    if (!m_chosen.remove(id))
        m_chosen.insert(id);
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, {CheckedRole});
}

void ExtLinkPickerModel::reorder(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= m_order.size())
        return;
    // With rows A B C D, reorder(0, 3) drops A in the gap before D: newIndex becomes 2,
    // destination is 3, and the result is B C A D.
    if (newIndex > oldIndex)
        --newIndex;
    // The check on oldIndex has already ruled out an empty list, so the upper bound is at least 0.
    newIndex = std::clamp(newIndex, 0, int(m_order.size()) - 1);
    // Dropping a row into the gap on either side of itself ends here. beginMoveRows refuses such a
    // move, and endMoveRows must not follow a refused one.
    if (newIndex == oldIndex)
        return;
    // beginMoveRows counts the destination before the move.
    const int destination = newIndex > oldIndex ? newIndex + 1 : newIndex;
    beginMoveRows({}, oldIndex, oldIndex, {}, destination);
    m_order.move(oldIndex, newIndex);
    endMoveRows();
}

// ---- StockeditRules ------------------------------------------------------------------------------------

namespace StockeditRules {

QString cardText(const std::optional<QString> &value)
{
    // Compares text, not numbers: "0.00" is shown as it stands.
    if (!value || value->isEmpty() || *value == u"0" || *value == u"0.0")
        return QStringLiteral("--");
    return *value;
}

double plannedYield(const QString &buy, const QString &sell)
{
    const std::optional<double> b = Numbers::parse(buy);
    const std::optional<double> s = Numbers::parse(sell);
    if (!b || !s || *b <= 0)
        return 0;
    // A ratio, not a percentage: buying at 10 and selling at 12 gives 0.2.
    return (*s - *b) / *b;
}

double distance(const QString &point, const std::optional<QString> &value, bool peKind)
{
    if (point.isEmpty() || !value || value->isEmpty())
        return 0;
    const std::optional<double> v = Numbers::parse(*value);
    if (!v)
        return 0;
    std::optional<double> p = Numbers::parse(point);
    if (!p) {
        if (!peKind)
            return 0;
        p = 0.0;
    }
    // Point 25 against value 20 gives 0.25; point 15 gives -0.25.
    return (*p - *v) / *v;
}

QString pointLabel(const QString &label, double distance)
{
    // Negative distances do get a percentage here, unlike in plannedYieldLine.
    if (distance == 0 || !std::isfinite(distance))
        return label;
    return label + QStringLiteral(": ") + Numbers::toFixed(distance * 100, 1) + u'%';
}

QString plannedYieldLine(const QString &label, double rate)
{
    // Written as a negation so that NaN, for which every comparison is false, also gives the empty
    // text.
    if (!(rate > 0) || !std::isfinite(rate))
        return {};
    return label + QStringLiteral(": ") + Numbers::toFixed(rate * 100, 1) + u'%';
}

bool aliasFits(const QString &trimmed)
{
    return trimmed.size() <= aliasMaxUnits;
}

QString tradeFilterOf(const QString &value)
{
    if (value == u"all" || value == u"history")
        return value;
    return QStringLiteral("trade");
}

QVariantList conditionLines(const QString &text)
{
    QVariantList lines;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QVariantList runs;
        QString plain;
        const auto add = [&runs](const QString &run, const QString &letter) {
            runs.append(QVariantMap{{QStringLiteral("text"), run}, {QStringLiteral("letter"), letter}});
        };
        for (const QChar c : line) {
            // Case-sensitive and blind to context, so these letters are cut out inside words too.
            // "B<10" gives the runs "B" with letter "B", then "<10" with an empty letter.
            if (c == u'B' || c == u'S') {
                if (!plain.isEmpty())
                    add(plain, QString());
                plain.clear();
                add(QString(c), QString(c));
            } else {
                plain.append(c);
            }
        }
        // Text after the last letter has not been added by the loop yet.
        if (!plain.isEmpty())
            add(plain, QString());
        lines.append(QVariantMap{{QStringLiteral("text"), line}, {QStringLiteral("runs"), runs}});
    }
    return lines;
}

} // namespace StockeditRules

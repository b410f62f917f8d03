#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

// The entries of the code field's suggestion pop-up: (code, name) pairs.
class StockSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, IsLastRole };
    using Entry = std::pair<QString, QString>;

    explicit StockSuggestionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    void setEntries(const QList<Entry> &entries);

Q_SIGNALS:
    void countChanged();

private:
    QList<Entry> m_entries;
};

// The outside page picker while it is open: the working order of every page id and the working set of
// chosen ids. Nothing is stored until the controller confirms it.
class ExtLinkPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LinkIdRole = Qt::UserRole + 1, LabelRole, IconRole, CheckedRole, KnownRole };

    explicit ExtLinkPickerModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_order.size()); }
    void reset(const QStringList &order, const QStringList &chosen);
    void clear();
    const QStringList &order() const { return m_order; }
    bool isChecked(const QString &id) const { return m_chosen.contains(id); }
    // The ids of the working order that are in the working set, in that order.
    QStringList chosenInOrder() const;

    // The check box or the label of a row.
    Q_INVOKABLE void toggle(int row);
    // A dropped row: newIndex counts the rows before the drop, so moving down first reduces it by one.
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_order;
    QSet<QString> m_chosen;
};

// The editor's rules on the texts it shows, kept apart so that tests reach them directly.
namespace StockeditRules {

// A quote value on the quote card: absent, "", "0" and "0.0" show "--".
QString cardText(const std::optional<QString> &value);
// (sell - buy) / buy when both read as numbers and buy > 0, else 0.
double plannedYield(const QString &buy, const QString &sell);
// (point - value) / value when both are present and not empty; a text that is no number gives 0, but
// for the P/E kind a point that is no number counts as 0 (its distance is then -1). The result is
// non-finite against a value of 0.
double distance(const QString &point, const std::optional<QString> &value, bool peKind);
// "buy" (or "sale") as it is, or + ": " + distance × 100 with one decimal + "%" when the distance is
// finite and not 0.
QString pointLabel(const QString &label, double distance);
// "shouyilv" + ": " + yield × 100 with one decimal + "%"; empty while the yield is not above 0.
QString plannedYieldLine(const QString &label, double rate);
// The alias rule: at most 10 UTF-16 code units after trimming.
bool aliasFits(const QString &trimmed);
constexpr int aliasMaxUnits = 10;
// The trade sheet filter of a stored or chosen value: "all", "history", else "trade".
QString tradeFilterOf(const QString &value);
// The condition text, one entry per line that is not empty: {text, runs}, the runs {text, letter} cut
// around the letters "B" and "S" (letter "B", "S", or "" for the text between them).
QVariantList conditionLines(const QString &text);

} // namespace StockeditRules

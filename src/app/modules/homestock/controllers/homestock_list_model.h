#pragma once

#include "app/modules/commonwidget/id_list_model.h"
#include "common/database/stock_list_row.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the cells depend on beside their row.
struct HomestockCellContext
{
    int mode = 0;            // list mode; 3 is the recycle bin
    int sortField = 0;       // decides the metric texts
    int conditionIndex = -1; // decides the date line: 0 met, 1 near
    bool isOperate = false;  // multi-select: every cell shows a check box
    bool dark = true;        // the fixed light colour of the holding figures follows the theme
    QColor onSurface = QColor(Qt::black);

    bool operator==(const HomestockCellContext &) const = default;
};

// The rows the stock list shows, each with every display decision of its cell as a role: texts, colours and
// which parts show, so that the cell only lays them out; the roles are computed when asked, nothing per row
// is kept beside the row itself. Rows are identified by id: a new list keeps the cells of rows that stay.
// The model holds the caller's list (shared, not copied) and the order of the rows it shows.
class HomestockListModel : public IdListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the stock list controller")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DisplayNameRole,   // alias when not empty, else name
        PriceTextRole,     // the price as stored; empty when none
        CodeLineRole,      // code, plus " " + name when the alias is shown
        PinnedRole,
        CollectedRole,
        HeldRole,
        HoldStatusTextRole, // held stocks with a hold status: its label; else empty
        MetricsRole,        // [{text, color}]
        TagNamesRole,       // the stock's tag names in tag order
        ConditionLinesRole, // [[{text, color, bold}]]: one list of segments per line; "B" red, "S" blue
        DateTextRole,
        SelectedRole,
        CheckVisibleRole,
        SwipeActionsRole,   // [{kind, icon, color, name}]
        PaneFractionRole,
    };
    Q_ENUM(Role)

    static inline const QColor red{QStringLiteral("#EF5350")};
    static inline const QColor green{QStringLiteral("#4CAF50")};
    static inline const QColor grey{QStringLiteral("#9E9E9E")};
    static inline const QColor buyLetter{QStringLiteral("#EF5350")};
    static inline const QColor sellLetter{QStringLiteral("#42A5F5")};

    explicit HomestockListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows shown, in order (a copy).
    QList<StockListRow> rows() const;
    const StockListRow &rowAt(int row) const { return *m_rows.at(row); }
    // Replaces the rows: rows of ids that stay keep their cells; removed and added rows are signalled as
    // such, a new order of the same rows as a layout change.
    void setRows(const QList<StockListRow> &rows);
    // The same with the rows source[order[0]], source[order[1]], ...; source is shared, not copied.
    void setRows(const QList<StockListRow> &source, const QList<qsizetype> &order);
    void setContext(const HomestockCellContext &context);
    const HomestockCellContext &context() const { return m_context; }
    // The rows' tags changed in their side records.
    void tagsChanged(qint64 id);

    // The metric entries of a cell: (colour, text) by sort field.
    static QVariantList metrics(const StockListRow &stock, const HomestockCellContext &context);
    // The condition lines of a cell split into segments, "B" and "S" marked.
    static QVariantList conditionLines(const QString &info);
    static QColor signColor(std::optional<double> value);
    static QString holdStatusText(const StockListRow &stock);
    static QVariantList swipeActions(const StockListRow &stock, int mode);

private:
    qint64 idAt(int row) const override { return m_rows.at(row)->id; }

    // Never changed in place: the rows shown point into it.
    QList<StockListRow> m_source;
    QList<const StockListRow *> m_rows;
    HomestockCellContext m_context;
};

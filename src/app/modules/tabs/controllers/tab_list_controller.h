#pragma once

#include "app/modules/base/base_controller.h"

#include <QList>
#include <QSet>

class RouteScope;

// The controller of a list that the tab shell shows as one of its tabs. The shell drives its multi-select
// bar and scroll-to-top through these operations; the list mirrors its multi-select mode into
// TabsController::isOpMode. Holds the rules both lists share: multi-select over row ids (taps, long presses,
// Ctrl/Shift+click, select all, leaving it), the one open swipe pane, and the batch delete's order (the
// rows as loaded now, then multi-select ends and the list reloads). The list says what its rows are.
class TabListController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(bool isOperate READ isOperate NOTIFY isOperateChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)

public:
    explicit TabListController(RouteScope &scope, QObject *parent = nullptr);

    RouteScope &scope() const { return m_scope; }

    bool isOperate() const { return m_isOperate; }
    int selectedCount() const { return int(m_selectedIds.size()); }
    // The ids of the selected rows, in the order they were selected.
    const QList<qint64> &selectedIds() const { return m_selectedIds; }
    qint64 openPaneId() const { return m_openPaneId; }

    // A tap on a row: closes its open pane; in multi-select mode selects or deselects it; else opens it.
    Q_INVOKABLE void clickCell(qint64 id);
    // Starts multi-select mode with the row (outside it, with the row alone).
    Q_INVOKABLE void longPressCell(qint64 id);
    // Ctrl+click (range false) picks one row, Shift+click (range true) the shown rows from the last one
    // picked to this one; outside multi-select mode either starts it with the row.
    Q_INVOKABLE void clickCellWith(qint64 id, bool range);
    void dealUIisOperate(bool on);
    // The swipe pane of a cell opened or closed (one is open at a time).
    Q_INVOKABLE void paneOpened(qint64 id);
    Q_INVOKABLE void paneClosed(qint64 id);
    // Closes the open swipe pane at once and takes the focus from the search field.
    Q_INVOKABLE virtual void cancelUIoP();

    // Selects every shown row.
    Q_INVOKABLE virtual void clickTabOpAllCheck();
    // Leaves multi-select mode.
    Q_INVOKABLE virtual void clickTabOpBack();
    // Deletes the selected rows.
    Q_INVOKABLE virtual void clickTabOpBatchDelete();
    // Scrolls the list to its top.
    Q_INVOKABLE virtual void clickScrollToTop();

Q_SIGNALS:
    void isOperateChanged();
    void selectionChanged();
    // What the view does for the controller.
    void searchFocusCleared();
    void closeSwipePanesRequested();
    void scrollToTopRequested();

protected:
    // What the list's rows are.
    virtual bool isLoaded(qint64 id) const = 0;
    // The ids of the rows shown, in order.
    virtual QList<qint64> shownIds() const = 0;
    // Opens the row of an id that is loaded.
    virtual void openRow(qint64 id) = 0;
    // Shows the selection in the cells.
    virtual void showSelection(const QSet<qint64> &ids) = 0;
    // Multi-select mode was switched (the cells follow).
    virtual void operateChanged(bool on) = 0;
    // Deletes, or moves to the recycle bin, the rows of the ids as they are loaded now.
    virtual void deleteLoadedRows(const QList<qint64> &ids) = 0;
    // Loads the list again.
    virtual void reload() = 0;

    void setSelectedIds(QList<qint64> ids);
    // After a load: the selection keeps only ids still loaded.
    void keepSelectedOf(const QSet<qint64> &loaded);

    RouteScope &m_scope;
    bool m_isOperate = false;
    QList<qint64> m_selectedIds;
    qint64 m_openPaneId = -1;
    qint64 m_anchorId = -1; // the row picked last, where Shift+click starts
};

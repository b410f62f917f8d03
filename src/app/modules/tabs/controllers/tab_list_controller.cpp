/*
 * Turns taps, long presses and modified clicks into one ordered list of selected ids. Changes to
 * it here go through setSelectedIds, so the cells and the selection count follow together.
 * Switching multi-select mode goes through dealUIisOperate, which also tells the tab shell and
 * empties the selection on leaving. What the rows are, and how they open or get deleted, comes
 * from the subclass hooks.
 */
#include "app/modules/tabs/controllers/tab_list_controller.h"

#include "app/modules/tabs/controllers/tabs_controller.h"
#include "app/routes/route_scope.h"

#include <algorithm>

TabListController::TabListController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
{
}

void TabListController::setSelectedIds(QList<qint64> ids)
{
    // Order counts: the same ids in another order are a change.
    if (ids == m_selectedIds)
        return;
    m_selectedIds = std::move(ids);
    showSelection(QSet<qint64>(m_selectedIds.cbegin(), m_selectedIds.cend()));
    Q_EMIT selectionChanged();
}

void TabListController::keepSelectedOf(const QSet<qint64> &loaded)
{
    QList<qint64> kept;
    for (qint64 id : std::as_const(m_selectedIds)) {
        if (loaded.contains(id))
            kept << id;
    }
    setSelectedIds(kept);
}

void TabListController::dealUIisOperate(bool on)
{
    if (m_isOperate != on) {
        m_isOperate = on;
        Q_EMIT isOperateChanged();
        operateChanged(on);
    }
    if (auto *tabs = m_scope.find<TabsController>())
        tabs->setIsOpMode(on);
    if (!on)
        setSelectedIds({});
}

void TabListController::clickCell(qint64 id)
{
    // A tap on a cell whose pane is open only closes the pane.
    if (m_openPaneId == id) {
        // The id stays set until paneClosed reports the close.
        Q_EMIT closeSwipePanesRequested();
        return;
    }
    if (!isLoaded(id))
        return;
    if (m_isOperate) {
        QList<qint64> ids = m_selectedIds;
        if (!ids.removeOne(id))
            ids << id;
        m_anchorId = id;
        setSelectedIds(ids);
        return;
    }
    openRow(id);
}

void TabListController::longPressCell(qint64 id)
{
    if (!isLoaded(id))
        return;
    if (!m_isOperate)
        setSelectedIds({});
    dealUIisOperate(true);
    m_anchorId = id;
    if (!m_selectedIds.contains(id))
        setSelectedIds(m_selectedIds + QList<qint64>{id});
}

void TabListController::clickCellWith(qint64 id, bool range)
{
    if (!isLoaded(id))
        return;
    if (!m_isOperate) {
        longPressCell(id);
        return;
    }
    // Without range the list stays empty, both indexes are -1 and the row is toggled. With rows 5,
    // 8, 3, 9 shown and anchor 8, a range click on 9 adds 8, 3 and 9, and the anchor stays at 8
    // for the next range.
    const QList<qint64> shown = range ? shownIds() : QList<qint64>();
    const qsizetype from = shown.indexOf(m_anchorId);
    const qsizetype to = shown.indexOf(id);
    QList<qint64> ids = m_selectedIds;
    if (from < 0 || to < 0) {
        if (!ids.removeOne(id))
            ids << id;
        m_anchorId = id;
    } else {
        QSet<qint64> chosen(ids.cbegin(), ids.cend());
        for (qsizetype row = std::min(from, to); row <= std::max(from, to); ++row) {
            if (!chosen.contains(shown.at(row))) {
                chosen.insert(shown.at(row));
                ids << shown.at(row);
            }
        }
    }
    setSelectedIds(ids);
}

void TabListController::paneOpened(qint64 id)
{
    m_openPaneId = id;
}

void TabListController::paneClosed(qint64 id)
{
    // A late close from an earlier pane must not clear the id of one opened since.
    if (m_openPaneId == id)
        m_openPaneId = -1;
}

void TabListController::cancelUIoP()
{
    if (m_openPaneId >= 0) {
        Q_EMIT closeSwipePanesRequested();
        m_openPaneId = -1;
    }
    Q_EMIT searchFocusCleared();
}

void TabListController::clickTabOpAllCheck()
{
    QList<qint64> ids = m_selectedIds;
    QSet<qint64> chosen(ids.cbegin(), ids.cend());
    // Rows selected earlier but not shown now stay selected.
    for (qint64 id : shownIds()) {
        if (!chosen.contains(id)) {
            chosen.insert(id);
            ids << id;
        }
    }
    setSelectedIds(ids);
}

void TabListController::clickTabOpBack()
{
    dealUIisOperate(false);
}

void TabListController::clickTabOpBatchDelete()
{
    // The rows as loaded now: a copy from before a reload would write old columns back.
    deleteLoadedRows(m_selectedIds);
    // Comes after the delete, because leaving the mode empties the very list passed to it.
    dealUIisOperate(false);
    reload();
}

void TabListController::clickScrollToTop()
{
    Q_EMIT scrollToTopRequested();
}

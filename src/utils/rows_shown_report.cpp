#include "rows_shown_report.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcStartup, "pelomar.startup")

RowsShownReport::RowsShownReport(QObject *parent)
    : QObject(parent)
{
}

void RowsShownReport::setList(QQuickItem *list)
{
    if (m_list == list)
        return;
    disconnect(m_windowChanged);
    m_list = list;
    if (list)
        m_windowChanged = connect(list, &QQuickItem::windowChanged, this, &RowsShownReport::attachWindow);
    Q_EMIT listChanged();
    attachWindow();
}

bool RowsShownReport::rowsLaidOut(QQuickItem *list)
{
    if (!list || !list->isVisible() || list->property("count").toInt() <= 0)
        return false;
    const QVariant content = list->property("contentItem");
    auto *contentItem = content.value<QQuickItem *>();
    if (!contentItem)
        return false;
    const QRectF view(list->property("contentX").toReal(), list->property("contentY").toReal(), list->width(),
                      list->height());
    const auto children = contentItem->childItems();
    for (const QQuickItem *row : children) {
        if (row->isVisible() && row->height() > 0 && row->width() > 0
            && QRectF(row->x(), row->y(), row->width(), row->height()).intersects(view))
            return true;
    }
    return false;
}

void RowsShownReport::attachWindow()
{
    QQuickWindow *window = m_list ? m_list->window() : nullptr;
    if (m_done || window == m_window)
        return;
    for (const auto &c : std::as_const(m_frameConnections))
        disconnect(c);
    m_frameConnections.clear();
    m_armed = false;
    m_synced = false;
    m_window = window;
    if (!window)
        return;
    // afterAnimating comes on the GUI thread once the items are polished (delegates laid out) and before
    // the scene is synced; the sync and the swap come on the render thread, in that order, for each frame.
    m_frameConnections << connect(window, &QQuickWindow::afterAnimating, this, [this] {
        if (!m_armed && rowsLaidOut(m_list)) {
            m_rows = m_list->property("count").toInt();
            m_armed = true;
        }
    });
    m_frameConnections << connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this] {
            if (m_armed)
                m_synced = true;
        },
        Qt::DirectConnection);
    m_frameConnections << connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (!m_synced || m_swapped.exchange(true))
                return;
            // Printed here, on the render thread, as the frame is swapped: the GUI thread may be held up
            // by the next frame before it gets to the report.
            if (std::getenv("PELOMAR_CLOSE_AFTER_ROWS_SHOWN")) {
                std::printf("pelomar: rows shown %d\n", m_rows.load());
                std::fflush(stdout);
            }
            QMetaObject::invokeMethod(this, &RowsShownReport::report, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // A list already laid out asks for no new frame by itself.
    window->update();
}

void RowsShownReport::report()
{
    if (m_done)
        return;
    m_done = true;
    for (const auto &c : std::as_const(m_frameConnections))
        disconnect(c);
    m_frameConnections.clear();
    qCDebug(lcStartup) << "first frame with rows swapped:" << m_rows.load() << "rows";
    Q_EMIT shown(m_rows.load());
    if (std::getenv("PELOMAR_CLOSE_AFTER_ROWS_SHOWN")) {
        if (QQuickWindow *window = m_window)
            QTimer::singleShot(0, window, [window] { window->close(); });
    }
}

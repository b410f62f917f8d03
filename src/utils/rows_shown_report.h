#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <atomic>

class QQuickItem;
class QQuickWindow;

// Reports once the first frame that holds rows of a list has been swapped: the list has rows and
// delegates of them are laid out in that frame. Declare it beside the list:
//   RowsShownReport { list: list }
// It logs the event under "pelomar.startup"; with PELOMAR_CLOSE_AFTER_ROWS_SHOWN set, it also prints
// "pelomar: rows shown <count>" on standard output as that frame is swapped, and closes the window.
class RowsShownReport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(bool done READ done NOTIFY shown)

public:
    explicit RowsShownReport(QObject *parent = nullptr);

    QQuickItem *list() const { return m_list; }
    void setList(QQuickItem *list);
    bool done() const { return m_done; }

    // Whether `list` (a ListView or GridView) has rows and a laid-out delegate of them now.
    static bool rowsLaidOut(QQuickItem *list);

Q_SIGNALS:
    void listChanged();
    // `rows`: the list's count when its rows were first laid out.
    void shown(int rows);

private:
    void attachWindow();
    void report();

    QPointer<QQuickItem> m_list;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowChanged;
    QList<QMetaObject::Connection> m_frameConnections;
    // Set on the GUI thread before a frame's sync, read on the render thread: the frame then synced holds
    // the rows, and its swap is the one reported.
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_synced{false};
    std::atomic<bool> m_swapped{false};
    // Written before m_armed is set, read on the render thread once the frame is swapped.
    std::atomic<int> m_rows{0};
    bool m_done = false;
};

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The tool tips of the window, one rule for all: an icon button (a button whose text is a glyph of the
// icon font) or any item with a `hoverTip` text shows a tool tip once the pointer has rested on it for the
// usual delay. The text is the item's `hoverTip`, else its accessible name, followed by its `shortcutText`
// in brackets when it has one. A pointer that has not moved since it came over the item (a page opened
// under a resting pointer) shows nothing; a press, a key or the wheel hides the tip.
class HoverTips : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *target READ target NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    static constexpr int kDelayMs = 700;

    explicit HoverTips(QObject *parent = nullptr);
    ~HoverTips() override;

    static HoverTips *instance();
    static HoverTips *create(class QQmlEngine *, class QJSEngine *);

    Q_INVOKABLE void attachWindow(QQuickWindow *window);

    QQuickItem *target() const { return m_shown ? m_target.data() : nullptr; }
    QString text() const { return m_shown ? m_text : QString(); }
    bool shown() const { return m_shown && m_target; }

    // The tip an item would show ("" for an item that has none).
    static QString tipOf(const QQuickItem *item);
    // The topmost item under a point of the window's scene that takes the pointer, when it has a tip.
    QQuickItem *tipItemAt(const QPointF &scenePos) const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hover(QQuickItem *item);
    void hide();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_target;
    QString m_text;
    bool m_shown = false;
    QPoint m_lastMove{-1, -1};
    QTimer m_delay;
};

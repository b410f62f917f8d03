#include "app/routes/hover_tips.h"
#include "app/routes/item_walk.h"

#include "utils/registry.h"

#include <QCoreApplication>
#include <QFont>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QQmlEngine>


HoverTips::HoverTips(QObject *parent)
    : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (!m_target || m_text.isEmpty() || !m_target->isVisible())
            return;
        m_shown = true;
        Q_EMIT changed();
    });
}

HoverTips::~HoverTips()
{
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

HoverTips *HoverTips::instance()
{
    return Registry::global().findOrPut<HoverTips>([] { return new HoverTips; });
}

HoverTips *HoverTips::create(QQmlEngine *, QJSEngine *)
{
    HoverTips *tips = instance();
    QQmlEngine::setObjectOwnership(tips, QQmlEngine::CppOwnership);
    return tips;
}

void HoverTips::attachWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    auto *app = QCoreApplication::instance();
    if (app)
        app->removeEventFilter(this);
    hide();
    m_window = window;
    if (m_window && app)
        app->installEventFilter(this);
}

static bool isIconGlyphs(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // The icon font's glyphs lie in the private use area.
        if (c.unicode() < 0xE000 || c.unicode() > 0xF8FF)
            return false;
    }
    return true;
}

QString HoverTips::tipOf(const QQuickItem *item)
{
    if (!item)
        return {};
    QString tip = item->property("hoverTip").toString();
    if (tip.isEmpty() && item->inherits("QQuickAbstractButton")
        && isIconGlyphs(item->property("text").toString())) {
        // The accessible name lives on the item's attached Accessible object.
        const auto children = item->children();
        for (const QObject *child : children) {
            if (child->inherits("QQuickAccessibleAttached")) {
                tip = child->property("name").toString();
                break;
            }
        }
    }
    if (tip.isEmpty())
        return {};
    const QString shortcut = item->property("shortcutText").toString();
    return shortcut.isEmpty() ? tip : tip + QStringLiteral(" (") + shortcut + QLatin1Char(')');
}

QQuickItem *HoverTips::tipItemAt(const QPointF &scenePos) const
{
    if (!m_window)
        return nullptr;
    // The topmost item at the point that has a tip or takes hover events (as the window delivers them; a
    // modal pop-up's dimmer takes them): it when it has a tip, else none.
    return ItemWalk::topmostAt(m_window->contentItem(), scenePos, [](QQuickItem *item) {
        if (!tipOf(item).isEmpty() && item->isEnabled())
            return ItemWalk::Hit::Take;
        return item->acceptHoverEvents() ? ItemWalk::Hit::Block : ItemWalk::Hit::Pass;
    });
}

void HoverTips::hover(QQuickItem *item)
{
    m_delay.stop();
    const bool wasShown = shown();
    m_target = item;
    m_text = tipOf(item);
    m_shown = false;
    if (wasShown)
        Q_EMIT changed();
}

void HoverTips::hide()
{
    m_delay.stop();
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT changed();
}

bool HoverTips::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::HoverEnter: {
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (item && item->window() == m_window && !tipOf(item).isEmpty())
            hover(item);
        break;
    }
    case QEvent::HoverLeave:
        if (watched == m_target) {
            hover(nullptr);
        }
        break;
    case QEvent::MouseMove:
        // Only a pointer that really moves over the item starts (or restarts) the delay.
        if (watched == m_window) {
            const auto *move = static_cast<QMouseEvent *>(event);
            const QPointF scenePos = move->scenePosition();
            const QPoint at = scenePos.toPoint();
            if (at != m_lastMove) {
                m_lastMove = at;
                // The hover events do not always name the item: one that came under a resting pointer
                // (a page sliding in) may never get its HoverEnter, and one on a page that went hidden
                // gets no HoverLeave. The item under the pointer decides then.
                if (!m_target || !m_target->isVisible() || !m_target->contains(m_target->mapFromScene(scenePos)))
                    hover(tipItemAt(scenePos));
                // A drag (a button held) shows no tip.
                if (move->buttons() != Qt::NoButton)
                    m_delay.stop();
                else if (m_target && !m_shown && !m_text.isEmpty())
                    m_delay.start();
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (watched == m_window)
            hide();
        break;
    default:
        break;
    }
    return false;
}

#include "app/routes/key_router.h"
#include "app/routes/item_walk.h"

#include "utils/app_exit.h"
#include "utils/registry.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

Q_LOGGING_CATEGORY(lcKeys, "pelomar.keys", QtInfoMsg)

KeyRouter::KeyRouter(QObject *parent)
    : QObject(parent)
{
}

KeyRouter::~KeyRouter()
{
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

KeyRouter *KeyRouter::instance()
{
    return Registry::global().findOrPut<KeyRouter>([] { return new KeyRouter; });
}

KeyRouter *KeyRouter::create(QQmlEngine *, QJSEngine *)
{
    KeyRouter *router = instance();
    QQmlEngine::setObjectOwnership(router, QQmlEngine::CppOwnership);
    return router;
}

void KeyRouter::attachWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    auto *app = QCoreApplication::instance();
    if (app)
        app->removeEventFilter(this);
    m_window = window;
    m_overlay = nullptr;
    m_shown.clear();
    // The key press itself reaches the window, but the shortcut check before it goes to the focused item:
    // only an application-wide filter sees both.
    if (m_window && app)
        app->installEventFilter(this);
    overlay();
}

KeyRouter::Key KeyRouter::keyOf(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            return Key::Escape;
        if (key->key() == Qt::Key_Back)
            return Key::Back;
        if (key->key() == Qt::Key_Left && mods == Qt::AltModifier)
            return Key::Back;
        if (key->key() == Qt::Key_Q && mods == Qt::ControlModifier)
            return Key::Quit;
        return Key::None;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::BackButton ? Key::Back : Key::None;
    default:
        return Key::None;
    }
}

void KeyRouter::setRing(QQuickItem *item)
{
    if (m_ring == item)
        return;
    if (m_ring)
        disconnect(m_ring, nullptr, this, nullptr);
    m_ring = item;
    if (m_ring) {
        connect(m_ring, &QQuickItem::visibleChanged, this, [this] {
            if (m_ring && !m_ring->isVisible())
                setRing(nullptr);
        });
    }
    Q_EMIT focusRingItemChanged();
}

bool KeyRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (!item || !m_window || item->window() != m_window)
            return false;
        if (type == QEvent::FocusOut) {
            if (item == m_ring)
                setRing(nullptr);
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        // The focus moves through its scopes; the ring goes round the item that ends up with it.
        setRing(byKeys ? m_window->activeFocusItem() : nullptr);
        return false;
    }
    if (type == QEvent::MouseButtonPress && watched == m_window) {
        if (m_ring)
            setRing(nullptr);
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && !controlAt(press->scenePosition())) {
            overlay();
            if (openPopups().isEmpty()) {
                qCDebug(lcKeys) << "press outside the controls";
                Q_EMIT pressedOutsideControls();
            }
        }
    }
    // The release of a key whose press the rule took goes nowhere either: the item that has the focus once a
    // page has gone (the button that opened it) must not take it as its own.
    if (type == QEvent::KeyRelease && watched == m_window && m_heldKey != 0
        && static_cast<QKeyEvent *>(event)->key() == m_heldKey) {
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            m_heldKey = 0;
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress
        && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    if (!m_window)
        return false;
    const Key key = keyOf(event);
    if (key == Key::None)
        return false;

    if (type == QEvent::ShortcutOverride) {
        // No shortcut, and no pop-up's own Escape handling, takes these keys before the rule below.
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (watched == m_window || (item && item->window() == m_window)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (watched != m_window)
        return false;
    if (type == QEvent::KeyPress) {
        m_heldKey = static_cast<QKeyEvent *>(event)->key();
        // A held key does not close page after page.
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            if (key == Key::Escape)
                pressEscape();
            else if (key == Key::Quit)
                AppExit::request();
            else
                pressBack();
        }
        return true;
    }
    if (type == QEvent::MouseButtonPress)
        pressBack();
    return true;
}

void KeyRouter::pressBack()
{
    if (closeTopPopup())
        return;
    qCDebug(lcKeys) << "back: the page's rule";
    Q_EMIT backRequested();
}

void KeyRouter::pressEscape()
{
    if (closeTopPopup())
        return;
    if (clearTextFocus())
        return;
    qCDebug(lcKeys) << "escape: the page's rule";
    Q_EMIT escapeRequested();
}

QQuickItem *KeyRouter::overlay()
{
    if (m_overlay || !m_window || !m_window->contentItem())
        return m_overlay;
    const auto children = m_window->contentItem()->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickOverlay")) {
            watchOverlay(child);
            break;
        }
    }
    return m_overlay;
}

void KeyRouter::watchOverlay(QQuickItem *overlayItem)
{
    m_overlay = overlayItem;
    auto watchChildren = [this] {
        if (!m_overlay)
            return;
        const auto children = m_overlay->childItems();
        for (QQuickItem *child : children) {
            if (m_shown.contains(child))
                continue;
            m_shown.insert(child, 0);
            connect(child, &QQuickItem::visibleChanged, this, [this, child] {
                if (child->isVisible())
                    stampShown(child);
            });
            connect(child, &QObject::destroyed, this, [this, child] { m_shown.remove(child); });
            if (child->isVisible())
                stampShown(child);
        }
    };
    connect(overlayItem, &QQuickItem::childrenChanged, this, watchChildren);
    watchChildren();
}

void KeyRouter::stampShown(QQuickItem *popupItem)
{
    m_shown[popupItem] = ++m_clock;
}

// The pop-up that an item of the overlay shows: the items under it (its content and background, the
// content's children) are declared in the pop-up, which is their parent object.
static QObject *popupOf(const QQuickItem *shown)
{
    QList<const QQuickItem *> level{shown};
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<const QQuickItem *> next;
        for (const QQuickItem *item : std::as_const(level)) {
            const auto children = item->childItems();
            for (const QQuickItem *child : children) {
                QObject *owner = child->parent();
                if (owner && owner->inherits("QQuickPopup"))
                    return owner;
                next.append(child);
            }
        }
        level = next;
    }
    return nullptr;
}

// A pop-up whose exit transition runs has been closed already; it only stays on screen while it fades out.
// (One whose enter transition runs is open: it is not "opened" yet either.)
static bool isClosing(const QObject *popup)
{
    const auto *exit = popup->property("exit").value<QObject *>();
    return exit && exit->property("running").toBool();
}

QList<QObject *> KeyRouter::openPopups() const
{
    struct Ranked
    {
        QObject *popup;
        qreal z;
        quint64 shown;
        qsizetype order;
    };
    QList<Ranked> ranked;
    if (!m_overlay)
        return {};
    // Every shown pop-up has its item on the overlay.
    const QList<QQuickItem *> stack = m_overlay->childItems();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        const QQuickItem *item = stack.at(i);
        if (!item->isVisible())
            continue;
        QObject *popup = popupOf(item);
        if (!popup || popup->inherits("QQuickToolTip") || !popup->property("visible").toBool()
            || !popup->property("enabled").toBool() || isClosing(popup))
            continue;
        ranked.append({popup, popup->property("z").toReal(), m_shown.value(item, 0), i});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.z != b.z)
            return a.z > b.z;
        if (a.shown != b.shown)
            return a.shown > b.shown;
        return a.order > b.order;
    });
    QList<QObject *> result;
    for (const Ranked &r : std::as_const(ranked)) {
        if (!result.contains(r.popup))
            result.append(r.popup);
    }
    return result;
}

static int closeOnEscapeFlag(const QObject *popup)
{
    const QMetaObject *meta = popup->metaObject();
    const int index = meta->indexOfEnumerator("ClosePolicyFlag");
    if (index < 0)
        return 0;
    return meta->enumerator(index).keyToValue("CloseOnEscape");
}

bool KeyRouter::closeTopPopup()
{
    overlay();
    const QList<QObject *> popups = openPopups();
    for (QObject *popup : popups) {
        if (popup->metaObject()->indexOfMethod("handleEscape()") >= 0) {
            QVariant used;
            QMetaObject::invokeMethod(popup, "handleEscape", Q_RETURN_ARG(QVariant, used));
            qCDebug(lcKeys) << "pop-up's own rule:" << popup << used;
            if (!used.toBool())
                QMetaObject::invokeMethod(popup, "close");
            return true;
        }
        const int policy = popup->property("closePolicy").toInt();
        if (policy & closeOnEscapeFlag(popup)) {
            qCDebug(lcKeys) << "closing" << popup;
            QMetaObject::invokeMethod(popup, "close");
            return true;
        }
        if (popup->property("modal").toBool()) {
            qCDebug(lcKeys) << "held by" << popup;
            return true;
        }
    }
    return false;
}

bool KeyRouter::hasOpenPopup() const
{
    const_cast<KeyRouter *>(this)->overlay();
    const QList<QObject *> popups = openPopups();
    for (const QObject *popup : popups) {
        if (popup->metaObject()->indexOfMethod("handleEscape()") >= 0 || popup->property("modal").toBool()
            || (popup->property("closePolicy").toInt() & closeOnEscapeFlag(popup)))
            return true;
    }
    return false;
}

// Items a press acts on: controls but for the containers among them, text items, and items that tell the
// accessibility bus they act (a row drawn as a plain item with the button role).
static bool isControl(const QQuickItem *item)
{
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return true;
    if (item->inherits("QQuickControl"))
        return !(item->inherits("QQuickPane") || item->inherits("QQuickContainer") || item->inherits("QQuickStackView")
                 || item->inherits("QQuickPopupItem"));
    const auto children = item->children();
    for (const QObject *child : children) {
        if (!child->inherits("QQuickAccessibleAttached"))
            continue;
        switch (child->property("role").toInt()) {
        case 0x2B: // button
        case 0x2C: // check box
        case 0x2D: // radio button
        case 0x2E: // combo box
        case 0x22: // list item
        case 0x1E: // link
        case 0x25: // page tab
        case 0x0C: // menu item
        case 0x33: // slider
        case 0x34: // spin box
        case 0x2A: // editable text
            return true;
        default:
            return false;
        }
    }
    return false;
}

QQuickItem *KeyRouter::controlAt(const QPointF &scenePos) const
{
    if (!m_window)
        return nullptr;
    return ItemWalk::topmostAt(m_window->contentItem(), scenePos,
                               [](QQuickItem *item) { return isControl(item) ? ItemWalk::Hit::Take : ItemWalk::Hit::Pass; });
}

bool KeyRouter::clearTextFocus()
{
    if (!m_window)
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    if (!focused || !(focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"))
        || focused->property("readOnly").toBool())
        return false;
    qCDebug(lcKeys) << "escape: the focus leaves" << focused;
    // The active focus goes to the field's focus scope (the page, the bar or the pop-up around it).
    focused->setFocus(false);
    return true;
}

#include "utils/accessible_enabled_state.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>

namespace {

// The item's own interface stays in Qt's cache under its own id (its text, action and value parts are
// handed out as they are); this one answers for the item and goes with it.
class EnabledStateInterface final : public QAccessibleInterface
{
public:
    EnabledStateInterface(QQuickItem *item, QAccessibleInterface *inner)
        : m_item(item)
        , m_inner(inner)
        , m_innerId(QAccessible::uniqueId(inner))
    {
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            changed.focusable = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    ~EnabledStateInterface() override { QAccessible::deleteAccessibleInterface(m_innerId); }

    bool isValid() const override { return m_item && m_inner->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_inner->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override
    {
        QAccessible::State st = m_inner->state();
        if (m_item && !m_item->isEnabled()) {
            st.disabled = true;
            st.focusable = false;
        }
        return st;
    }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_inner->interface_cast(type); }
    void virtual_hook(int id, void *data) override { m_inner->virtual_hook(id, data); }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

// The item whose own interface is being made: this factory stands aside for it.
QObject *g_making = nullptr;

QAccessibleInterface *enabledStateFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || object == g_making)
        return nullptr;
    QObject *const outer = g_making;
    g_making = object;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    g_making = outer;
    // An item that is not exposed has no interface of its own.
    if (!inner || inner->object() != object)
        return nullptr;
    return new EnabledStateInterface(item, inner);
}

} // namespace

void AccessibleEnabledState::install()
{
    // Installed after Qt Quick's own factories (made when its libraries load), so asked first.
    QAccessible::installFactory(enabledStateFactory);
}

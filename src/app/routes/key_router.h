#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

Q_DECLARE_LOGGING_CATEGORY(lcKeys)

// The window's back key and Escape, one rule for every pop-up of the app.
//
// The back key is the mouse's back button, Alt+Left (and the platform's Back key); the pages' back arrows
// call the page's rule directly. Escape is not the back key.
//   back:   the topmost pop-up closes; with none open, backRequested() (the page's back rule, then the route
//           closes; on the tab shell its two-press rule).
//   Ctrl+Q: the program ends through its one shut-down path, as by the window's close button.
//   Escape: the topmost pop-up closes; with none open, a focused text field loses the focus; with neither,
//           escapeRequested() (the page leaves unless it holds unsaved input). Escape never ends the program.
//
// Pop-ups are the window's open Popup, Menu, Drawer and Dialog objects, the topmost first (by z, then the
// latest opened); one that fades out after its close no longer counts. A pop-up takes part as it is: one
// whose closePolicy has CloseOnEscape is closed; a pop-up with a function handleEscape() has it called
// instead (true: the key was used; false: the pop-up is closed); a modal one that cannot be closed (a
// loading indicator) takes the key and nothing happens;
// tool tips and pop-ups that are neither closable nor modal (the toast) are passed over.
//
// A left press where no control lies (the page's or a list's empty part, a label) and no pop-up is open
// asks the page (pressedOutsideControls()): by default a focused text field lets the focus go.
//
// It also tells which item shows the focus ring: the item that took the focus by the keyboard (Tab,
// Shift+Tab, a shortcut, or the arrow keys of a list), until the focus leaves it or the mouse is pressed.
class KeyRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *focusRingItem READ focusRingItem NOTIFY focusRingItemChanged)

public:
    explicit KeyRouter(QObject *parent = nullptr);
    ~KeyRouter() override;

    static KeyRouter *instance();
    static KeyRouter *create(class QQmlEngine *, class QJSEngine *);

    // The window whose keys and back button go through the rule (one at a time; null detaches).
    Q_INVOKABLE void attachWindow(QQuickWindow *window);
    QQuickWindow *window() const { return m_window; }

    // The rules themselves, as the keys run them.
    Q_INVOKABLE void pressBack();
    Q_INVOKABLE void pressEscape();

    // Closes the topmost pop-up that the rule closes. True when the key is used up by a pop-up (closed, or a
    // modal one that cannot be closed).
    Q_INVOKABLE bool closeTopPopup();
    // Whether a pop-up that the rule would act on is open.
    Q_INVOKABLE bool hasOpenPopup() const;

    QQuickItem *focusRingItem() const { return m_ring; }

    // Takes the focus from an editable text field that holds it; false when none does.
    Q_INVOKABLE bool clearTextFocus();
    // The control at a point of the window's scene (a button, a field, a row that acts), or null.
    QQuickItem *controlAt(const QPointF &scenePos) const;

Q_SIGNALS:
    // No pop-up took the key: the current page's rules run (the routes host listens).
    void backRequested();
    void escapeRequested();
    void focusRingItemChanged();
    void pressedOutsideControls();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Key { None, Back, Escape, Quit };
    static Key keyOf(const QEvent *event);
    QQuickItem *overlay();
    void watchOverlay(QQuickItem *overlay);
    void stampShown(QQuickItem *popupItem);
    QList<QObject *> openPopups() const;
    void setRing(QQuickItem *item);

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    // When each pop-up item of the overlay was last shown: the latest opened of equal z is on top.
    QHash<const QQuickItem *, quint64> m_shown;
    quint64 m_clock = 0;
    QPointer<QQuickItem> m_ring;
    int m_heldKey = 0;
};

#pragma once

#include "app/modules/tabs/controllers/tab_list_controller.h"

class RouteScope;

// The stock list's controller. This is the part that the tab shell drives; the list itself lands with the
// stock list screen.
class HomestockController : public TabListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

public:
    explicit HomestockController(RouteScope &scope, QObject *parent = nullptr);

    RouteScope &scope() const { return m_scope; }

    // Closes the open swipe pane at once and takes the focus from the search field.
    Q_INVOKABLE virtual void cancelUIoP() {}
    Q_INVOKABLE virtual void openDrawer() {}
    Q_INVOKABLE virtual void closeDrawer() {}
    // The tab shell's deep-link operations "meetbs", "nearbs" and "search".
    virtual void deeplinkMeetBS() {}
    virtual void deeplinkNearBS() {}
    virtual void deeplinkSearch() {}

private:
    RouteScope &m_scope;
};

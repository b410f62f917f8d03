#pragma once

#include "app/modules/tabs/controllers/tab_list_controller.h"

class RouteScope;

// The notes list's controller. This is the part that the tab shell drives; the list itself lands with the
// notes list screen.
class HomenoteController : public TabListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

public:
    explicit HomenoteController(RouteScope &scope, QObject *parent = nullptr);

    RouteScope &scope() const { return m_scope; }

private:
    RouteScope &m_scope;
};

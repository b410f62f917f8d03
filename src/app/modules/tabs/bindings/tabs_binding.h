#pragma once

class QObject;
class RouteScope;

// Registers, lazily and in this order, the tab shell's controller and the controllers of its two lists; all
// three live as long as the tab shell.
struct TabsBinding
{
    static QObject *dependencies(RouteScope &scope);
};

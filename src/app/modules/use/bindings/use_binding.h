#pragma once

class QObject;
class RouteScope;

// Registers the user-guide route's controller lazily.
struct UseBinding
{
    static QObject *dependencies(RouteScope &scope);
};

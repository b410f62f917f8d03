#pragma once

class QObject;
class RouteScope;

// Registers the messagelist route's controller lazily.
struct MessagelistBinding
{
    static QObject *dependencies(RouteScope &scope);
};

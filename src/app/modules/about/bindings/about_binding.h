#pragma once

class QObject;
class RouteScope;

// Registers the about route's controller lazily.
struct AboutBinding
{
    static QObject *dependencies(RouteScope &scope);
};

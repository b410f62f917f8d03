#pragma once

class QObject;
class RouteScope;

// Registers the homestock route's controller lazily.
struct HomestockBinding
{
    static QObject *dependencies(RouteScope &scope);
};

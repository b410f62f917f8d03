#pragma once

class QObject;
class RouteScope;

// Registers the simplesel route's controller lazily.
struct SimpleselBinding
{
    static QObject *dependencies(RouteScope &scope);
};

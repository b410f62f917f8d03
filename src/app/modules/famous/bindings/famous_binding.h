#pragma once

class QObject;
class RouteScope;

// Registers the sayings route's controller lazily.
struct FamousBinding
{
    static QObject *dependencies(RouteScope &scope);
};

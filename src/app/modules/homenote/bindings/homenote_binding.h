#pragma once

class QObject;
class RouteScope;

// Registers the homenote route's controller lazily.
struct HomenoteBinding
{
    static QObject *dependencies(RouteScope &scope);
};

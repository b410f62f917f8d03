#pragma once

class QObject;
class RouteScope;

// Registers the data-source page's controller lazily.
struct DatesourceBinding
{
    static QObject *dependencies(RouteScope &scope);
};

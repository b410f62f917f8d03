#pragma once

class QObject;
class RouteScope;

// Registers the trade list's controller lazily, over the open database.
struct TradelistBinding
{
    static QObject *dependencies(RouteScope &scope);
};

#pragma once

class QObject;
class RouteScope;

// Registers the stock note page's controller lazily.
struct StocknoteBinding
{
    static QObject *dependencies(RouteScope &scope);
};

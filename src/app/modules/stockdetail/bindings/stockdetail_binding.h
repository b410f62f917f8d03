#pragma once

class QObject;
class RouteScope;

// Registers the stock detail route's controller lazily.
struct StockdetailBinding
{
    static QObject *dependencies(RouteScope &scope);
};

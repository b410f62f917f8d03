#pragma once

class QObject;
class RouteScope;

// Registers the stock editor's controller of one open page lazily, over the open database.
struct StockeditBinding
{
    static QObject *dependencies(RouteScope &scope);
};

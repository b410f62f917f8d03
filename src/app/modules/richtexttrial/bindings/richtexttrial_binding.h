#pragma once

class QObject;
class RouteScope;

// Registers the rich-text trial page's controller lazily.
struct RichtexttrialBinding
{
    static QObject *dependencies(RouteScope &scope);
};

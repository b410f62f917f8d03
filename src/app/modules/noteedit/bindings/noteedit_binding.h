#pragma once

class QObject;
class RouteScope;

// Registers the note editor's controller lazily when its route opens.
struct NoteeditBinding
{
    static QObject *dependencies(RouteScope &scope);
};

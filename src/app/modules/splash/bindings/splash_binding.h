#pragma once

class QObject;
class RouteScope;

// Registers the splash route's controller lazily.
struct SplashBinding
{
    static QObject *dependencies(RouteScope &scope);
};

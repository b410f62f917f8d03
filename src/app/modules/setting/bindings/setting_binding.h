#pragma once

class QObject;
class RouteScope;

// Registers the setting route's controller lazily.
struct SettingBinding
{
    static QObject *dependencies(RouteScope &scope);
};

#pragma once

class QObject;
class RouteScope;

// Registers the messagesetting route's controller lazily.
struct MessagesettingBinding
{
    static QObject *dependencies(RouteScope &scope);
};

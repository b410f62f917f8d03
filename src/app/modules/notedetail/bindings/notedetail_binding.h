#pragma once

class QObject;
class RouteScope;

// Registers the note detail route's controller lazily.
struct NotedetailBinding
{
    static QObject *dependencies(RouteScope &scope);
};

#pragma once

// Interfaces that a route's main controller may implement; the navigator looks for them with dynamic_cast.

// Told when its route becomes the top page (fully visible) and when another page covers it.
class RouteVisibility
{
public:
    virtual ~RouteVisibility() = default;
    virtual void routeShown() = 0;
    virtual void routeHidden() = 0;
};

// A page that may hold unsaved input. Before pages are closed without the user asking for it (a link that
// closes all pages), every open page with a leave check is asked; a page with unsaved changes keeps the
// pages open and shows its own question.
class LeaveCheck
{
public:
    virtual ~LeaveCheck() = default;
    virtual bool hasUnsavedChanges() const = 0;
    virtual void askBeforeLeaving() = 0;
};

// Told when its route closes (the page may still be on screen while it leaves).
class RouteClosing
{
public:
    virtual ~RouteClosing() = default;
    virtual void routeClosed() = 0;
};

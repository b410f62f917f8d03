#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

class QObject;
class RouteScope;

enum class RouteTransition { RightToLeft, DownToUp, Zoom };

// One named route: its page view and the binding that registers its controllers. The binding returns the
// controller that the page view is bound to (nullptr for a page without one).
struct AppRoute
{
    QString name;
    QUrl view;
    RouteTransition transition = RouteTransition::RightToLeft;
    QObject *(*binding)(RouteScope &scope) = nullptr;
};

class AppPages
{
public:
    // Every named route, in table order.
    static const QList<AppRoute> &routes();
    // nullptr for a name that is not a route.
    static const AppRoute *route(QStringView name);
    static QString transitionName(RouteTransition transition);

    // Handles a link that the operating system handed over; returns at once (see DeepLinkHandler).
    static void handleDeepLink(const QString &link);
};

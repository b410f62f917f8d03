#pragma once

#include "common/web/web_view_page.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class Registry;
struct AppRoute;
class RouteScope;

// Named navigation with one argument. The navigator keeps the stack of open routes and their controllers;
// the routes host (a StackView) follows its signals and reports its page items back, so that a closed
// route's controllers are deleted only after its page is gone. Without an attached view (tests) they are
// deleted as the route closes. It is the host of the in-app web pages.
class AppNavigator : public QObject, public WebPageHost
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY currentRouteChanged)
    Q_PROPERTY(QVariant currentArgument READ currentArgument NOTIFY currentRouteChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentRouteChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    // Over the app's route table unless another one is given (tests); the table must outlive the navigator.
    explicit AppNavigator(Registry &registry, const QList<AppRoute> *routes = nullptr,
                          QObject *parent = nullptr);
    ~AppNavigator() override;

    // The application's navigator, over the application's registry.
    static AppNavigator *instance();
    static AppNavigator *create(class QQmlEngine *, class QJSEngine *);

    // The QML view of a route; an empty URL for an unknown route.
    static QUrl viewUrl(const QString &route);

    Registry &registry() const { return m_registry; }
    QString currentRoute() const;
    QVariant currentArgument() const;
    int depth() const { return int(m_entries.size()); }
    QStringList routeNames() const;
    // A view shows the routes.
    bool isReady() const { return m_viewAttached && !m_entries.empty(); }

    // Opens a route. Nothing happens (false) for an unknown route, or when the route is the current one and
    // was opened with an equal argument.
    Q_INVOKABLE bool toNamed(const QString &route, const QVariant &argument = {});
    // Pushes a page that is not a named route (the in-app web page); every push makes a new page.
    void pushPage(const AppRoute &page, const QVariant &argument);
    WebViewPage *pushWebPage(const QVariantMap &argument) override;
    bool closeWebPage(const WebViewPage *page) override;
    // Closes every route and opens the named one.
    Q_INVOKABLE bool offAllNamed(const QString &route, const QVariant &argument = {});
    // Closes the current route; the first route stays.
    Q_INVOKABLE void back();
    Q_INVOKABLE bool canGoBack() const { return m_entries.size() > 1; }

    // Asks the open pages with a leave check, from the top: true when none holds unsaved changes. Otherwise
    // the first that does shows its own question and false is returned.
    bool confirmLeaveAll();
    // Whether an open page with a leave check holds unsaved changes (nobody is asked).
    bool hasUnsavedPages() const;

    // The controller that the page of the current route is bound to.
    QObject *currentController() const;

    // Called by the routes host.
    Q_INVOKABLE void attachView();
    Q_INVOKABLE void detachView();
    // The page item that shows a route; its route's controllers are deleted once both are gone.
    Q_INVOKABLE void trackPage(int routeId, QObject *page);

Q_SIGNALS:
    void pushRequested(const QUrl &url, const QString &route, const QVariant &argument, int routeId,
                       QObject *controller, const QString &transition);
    void replaceAllRequested(const QUrl &url, const QString &route, const QVariant &argument, int routeId,
                             QObject *controller, const QString &transition);
    void popRequested(int routeId, const QString &transition);
    void currentRouteChanged();
    void readyChanged();

private:
    struct Entry;

    const AppRoute *findRoute(const QString &name) const;
    std::unique_ptr<Entry> makeEntry(const AppRoute *route, const QVariant &argument);
    void push(std::unique_ptr<Entry> entry);
    void retire(std::unique_ptr<Entry> entry);
    void releaseRetired(int routeId);
    void notifyShown(Entry *entry);
    void notifyHidden(Entry *entry);
    void changed(bool wasReady);

    Registry &m_registry;
    const QList<AppRoute> *m_routes;
    std::vector<std::unique_ptr<Entry>> m_entries;
    // Closed routes whose page is still on screen (a pop transition), by route id.
    QHash<int, RouteScope *> m_retired;
    QHash<int, QPointer<QObject>> m_pages;
    int m_nextId = 1;
    bool m_viewAttached = false;
};

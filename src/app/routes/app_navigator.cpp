#include "app/routes/app_navigator.h"

#include "app/routes/app_pages.h"
#include "app/routes/route_hooks.h"
#include "app/routes/route_scope.h"
#include "app/routes/web_view_route.h"
#include "utils/registry.h"

#include <QQmlEngine>

#include <algorithm>

struct AppNavigator::Entry
{
    int id = 0;
    const AppRoute *route = nullptr;
    QVariant argument;
    std::unique_ptr<RouteScope> scope;
    QPointer<QObject> controller;
};

AppNavigator::AppNavigator(Registry &registry, const QList<AppRoute> *routes, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_routes(routes ? routes : &AppPages::routes())
{
}

const AppRoute *AppNavigator::findRoute(const QString &name) const
{
    for (const AppRoute &r : *m_routes) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

AppNavigator::~AppNavigator()
{
    while (!m_entries.empty()) {
        std::unique_ptr<Entry> e = std::move(m_entries.back());
        m_entries.pop_back();
        e->scope.reset();
    }
    const auto retired = m_retired;
    m_retired.clear();
    qDeleteAll(retired);
}

AppNavigator *AppNavigator::instance()
{
    Registry &registry = Registry::global();
    AppNavigator *nav = registry.findOrPut<AppNavigator>([&registry] { return new AppNavigator(registry); });
    // Lower layers open web pages through the registry; the entry goes before the navigator does.
    if (!registry.isRegistered<WebPageHost>())
        registry.putUnowned<WebPageHost>(nav);
    return nav;
}

AppNavigator *AppNavigator::create(QQmlEngine *, QJSEngine *)
{
    AppNavigator *nav = instance();
    QQmlEngine::setObjectOwnership(nav, QQmlEngine::CppOwnership);
    return nav;
}

QUrl AppNavigator::viewUrl(const QString &route)
{
    const AppRoute *r = AppPages::route(route);
    return r ? r->view : QUrl();
}

QString AppNavigator::currentRoute() const
{
    return m_entries.empty() ? QString() : m_entries.back()->route->name;
}

QVariant AppNavigator::currentArgument() const
{
    return m_entries.empty() ? QVariant() : m_entries.back()->argument;
}

QStringList AppNavigator::routeNames() const
{
    QStringList names;
    for (const auto &e : m_entries)
        names << e->route->name;
    return names;
}

QObject *AppNavigator::currentController() const
{
    return m_entries.empty() ? nullptr : m_entries.back()->controller.data();
}

std::unique_ptr<AppNavigator::Entry> AppNavigator::makeEntry(const AppRoute *r, const QVariant &argument)
{
    auto e = std::make_unique<Entry>();
    e->id = m_nextId++;
    e->route = r;
    e->argument = argument;
    // The first open page of a route takes the plain registry entries; a further one (an editor opened from
    // an editor) gets its own tag so that each page keeps its own controller.
    bool taken = false;
    for (const auto &open : m_entries)
        taken = taken || open->route == r;
    const QString tag = taken ? QStringLiteral("#%1").arg(e->id) : QString();
    e->scope = std::make_unique<RouteScope>(m_registry, this, r->name, tag, argument);
    if (r->binding)
        e->controller = r->binding(*e->scope);
    return e;
}

bool AppNavigator::toNamed(const QString &route, const QVariant &argument)
{
    if (!findRoute(route))
        return false;
    if (!m_entries.empty() && m_entries.back()->route->name == route && m_entries.back()->argument == argument)
        return false;
    push(makeEntry(findRoute(route), argument));
    return true;
}

void AppNavigator::pushPage(const AppRoute &page, const QVariant &argument)
{
    push(makeEntry(&page, argument));
}

WebViewPage *AppNavigator::pushWebPage(const QVariantMap &argument)
{
    pushPage(WebViewRoute::page(), argument);
    return qobject_cast<WebViewPage *>(currentController());
}

bool AppNavigator::closeWebPage(const WebViewPage *page)
{
    if (!page || currentController() != page)
        return false;
    back();
    return true;
}

void AppNavigator::push(std::unique_ptr<Entry> e)
{
    const bool wasReady = isReady();
    Entry *below = m_entries.empty() ? nullptr : m_entries.back().get();
    Entry *top = e.get();
    m_entries.push_back(std::move(e));
    if (below)
        notifyHidden(below);
    Q_EMIT pushRequested(top->route->view, top->route->name, top->argument, top->id, top->controller,
                         AppPages::transitionName(top->route->transition));
    notifyShown(top);
    changed(wasReady);
}

bool AppNavigator::offAllNamed(const QString &route, const QVariant &argument)
{
    if (!findRoute(route))
        return false;
    const bool wasReady = isReady();
    // The old pages' controllers leave the registry before the new route registers its own.
    while (!m_entries.empty()) {
        std::unique_ptr<Entry> old = std::move(m_entries.back());
        m_entries.pop_back();
        retire(std::move(old));
    }
    std::unique_ptr<Entry> e = makeEntry(findRoute(route), argument);
    Entry *top = e.get();
    m_entries.push_back(std::move(e));
    Q_EMIT replaceAllRequested(top->route->view, top->route->name, top->argument, top->id, top->controller,
                               AppPages::transitionName(top->route->transition));
    notifyShown(top);
    changed(wasReady);
    return true;
}

void AppNavigator::back()
{
    if (m_entries.size() < 2)
        return;
    const bool wasReady = isReady();
    std::unique_ptr<Entry> top = std::move(m_entries.back());
    m_entries.pop_back();
    const int id = top->id;
    const QString transition = AppPages::transitionName(top->route->transition);
    retire(std::move(top));
    Q_EMIT popRequested(id, transition);
    notifyShown(m_entries.back().get());
    changed(wasReady);
}

bool AppNavigator::confirmLeaveAll()
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        auto *check = dynamic_cast<LeaveCheck *>((*it)->controller.data());
        if (check && check->hasUnsavedChanges()) {
            check->askBeforeLeaving();
            return false;
        }
    }
    return true;
}

bool AppNavigator::hasUnsavedPages() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const std::unique_ptr<Entry> &e) {
        const auto *check = dynamic_cast<const LeaveCheck *>(e->controller.data());
        return check && check->hasUnsavedChanges();
    });
}

void AppNavigator::retire(std::unique_ptr<Entry> entry)
{
    if (auto *closing = dynamic_cast<RouteClosing *>(entry->controller.data()))
        closing->routeClosed();
    entry->scope->retire();
    const int id = entry->id;
    RouteScope *scope = entry->scope.release();
    // The controllers outlive their route only while its page is still on screen.
    if (!m_viewAttached || !m_pages.value(id)) {
        m_pages.remove(id);
        delete scope;
        return;
    }
    m_retired.insert(id, scope);
}

void AppNavigator::releaseRetired(int routeId)
{
    m_pages.remove(routeId);
    if (RouteScope *scope = m_retired.take(routeId))
        delete scope;
}

void AppNavigator::trackPage(int routeId, QObject *page)
{
    if (!page)
        return;
    m_pages.insert(routeId, page);
    connect(page, &QObject::destroyed, this, [this, routeId] { releaseRetired(routeId); });
}

void AppNavigator::attachView()
{
    const bool wasReady = isReady();
    m_viewAttached = true;
    if (wasReady != isReady())
        Q_EMIT readyChanged();
}

void AppNavigator::detachView()
{
    const bool wasReady = isReady();
    m_viewAttached = false;
    // The view and its pages go: close every route.
    while (!m_entries.empty()) {
        std::unique_ptr<Entry> old = std::move(m_entries.back());
        m_entries.pop_back();
        retire(std::move(old));
    }
    const auto retired = m_retired;
    m_retired.clear();
    m_pages.clear();
    qDeleteAll(retired);
    Q_EMIT currentRouteChanged();
    if (wasReady != isReady())
        Q_EMIT readyChanged();
}

void AppNavigator::notifyShown(Entry *entry)
{
    if (auto *v = dynamic_cast<RouteVisibility *>(entry->controller.data()))
        v->routeShown();
}

void AppNavigator::notifyHidden(Entry *entry)
{
    if (auto *v = dynamic_cast<RouteVisibility *>(entry->controller.data()))
        v->routeHidden();
}

void AppNavigator::changed(bool wasReady)
{
    Q_EMIT currentRouteChanged();
    if (wasReady != isReady())
        Q_EMIT readyChanged();
}

#include "app/routes/web_view_route.h"

#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/route_hooks.h"
#include "app/routes/route_scope.h"
#include "common/web/web_view_page.h"

namespace {

// The web page as a route's controller: told when its route closes.
class RoutedWebViewPage final : public WebViewPage, public RouteClosing
{
public:
    using WebViewPage::WebViewPage;
    void routeClosed() override { pageClosed(); }
};

QObject *bindWebViewPage(RouteScope &scope)
{
    const QVariantMap arg = scope.argument().toMap();
    const auto kind = arg.value(QStringLiteral("kind")).toInt() == WebViewPage::HTMLTEXT ? WebViewPage::HTMLTEXT
                                                                                          : WebViewPage::URL;
    const QString title = arg.value(QStringLiteral("title")).toString();
    const QString content = arg.value(QStringLiteral("content")).toString();
    WebPageHost *host = scope.navigator();
    scope.lazyPut<WebViewPage>(
        [title, kind, content, host]() -> WebViewPage * { return new RoutedWebViewPage(title, kind, content, host); });
    return scope.find<WebViewPage>();
}

} // namespace

namespace WebViewRoute {

const AppRoute &page()
{
    static const AppRoute route{QStringLiteral("WebViewPage"), WebViewPage::viewUrl(), RouteTransition::RightToLeft,
                                &bindWebViewPage};
    return route;
}

} // namespace WebViewRoute

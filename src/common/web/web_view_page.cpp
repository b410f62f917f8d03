#include "common/web/web_view_page.h"

#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/route_scope.h"
#include "utils/url_launcher.h"
#include "utils/yd_hud.h"

Q_LOGGING_CATEGORY(lcWeb, "pelomar.web")

namespace {

QObject *bindWebViewPage(RouteScope &scope)
{
    const QVariantMap arg = scope.argument().toMap();
    const auto kind = arg.value(QStringLiteral("kind")).toInt() == WebViewPage::HTMLTEXT ? WebViewPage::HTMLTEXT
                                                                                          : WebViewPage::URL;
    const QString title = arg.value(QStringLiteral("title")).toString();
    const QString content = arg.value(QStringLiteral("content")).toString();
    AppNavigator *navigator = scope.navigator();
    scope.lazyPut<WebViewPage>(
        [title, kind, content, navigator] { return new WebViewPage(title, kind, content, navigator); });
    return scope.find<WebViewPage>();
}

bool isScheme(const QUrl &url, const char *scheme)
{
    return url.scheme() == QLatin1String(scheme);
}

} // namespace

WebViewPage::WebViewPage(const QString &title, WebViewType kind, const QString &content, AppNavigator *navigator,
                         QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_title(title)
    , m_kind(kind)
    , m_content(content)
    , m_initialUrl(initialUrlOf(kind, content))
{
}

WebViewPage::~WebViewPage()
{
    if (m_loadingId)
        YdHud::dismissLoading(m_loadingId);
}

const AppRoute &WebViewPage::pageRoute()
{
    static const AppRoute page{QStringLiteral("WebViewPage"),
                               QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/common/web/WebViewPageView.qml")),
                               RouteTransition::RightToLeft, &bindWebViewPage};
    return page;
}

QVariantMap WebViewPage::pageArgument(const QString &title, WebViewType kind, const QString &content)
{
    return {{QStringLiteral("flag"), true},
            {QStringLiteral("title"), title},
            {QStringLiteral("kind"), int(kind)},
            {QStringLiteral("content"), content}};
}

WebViewPage *WebViewPage::open(const QString &title, WebViewType kind, const QString &content,
                               AppNavigator *navigator)
{
    if (!navigator)
        navigator = AppNavigator::instance();
    if (!navigator)
        return nullptr;
    navigator->pushPage(pageRoute(), pageArgument(title, kind, content));
    return qobject_cast<WebViewPage *>(navigator->currentController());
}

QUrl WebViewPage::initialUrlOf(WebViewType kind, const QString &content)
{
    if (kind == HTMLTEXT) {
        return QUrl(QStringLiteral("data:text/html;charset=UTF-8,")
                        + QString::fromLatin1(QUrl::toPercentEncoding(content)),
                    QUrl::StrictMode);
    }
    return QUrl(content, QUrl::StrictMode);
}

bool WebViewPage::allowsNavigation(const QUrl &url, bool mainFrame, const QUrl &initialUrl)
{
    if (UrlLauncher::isWebAddress(url))
        return true;
    if (isScheme(url, "data"))
        return mainFrame && isScheme(initialUrl, "data") && url == initialUrl;
    if (!mainFrame && isScheme(url, "about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    return false;
}

bool WebViewPage::openInDesktopBrowser(const QUrl &url)
{
    if (!UrlLauncher::isWebAddress(url)) {
        qCInfo(lcWeb) << "not a web address, not opened:" << url.scheme();
        return false;
    }
    qCInfo(lcWeb) << "opening in the desktop browser:" << url.toString(QUrl::RemoveUserInfo);
    return UrlLauncher::open(url);
}

void WebViewPage::loadStarted()
{
    if (m_closed)
        return;
    closeLoading();
    m_loadingId = YdHud::showLoading(loadingSeconds, this);
    Q_EMIT loadingChanged();
}

void WebViewPage::loadFinished()
{
    closeLoading();
}

bool WebViewPage::acceptNavigation(const QUrl &url, bool mainFrame) const
{
    const bool allowed = allowsNavigation(url, mainFrame, m_initialUrl);
    if (!allowed)
        qCInfo(lcWeb) << "navigation refused:" << url.scheme() << (mainFrame ? "main frame" : "frame");
    return allowed;
}

void WebViewPage::newWindowRequested(const QUrl &url)
{
    openInDesktopBrowser(url);
}

void WebViewPage::engineFailed(const QString &reason)
{
    qCWarning(lcWeb) << "the web view is not available:" << reason;
    closeLoading();
    if (!m_engineAvailable)
        return;
    m_engineAvailable = false;
    Q_EMIT engineAvailableChanged();
}

bool WebViewPage::clickOpenInBrowser()
{
    return m_kind == URL && openInDesktopBrowser(m_initialUrl);
}

void WebViewPage::closeRequested()
{
    if (m_closed || !m_navigator || m_navigator->currentController() != this)
        return;
    m_navigator->back();
}

void WebViewPage::pageClosed()
{
    closeLoading();
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closedChanged();
}

void WebViewPage::closeLoading()
{
    if (!m_loadingId)
        return;
    const int id = m_loadingId;
    m_loadingId = 0;
    YdHud::dismissLoading(id);
    Q_EMIT loadingChanged();
}

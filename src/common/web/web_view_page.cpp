#include "common/web/web_view_page.h"

#include "common/web/web_engine_check.h"
#include "utils/registry.h"
#include "utils/url_launcher.h"
#include "utils/yd_hud.h"

Q_LOGGING_CATEGORY(lcWeb, "pelomar.web")

namespace {

bool isScheme(const QUrl &url, const char *scheme)
{
    return url.scheme() == QLatin1String(scheme);
}

} // namespace

WebViewPage::WebViewPage(const QString &title, WebViewType kind, const QString &content, WebPageHost *host,
                         QObject *parent)
    : QObject(parent)
    , m_host(host)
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

QUrl WebViewPage::viewUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/common/web/WebViewPageView.qml"));
}


QVariantMap WebViewPage::pageArgument(const QString &title, WebViewType kind, const QString &content)
{
    return {{QStringLiteral("flag"), true},
            {QStringLiteral("title"), title},
            {QStringLiteral("kind"), int(kind)},
            {QStringLiteral("content"), content}};
}

WebViewPage *WebViewPage::open(const QString &title, WebViewType kind, const QString &content, WebPageHost *host)
{
    if (!host)
        host = Registry::global().find<WebPageHost>();
    if (!host) {
        qCWarning(lcWeb) << "no page host: the web page is not opened";
        return nullptr;
    }
    return host->pushWebPage(pageArgument(title, kind, content));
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
    // The indicator blocks the page, never the way back from it.
    YdHud::setLoadingBack(m_loadingId, [this] { closeRequested(); });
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

void WebViewPage::newWindowRequested(const QUrl &url, bool userInitiated)
{
    if (!userInitiated) {
        qCInfo(lcWeb) << "new window refused, the user did not ask for it:" << url.scheme() << url.host();
        return;
    }
    openInDesktopBrowser(url);
}

void WebViewPage::javaScriptDialogRequested()
{
    qCInfo(lcWeb) << "the page shows a dialog: the loading indicator closes";
    closeLoading();
}

bool WebViewPage::checkEngine()
{
    if (!m_engineAvailable)
        return false;
    const QString missing = WebEngineCheck::missingPart();
    if (missing.isEmpty())
        return true;
    engineFailed(missing);
    return false;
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
    if (m_closed || !m_host)
        return;
    m_host->closeWebPage(this);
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

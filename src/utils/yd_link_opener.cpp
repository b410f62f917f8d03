#include "utils/yd_link_opener.h"

#include "common/langs/langs.h"
#include "common/web/web_view_page.h"
#include "utils/url_launcher.h"
#include "utils/yd_hud.h"

namespace {
constexpr int kTitleLength = 40;
}

LinkTarget linkTargetOf(const QString &href)
{
    LinkTarget target;
    const QUrl url(href.trimmed(), QUrl::StrictMode);
    if (!UrlLauncher::isWebAddress(url))
        return target;
    target.url = url;
    if (href.size() > kTitleLength) {
        // Never cut between the two halves of a character.
        const int cut = href.at(kTitleLength - 1).isHighSurrogate() ? kTitleLength - 1 : kTitleLength;
        target.title = href.left(cut) + QStringLiteral("...");
    } else {
        target.title = href;
    }
    return target;
}

bool openLinkInAppWebView(const QString &href, AppNavigator *navigator)
{
    const LinkTarget target = linkTargetOf(href);
    if (!target.isValid()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return false;
    }
    return WebViewPage::open(target.title, WebViewPage::URL, target.url.toString(QUrl::FullyEncoded), navigator)
        != nullptr;
}

bool YdLinkOpener::openLinkInAppWebView(const QString &href)
{
    return ::openLinkInAppWebView(href);
}

void YdLinkOpener::openWebViewPage(const QString &title, int kind, const QString &content)
{
    WebViewPage::open(title, kind == WebViewPage::HTMLTEXT ? WebViewPage::HTMLTEXT : WebViewPage::URL, content);
}

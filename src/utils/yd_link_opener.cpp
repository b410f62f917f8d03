#include "utils/yd_link_opener.h"

#include "common/langs/langs.h"
#include "common/web/web_view_page.h"
#include "utils/url_launcher.h"
#include "utils/yd_hud.h"

#include <string_view>

namespace {

constexpr int kTitleLength = 40;

// A typed or pasted address as a browser takes it: a space and | { } ^ " \ < > percent-encoded, not
// refused. Everything else is read strictly (a broken escape, a space in the host stay invalid).
QString encodeAsBrowsersDo(const QString &text)
{
    static constexpr char16_t unsafe[] = u" |{}^\"\\<>";
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (std::u16string_view(unsafe).find(c.unicode()) == std::u16string_view::npos)
            out += c;
        else
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

LinkTarget linkTargetOf(const QString &href)
{
    LinkTarget target;
    const QUrl url(encodeAsBrowsersDo(href.trimmed()), QUrl::StrictMode);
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

bool openLinkInAppWebView(const QString &href, WebPageHost *host)
{
    const LinkTarget target = linkTargetOf(href);
    if (!target.isValid()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return false;
    }
    return WebViewPage::open(target.title, WebViewPage::URL, target.url.toString(QUrl::FullyEncoded), host)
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

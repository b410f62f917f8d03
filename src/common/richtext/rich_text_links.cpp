#include "common/richtext/rich_text_links.h"

#include "common/richtext/rich_text_document.h"
#include "utils/stock_link_utils.h"
#include "utils/yd_link_opener.h"

#include <QDir>
#include <QFileInfo>

namespace RichTextLinks {

namespace {

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool isNetworkPath(const QString &path)
{
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

bool inside(const QString &path, const QString &root)
{
    return path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

bool isTappable(const QString &link)
{
    const QString l = link.trimmed().toLower();
    return l.startsWith(QLatin1String("pelomar://")) || l.startsWith(QLatin1String("http://"))
           || l.startsWith(QLatin1String("https://"));
}

LinkKind kindOf(const QString &link)
{
    const QString l = link.trimmed().toLower();
    // Every http or https link is the web page's to open; one that stays malformed there shows
    // "linkInvalid" rather than doing nothing.
    if (l.startsWith(QLatin1String("http://")) || l.startsWith(QLatin1String("https://")))
        return LinkKind::Web;
    if (StockLinkUtils::parseStockCodeFromLink(link))
        return LinkKind::Stock;
    return LinkKind::None;
}

bool openWebLink(const QString &link)
{
    if (kindOf(link) != LinkKind::Web) {
        qCWarning(lcRichText, "not a web address: not opened");
        return false;
    }
    return openLinkInAppWebView(link);
}

ImageSource resolveImageSource(const QString &source, const QString &assetRoot)
{
    ImageSource out;
    if (source.startsWith(QLatin1String("assets/"))) {
        const QString rel = source.mid(7);
        if (assetRoot.isEmpty() || rel.isEmpty() || rel.contains(u'\\') || rel.startsWith(u'/')
            || QDir::isAbsolutePath(rel) || (rel.size() >= 2 && rel[1] == u':'))
            return out;
        const QStringList parts = rel.split(u'/');
        if (parts.contains(QLatin1String("..")))
            return out;
        const QString root = QDir::cleanPath(QDir(assetRoot).absolutePath());
        const QString path = QDir::cleanPath(root + u'/' + rel);
        if (!inside(path, root))
            return out;
        // A link inside the folder must not lead out of it.
        const QFileInfo info(path);
        if (info.exists()) {
            const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
            if (canonicalRoot.isEmpty() || !inside(info.canonicalFilePath(), canonicalRoot))
                return out;
        }
        out.kind = ImageSource::Asset;
        out.path = path;
        return out;
    }
    const QString lower = source.trimmed().toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        const QUrl url(source.trimmed(), QUrl::StrictMode);
        if (isWebUrl(url)) {
            out.kind = ImageSource::Web;
            out.url = url;
        }
        return out;
    }
    if (lower.startsWith(QLatin1String("file:"))) {
        const QUrl url(source.trimmed(), QUrl::StrictMode);
        const QString host = url.host().toLower();
        if (!url.isValid() || !url.isLocalFile() || !(host.isEmpty() || host == QLatin1String("localhost")))
            return out;
        const QString path = url.toLocalFile();
        if (path.isEmpty() || isNetworkPath(path) || !QDir::isAbsolutePath(path))
            return out;
        out.kind = ImageSource::File;
        out.path = QDir::cleanPath(path);
        return out;
    }
    if (!source.isEmpty() && !isNetworkPath(source) && QDir::isAbsolutePath(source)) {
        out.kind = ImageSource::File;
        out.path = QDir::cleanPath(source);
    }
    return out;
}

} // namespace RichTextLinks

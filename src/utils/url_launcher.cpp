#include "utils/url_launcher.h"

#include "utils/registry.h"

#include <QDesktopServices>

bool UrlLauncher::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool UrlLauncher::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool UrlLauncher::open(const QUrl &url)
{
    return open(Registry::global(), url);
}

bool UrlLauncher::open(Registry &registry, const QUrl &url)
{
    if (!isWebAddress(url))
        return false;
    if (UrlLauncher *launcher = registry.find<UrlLauncher>())
        return launcher->launch(url);
    UrlLauncher desktop;
    return desktop.launch(url);
}

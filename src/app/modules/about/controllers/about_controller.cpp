#include "app/modules/about/controllers/about_controller.h"
#include "utils/future_utils.h"

#include "app/routes/app_navigator.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/web/web_view_page.h"
#include "utils/url_launcher.h"
#include "utils/yd_device_package_info.h"
#include "utils/yd_hud.h"
#include "utils/yd_link_opener.h"

AboutController::AboutController(AppNavigator *navigator, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
{
    // The version first, then the build number.
    FutureUtils::then(YdDevicePackageInfo::getVersion(), this, [this](const QString &version) {
        m_version = version;
        Q_EMIT versionChanged();
        Q_EMIT versionLineChanged();
        FutureUtils::then(YdDevicePackageInfo::getBuildNumber(), this, [this](const QString &build) {
            m_buildNumber = build;
            Q_EMIT buildNumberChanged();
            Q_EMIT versionLineChanged();
        });
    });
}

QString AboutController::versionLine() const
{
    return QStringLiteral("v") + m_version + QStringLiteral(" (") + m_buildNumber + u')';
}

QString AboutController::repositoryUrl()
{
    const GlobalService *settings = GlobalService::to();
    return settings ? settings->storedAddress(GlobalService::repositoryUrlKey) : QString();
}

QString AboutController::feedbackFormUrl()
{
    const GlobalService *settings = GlobalService::to();
    return settings ? settings->storedAddress(GlobalService::feedbackFormUrlKey) : QString();
}

void AboutController::toGithub()
{
    const LinkTarget target = linkTargetOf(repositoryUrl());
    if (!target.isValid()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return;
    }
    UrlLauncher::open(target.url);
}

void AboutController::toFeedback()
{
    const LinkTarget target = linkTargetOf(feedbackFormUrl());
    if (!target.isValid()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return;
    }
    WebViewPage::open(Langs::text(u"yijianfankui"), WebViewPage::URL, target.url.toString(QUrl::FullyEncoded),
                      m_navigator);
}

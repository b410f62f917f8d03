/*
 * Waits a moment after the page is shown, reads the stored consent flag and then either opens the
 * tab shell or raises the consent dialog. Control runs from routeShown() through onReady() and
 * _loadData() to _checkPrivacyPolicyAgreement(). Agreeing stores the flag and takes the same way
 * to the tabs; disagreeing or going back asks to close the app. The page links in the dialog's
 * text are resolved by openLink() against the same anchors the text was built from.
 */
#include "app/modules/splash/controllers/splash_controller.h"

#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/web/web_view_page.h"
#include "utils/app_exit.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"
#include "utils/yd_link_opener.h"

#include <QTimer>

SplashController::SplashController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
{
}

QString SplashController::dialogTitle()
{
    return QStringLiteral("Privacy Policy");
}

namespace {
// dialogMessage(), links() and openLink() share these anchors, so a link and its target cannot
// drift apart. The names serve as link text and as page title.
const QString agreementHref = QStringLiteral("agreement");
const QString privacyHref = QStringLiteral("privacy");
const QString agreementName = QStringLiteral("User Agreement");
const QString privacyName = QStringLiteral("Privacy Policy");
}

QString SplashController::dialogMessage()
{
    const QString link = QStringLiteral("<a href=\"%1\" style=\"color:#1e6fd9;text-decoration:underline\">%2</a>");
    return QStringLiteral("Thank you for trusting and using pelomar. In accordance with the latest legal "
                          "requirements, we have updated the 《")
           + link.arg(agreementHref, agreementName) + QStringLiteral("》And《")
           + link.arg(privacyHref, privacyName)
           + QStringLiteral("》, we are sending this tip to you. Please read carefully and fully understand our "
                            "principles for handling your personal information.<br><br>If you click "
                            "\"Agree,\" it means you have read and agreed to the updated terms and policies. "
                            "We will strictly use your personal information in accordance with the terms you "
                            "have agreed to, in order to provide you with better service.");
}

QVariantList SplashController::links()
{
    return {QVariantMap{{QStringLiteral("href"), agreementHref}, {QStringLiteral("name"), agreementName}},
            QVariantMap{{QStringLiteral("href"), privacyHref}, {QStringLiteral("name"), privacyName}}};
}

bool SplashController::hasAgreed()
{
    return YdCache::getInstance()->getSP<bool>(CacheKeys::has_agreed_privacy_policy).value_or(false);
}

QString SplashController::agreementUrl() const
{
    const GlobalService *settings = m_scope.registry().find<GlobalService>();
    const QString site = settings ? settings->storedAddress(privacyPolicyUrlKey) : QString();
    // An address that linkTargetOf() does not accept ends as the empty text, which openAgreement()
    // turns into a toast.
    const LinkTarget target = linkTargetOf(site);
    if (!target.isValid())
        return {};
    QUrl url = target.url;
    // Path, query and fragment are all overwritten, so what the setting holds behind the host has
    // no effect: a setting ending in /a?b=1#c still leads to /protocol.html?type=app_service.
    url.setPath(QStringLiteral("/protocol.html"));
    url.setQuery(QStringLiteral("type=app_service"));
    url.setFragment({});
    return url.toString(QUrl::FullyEncoded);
}

void SplashController::routeShown()
{
    BaseController::routeShown();
    onReady();
}

void SplashController::onReady()
{
    // A page shown again comes through here again; the flag keeps the wait and the check from
    // starting twice.
    if (m_ready)
        return;
    m_ready = true;
    _loadData();
}

void SplashController::_loadData()
{
    // The timer is tied to this controller, so a page destroyed during the wait is not called
    // back.
    QTimer::singleShot(m_delayMs, this, [this] { _checkPrivacyPolicyAgreement(); });
}

void SplashController::_checkPrivacyPolicyAgreement()
{
    if (hasAgreed())
        _navigateToHomePage();
    else
        _showPrivacyPolicyDialog();
}

void SplashController::_navigateToHomePage()
{
    // Closes the dialog for the path from clickAgree(); with consent stored earlier it was never
    // opened and nothing is signalled.
    setDialogVisible(false);
    if (AppNavigator *nav = m_scope.navigator())
        nav->offAllNamed(QStringLiteral("/tabs"));
}

void SplashController::_showPrivacyPolicyDialog()
{
    setDialogVisible(true);
}

void SplashController::setDialogVisible(bool visible)
{
    if (m_dialogVisible == visible)
        return;
    m_dialogVisible = visible;
    Q_EMIT dialogVisibleChanged();
}

void SplashController::openAgreement(const QString &title)
{
    const QString url = agreementUrl();
    if (url.isEmpty()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return;
    }
    WebViewPage::open(title, WebViewPage::URL, url, m_scope.navigator());
}

void SplashController::_toUserAgreementPage()
{
    openAgreement(agreementName);
}

void SplashController::_toPrivacyPage()
{
    openAgreement(privacyName);
}

void SplashController::openLink(const QString &href)
{
    if (href == agreementHref)
        _toUserAgreementPage();
    else if (href == privacyHref)
        _toPrivacyPage();
}

void SplashController::clickAgree()
{
    // Stored before the tabs open, so that the next hasAgreed() finds the consent and skips the
    // dialog.
    YdCache::getInstance()->setSPBool(CacheKeys::has_agreed_privacy_policy, true);
    _navigateToHomePage();
}

void SplashController::requestExit()
{
    if (m_exitRequest)
        m_exitRequest();
    else
        AppExit::request();
}

void SplashController::clickDisagree()
{
    requestExit();
}

bool SplashController::backPressed()
{
    // False tells the caller that the key was not used here, as during the wait before the dialog.
    if (!m_dialogVisible)
        return false;
    setDialogVisible(false);
    requestExit();
    return true;
}

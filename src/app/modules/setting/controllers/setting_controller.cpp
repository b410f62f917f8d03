/*
 * Supplies the texts of the settings rows and passes taps on to the global settings service, to
 * other routes or to the name-list refresh. The texts are worked out from the service at each
 * read, so no copy here can go stale; the constructor ties the service's change signals and the
 * language change to one signal that makes the page read again. The service and the navigator are
 * looked up at each use and may be absent: the texts then show defaults, and the taps that need
 * them do nothing.
 */
#include "app/modules/setting/controllers/setting_controller.h"

#include "app/modules/simplesel/controllers/simplesel_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/services/stock_name_service.h"
#include "utils/future_utils.h"
#include "utils/yd_hud.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSetting, "pelomar.setting")

SettingController::SettingController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
{
    if (GlobalService *s = settings()) {
        // These feed one signal because the three text properties share textsChanged as their
        // notifier: a change of one setting makes the page read all three again.
        connect(s, &GlobalService::themeModeChanged, this, &SettingController::textsChanged);
        connect(s, &GlobalService::localeChanged, this, &SettingController::textsChanged);
        connect(s, &GlobalService::appLocaleSwitched, this, &SettingController::textsChanged);
        connect(s, &GlobalService::nearBSPointChanged, this, &SettingController::textsChanged);
    }
    // The row texts are translated when read, so a new language has to announce them too, even
    // when no setting changed.
    connect(Lang::instance(), &Lang::languageChanged, this, &SettingController::textsChanged);
}

GlobalService *SettingController::settings() const
{
    return m_scope.registry().find<GlobalService>();
}

QString SettingController::themeText() const
{
    const GlobalService *s = settings();
    // System stands in when the service is absent and falls through to the last return.
    switch (s ? s->themeMode() : GlobalService::ThemeMode::System) {
    case GlobalService::ThemeMode::Dark:
        return Langs::text(u"yikaiqi");
    case GlobalService::ThemeMode::Light:
        return Langs::text(u"yiguanbi");
    case GlobalService::ThemeMode::System:
        break;
    }
    return Langs::text(u"gensuixitong");
}

QString SettingController::languageText() const
{
    const GlobalService *s = settings();
    const QLocale locale = s ? s->locale() : Langs::locale();
    return locale.language() == QLocale::Chinese ? Langs::text(u"zhongwen") : QStringLiteral("English");
}

QString SettingController::nearPointText() const
{
    const GlobalService *s = settings();
    const double point = s ? s->nearBSPoint() : GlobalService::defaultNearBSPoint;
    // Rounding is needed because the product can be inexact: 0.07 * 100 comes out a little above 7
    // and still shows as "7%".
    return QString::number(qRound(point * 100)) + u'%';
}

void SettingController::clickTheme()
{
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/simplesel"), QVariantMap{{QStringLiteral("type"), SimpleselController::themeType}});
}

void SettingController::clickLanguage()
{
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/simplesel"),
                     QVariantMap{{QStringLiteral("type"), SimpleselController::languageType}});
}

void SettingController::clickNearPoint()
{
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/simplesel"),
                     QVariantMap{{QStringLiteral("type"), SimpleselController::nearPointsType}});
}

void SettingController::clickFamous()
{
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/famous"));
}

void SettingController::clickLof()
{
    if (GlobalService *s = settings())
        s->changeLofEnabled(!s->lofEnabled());
}

void SettingController::setLofEnabled(bool enabled)
{
    GlobalService *s = settings();
    // Setting the value already in force changes nothing, so a switch that reports its state back
    // cannot start another change.
    if (s && s->lofEnabled() != enabled)
        s->changeLofEnabled(enabled);
}

void SettingController::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void SettingController::refreshAllStockCodes()
{
    if (m_refreshing)
        return;
    setRefreshing(true);
    // Bound to this controller: a page closed meanwhile gets neither the toast nor the flag.
    m_lastRefresh = FutureUtils::then(StockNameService::refreshStockMap([](int, int) {}), this,
                                      [this](QFuture<StockNameMap> done) {
                                          setRefreshing(false);
                                          qsizetype entries = 0;
                                          try {
                                              // result() rethrows what the refresh threw. The
                                              // error is logged and entries stays 0, which the
                                              // test below reports as a failure, just like an
                                              // answer that holds no names.
                                              entries = done.result().size();
                                          } catch (const std::exception &e) {
                                              qCWarning(lcSetting) << "the name-list refresh failed:" << e.what();
                                          } catch (...) {
                                              qCWarning(lcSetting) << "the name-list refresh failed";
                                          }
                                          if (entries == 0) {
                                              YdHud::showToast(Langs::text(u"quanlianggupiaoshuaxinshibai"));
                                              return;
                                          }
                                          QString text = Langs::text(u"quanlianggupiaoshuaxinchenggong");
                                          const qsizetype at = text.indexOf(QLatin1String("%s"));
                                          // With 5000 entries the first "%s" becomes "5000"; a
                                          // translation without the mark is shown as it stands.
                                          if (at >= 0)
                                              text.replace(at, 2, QString::number(entries));
                                          YdHud::showToast(text);
                                      });
}

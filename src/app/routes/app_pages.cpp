#include "app/routes/app_pages.h"

#include "app/modules/about/bindings/about_binding.h"
#include "app/modules/datesource/bindings/datesource_binding.h"
#include "app/modules/famous/bindings/famous_binding.h"
#include "app/modules/homenote/bindings/homenote_binding.h"
#include "app/modules/homestock/bindings/homestock_binding.h"
#include "app/modules/messagelist/bindings/messagelist_binding.h"
#include "app/modules/messagesetting/bindings/messagesetting_binding.h"
#include "app/modules/notedetail/bindings/notedetail_binding.h"
#include "app/modules/noteedit/bindings/noteedit_binding.h"
#include "app/modules/richtexttrial/bindings/richtexttrial_binding.h"
#include "app/modules/setting/bindings/setting_binding.h"
#include "app/modules/simplesel/bindings/simplesel_binding.h"
#include "app/modules/splash/bindings/splash_binding.h"
#include "app/modules/stockdetail/bindings/stockdetail_binding.h"
#include "app/modules/stockedit/bindings/stockedit_binding.h"
#include "app/modules/stocknote/bindings/stocknote_binding.h"
#include "app/modules/tabs/bindings/tabs_binding.h"
#include "app/modules/tradelist/bindings/tradelist_binding.h"
#include "app/modules/use/bindings/use_binding.h"
#include "app/routes/deep_link_handler.h"

namespace {

QUrl viewUrl(const char *module, const char *view)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/app/modules/%1/views/%2.qml")
                    .arg(QLatin1String(module), QLatin1String(view)));
}

QList<AppRoute> makeRoutes()
{
    using T = RouteTransition;
    // Screens whose module is not built yet have no binding: their page is a placeholder.
    QList<AppRoute> routes{
        {QStringLiteral("/tabs"), viewUrl("tabs", "TabsView"), T::RightToLeft, &TabsBinding::dependencies},
        {QStringLiteral("/homestock"), viewUrl("homestock", "HomestockView"), T::RightToLeft,
         &HomestockBinding::dependencies},
        {QStringLiteral("/homenote"), viewUrl("homenote", "HomenoteView"), T::RightToLeft,
         &HomenoteBinding::dependencies},
        {QStringLiteral("/stockdetail"), viewUrl("stockdetail", "StockdetailView"), T::RightToLeft,
         &StockdetailBinding::dependencies},
        {QStringLiteral("/notedetail"), viewUrl("notedetail", "NotedetailView"), T::RightToLeft,
         &NotedetailBinding::dependencies},
        {QStringLiteral("/splash"), viewUrl("splash", "SplashView"), T::RightToLeft,
         &SplashBinding::dependencies},
        {QStringLiteral("/setting"), viewUrl("setting", "SettingView"), T::RightToLeft,
         &SettingBinding::dependencies},
        {QStringLiteral("/about"), viewUrl("about", "AboutView"), T::RightToLeft,
         &AboutBinding::dependencies},
        {QStringLiteral("/simplesel"), viewUrl("simplesel", "SimpleselView"), T::RightToLeft,
         &SimpleselBinding::dependencies},
        {QStringLiteral("/stockedit"), viewUrl("stockedit", "StockeditView"), T::RightToLeft,
         &StockeditBinding::dependencies},
        {QStringLiteral("/stocknote"), viewUrl("stocknote", "StocknoteView"), T::DownToUp,
         &StocknoteBinding::dependencies},
        {QStringLiteral("/noteedit"), viewUrl("noteedit", "NoteeditView"), T::Zoom,
         &NoteeditBinding::dependencies},
        {QStringLiteral("/use"), viewUrl("use", "UseView"), T::RightToLeft, &UseBinding::dependencies},
        {QStringLiteral("/datesource"), viewUrl("datesource", "DatesourceView"), T::RightToLeft,
         &DatesourceBinding::dependencies},
        {QStringLiteral("/famous"), viewUrl("famous", "FamousView"), T::RightToLeft,
         &FamousBinding::dependencies},
        {QStringLiteral("/tradelist"), viewUrl("tradelist", "TradelistView"), T::RightToLeft,
         &TradelistBinding::dependencies},
        {QStringLiteral("/messagelist"), viewUrl("messagelist", "MessagelistView"), T::RightToLeft,
         &MessagelistBinding::dependencies},
        {QStringLiteral("/messagesetting"), viewUrl("messagesetting", "MessagesettingView"), T::RightToLeft,
         &MessagesettingBinding::dependencies},
    };
    // The rich-text trial page, for the journeys only (opened at start, see main.cpp).
    if (qEnvironmentVariable("PELOMAR_TRIAL_ROUTE") == QLatin1String("/richtexttrial"))
        routes.append({QStringLiteral("/richtexttrial"), viewUrl("richtexttrial", "RichtexttrialView"), T::RightToLeft,
                       &RichtexttrialBinding::dependencies});
    return routes;
}

} // namespace

const QList<AppRoute> &AppPages::routes()
{
    static const QList<AppRoute> table = makeRoutes();
    return table;
}

const AppRoute *AppPages::route(QStringView name)
{
    for (const AppRoute &r : routes()) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

QString AppPages::transitionName(RouteTransition transition)
{
    switch (transition) {
    case RouteTransition::DownToUp:
        return QStringLiteral("downToUp");
    case RouteTransition::Zoom:
        return QStringLiteral("zoom");
    case RouteTransition::RightToLeft:
        break;
    }
    return QStringLiteral("rightToLeft");
}

void AppPages::handleDeepLink(const QString &link)
{
    DeepLinkHandler::instance().handle(link);
}

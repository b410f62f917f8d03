#include "app/routes/deep_link_handler.h"

#include "app/routes/app_navigator.h"
#include "app/routes/deep_link.h"
#include "common/langs/langs.h"
#include "common/services/stock_name_service.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"

#include <QPointer>
#include <QTimer>

DeepLinkHandler::DeepLinkHandler(AppNavigator *navigator, Services services, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
    , m_services(std::move(services))
{
}

DeepLinkHandler &DeepLinkHandler::instance()
{
    // The navigator is registered first, so it outlives the handler.
    AppNavigator *navigator = AppNavigator::instance();
    return *Registry::global().findOrPut<DeepLinkHandler>(
        [navigator] { return new DeepLinkHandler(navigator, appServices()); });
}

DeepLinkHandler::Services DeepLinkHandler::appServices()
{
    Services s;
    s.toast = [](const QString &text, int seconds) { YdHud::showToast(text, seconds); };
    s.selectedDataSource = [] { return YdCache::get<QString>(CacheKeys::selectedDateSourceKey).value_or(QString()); };
    s.detectStockCode = [](const QString &text) {
        return StockNameService::detectStockCode(text).value_or(QString());
    };
    return s;
}

void DeepLinkHandler::handle(const QString &link)
{
    waitForNavigator(link, m_timing.pollTries);
}

void DeepLinkHandler::waitForNavigator(const QString &link, int triesLeft)
{
    if (m_navigator && m_navigator->isReady()) {
        run(link);
        return;
    }
    if (triesLeft <= 0)
        return; // no navigator: the link is dropped
    QTimer::singleShot(m_timing.pollMs, this, [this, link, triesLeft] { waitForNavigator(link, triesLeft - 1); });
}

void DeepLinkHandler::run(const QString &link)
{
    const DeepLinkAction a = DeepLink::parse(link);
    switch (a.kind) {
    case DeepLinkAction::Kind::Ignore:
        return;
    case DeepLinkAction::Kind::Toast:
        m_services.toast(Langs::text(a.toastKey), 2);
        return;
    case DeepLinkAction::Kind::Open:
        m_navigator->toNamed(a.route);
        return;
    case DeepLinkAction::Kind::OpenTabs:
        if (m_navigator->confirmLeaveAll())
            m_navigator->offAllNamed(QStringLiteral("/tabs"), a.parameters);
        return;
    case DeepLinkAction::Kind::ShareText: {
        const QString code = m_services.detectStockCode(a.text);
        if (code.isEmpty()) {
            m_services.toast(Langs::text(u"weishibiedaogupiao"), 2);
            return;
        }
        openTabsThen({}, QStringLiteral("/stockedit"), code);
        return;
    }
    case DeepLinkAction::Kind::ImportFile:
        if (m_services.selectedDataSource().isEmpty()) {
            m_services.toast(Langs::text(u"errortishixianchushihuasjy"), 4);
            return;
        }
        openTabsThen({}, QStringLiteral("/datesource"), a.file);
        return;
    }
}

void DeepLinkHandler::openTabsThen(const QVariant &tabsArgument, const QString &route, const QVariant &argument)
{
    if (!m_navigator->confirmLeaveAll())
        return;
    m_navigator->offAllNamed(QStringLiteral("/tabs"), tabsArgument);
    // The new tab shell gets time to be built before the page on top of it opens.
    QPointer<AppNavigator> nav = m_navigator;
    QTimer::singleShot(m_timing.pageDelayMs, m_navigator.data(), [nav, route, argument] {
        if (nav)
            nav->toNamed(route, argument);
    });
}

#include "app/modules/messagesetting/controllers/messagesetting_controller.h"
#include "utils/future_utils.h"

#include "app/modules/messagelist/controllers/messagelist_controller.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "utils/yd_hud.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMessages)

MessagesettingController::MessagesettingController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
{
}

GlobalService *MessagesettingController::settings() const
{
    return m_scope.registry().find<GlobalService>();
}

void MessagesettingController::clickRedDot()
{
    if (GlobalService *s = settings())
        s->changeMsgRedDotEnabled(!s->msgRedDotEnabled());
}

void MessagesettingController::setRedDotEnabled(bool enabled)
{
    GlobalService *s = settings();
    if (s && s->msgRedDotEnabled() != enabled)
        s->changeMsgRedDotEnabled(enabled);
}

void MessagesettingController::clickHoldFilter()
{
    if (GlobalService *s = settings())
        s->changeMsgHoldFilterEnabled(!s->msgHoldFilterEnabled());
}

void MessagesettingController::setHoldFilterEnabled(bool enabled)
{
    GlobalService *s = settings();
    if (s && s->msgHoldFilterEnabled() != enabled)
        s->changeMsgHoldFilterEnabled(enabled);
}

void MessagesettingController::clickClearAll()
{
    YdHud::showConfirmDialog(
        this, Langs::text(u"querenshanchusuoyouxiaoxi"), [this] { clearAllMessages(); },
        Langs::text(u"querenshanchu"), Langs::text(u"quxiao"), Langs::text(u"queding"));
}

QFuture<void> MessagesettingController::clearAllMessages()
{
    DatabaseManager *manager = m_scope.registry().find<DatabaseManager>();
    if (!manager) {
        YdHud::showToast(Langs::text(u"fails"));
        return QtFuture::makeReadyFuture();
    }
    return FutureUtils::then(manager->db()->deleteAllMessages(), this,
              [this](int) {
                  // The list page below, when it is open, shows the empty list before the toast.
                  Registry &registry = m_scope.registry();
                  if (registry.isRegistered<MessagelistController>()) {
                      if (MessagelistController *list = registry.find<MessagelistController>())
                          return list->getDatas();
                  }
                  return QtFuture::makeReadyFuture();
              })
        .unwrap()
        .then(this, [] { YdHud::showToast(Langs::text(u"yiqingkong")); })
        .onFailed(this, [](const std::exception &e) {
            qCWarning(lcMessages) << "clearing the messages failed:" << e.what();
            YdHud::showToast(Langs::text(u"fails"));
        });
}

#pragma once

#include "app/modules/base/base_controller.h"

#include <QFuture>

class GlobalService;
class RouteScope;

// The message settings "/messagesetting": the red-dot and hold-filter switches and clearing every message.
class MessagesettingController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

public:
    explicit MessagesettingController(RouteScope &scope, QObject *parent = nullptr);

    Q_INVOKABLE void clickRedDot();
    Q_INVOKABLE void setRedDotEnabled(bool enabled);
    Q_INVOKABLE void clickHoldFilter();
    Q_INVOKABLE void setHoldFilterEnabled(bool enabled);
    // Asks first; "queding" runs clearAllMessages.
    Q_INVOKABLE void clickClearAll();

    // Deletes every message, reloads the list page below when it is open, then the toast "yiqingkong"; a
    // failed delete shows "fails" and leaves the list as stored.
    QFuture<void> clearAllMessages();

private:
    GlobalService *settings() const;

    RouteScope &m_scope;
};

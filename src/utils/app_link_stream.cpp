#include "utils/app_link_stream.h"

#include "utils/registry.h"

#include <utility>

AppLinkStream::AppLinkStream(QObject *parent)
    : QObject(parent)
{
}

AppLinkStream *AppLinkStream::instance()
{
    return Registry::global().findOrPut<AppLinkStream>([] { return new AppLinkStream(nullptr); });
}

void AppLinkStream::deliver(const QString &link)
{
    if (link.isEmpty())
        return;
    if (!m_listening) {
        m_pending << link;
        return;
    }
    Q_EMIT linkReceived(link);
}

void AppLinkStream::listen(QObject *context, std::function<void(const QString &)> handler)
{
    connect(this, &AppLinkStream::linkReceived, context, handler);
    m_listening = true;
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString &link : pending)
        Q_EMIT linkReceived(link);
}

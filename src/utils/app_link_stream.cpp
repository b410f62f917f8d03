#include "utils/app_link_stream.h"

#include "utils/registry.h"

#include <QLoggingCategory>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcLinks, "pelomar.links")

AppLinkStream::AppLinkStream(QObject *parent)
    : QObject(parent), m_next(new QTimer(this))
{
    m_next->setSingleShot(true);
    m_next->setInterval(0);
    connect(m_next, &QTimer::timeout, this, &AppLinkStream::passNext);
}

AppLinkStream *AppLinkStream::instance()
{
    return Registry::global().findOrPut<AppLinkStream>([] { return new AppLinkStream(nullptr); });
}

void AppLinkStream::deliver(const QString &link)
{
    if (link.isEmpty())
        return;
    if (m_pending.size() >= kMaxQueued) {
        // One line for the whole flood: it is written when the queue has room again.
        ++m_dropped;
        return;
    }
    m_pending << link;
    scheduleNext();
}

void AppLinkStream::listen(QObject *context, std::function<void(const QString &)> handler)
{
    connect(this, &AppLinkStream::linkReceived, context, handler);
    m_listening = true;
    scheduleNext();
}

void AppLinkStream::setPaused(bool paused)
{
    m_paused = paused;
    if (paused)
        m_next->stop();
    else
        scheduleNext();
}

void AppLinkStream::scheduleNext()
{
    if (!m_paused && m_listening && !m_pending.isEmpty() && !m_next->isActive())
        m_next->start();
}

void AppLinkStream::passNext()
{
    if (m_dropped > 0)
        qCWarning(lcLinks) << std::exchange(m_dropped, 0) << "handed-over links dropped: more than" << kMaxQueued
                           << "were waiting";
    if (m_pending.isEmpty())
        return;
    const QString link = m_pending.takeFirst();
    Q_EMIT linkReceived(link);
    scheduleNext();
}

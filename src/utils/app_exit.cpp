#include "utils/app_exit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

void AppExit::request()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QTimer::singleShot(0, app, [] {
        QCoreApplication *application = QCoreApplication::instance();
        if (const auto *host = application->findChild<HostClose *>(QString(), Qt::FindDirectChildrenOnly)) {
            host->close();
            return;
        }
        QList<QPointer<QWindow>> windows;
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            for (QWindow *w : QGuiApplication::topLevelWindows()) {
                if (w->isVisible() && !w->parent())
                    windows << w;
            }
        }
        if (windows.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        for (const QPointer<QWindow> &w : std::as_const(windows)) {
            if (w)
                w->close();
        }
    });
}

AppExit::HostClose::HostClose(std::function<void()> close, QObject *application)
    : QObject(application)
    , m_close(std::move(close))
{
}

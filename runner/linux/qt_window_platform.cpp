#include "qt_window_platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

#ifdef PELOMAR_HAVE_XCB
#include <xcb/xcb.h>
#endif

Q_LOGGING_CATEGORY(lcRunnerWindow, "pelomar.runner.window", QtInfoMsg)

namespace {

QScreen *screenAt(QPoint physical)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect native(screen->geometry().topLeft(), screen->size() * screen->devicePixelRatio());
        if (native.contains(physical))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

#ifdef PELOMAR_HAVE_XCB
// Qt places windows in device-independent pixels and rounds when it converts them; at 125 % (10, 10)
// would land on (13, 13) instead of (12, 12). On X11 the physical rectangle is set as it is.
void placeNative(QWindow *window, const WindowRect &rect)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->handle())
        return;
    xcb_connection_t *connection = x11->connection();
    const uint32_t values[] = {uint32_t(rect.x), uint32_t(rect.y), uint32_t(rect.width), uint32_t(rect.height)};
    xcb_configure_window(connection, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}
#endif

// The window of the program is the engine's view itself: a top-level window is what the desktop's
// accessibility bridge exposes, so screen readers see the view's controls. (A view re-parented into a
// host window would be invisible to them.)
class QtPlatformWindow : public PlatformWindow, public QObject
{
public:
    ~QtPlatformWindow() override
    {
        if (m_view)
            m_view->removeEventFilter(this);
    }

    bool create(const std::string &title, const WindowRect &rect) override
    {
        if (!QGuiApplication::primaryScreen())
            return false;
        m_title = QString::fromStdString(title);
        m_rect = rect;
        QScreen *screen = screenAt(QPoint(rect.x, rect.y));
        m_dpr = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
        return true;
    }

    // In device-independent pixels, the units of the engine's view.
    WindowSize clientSize() const override
    {
        return {int(std::lround(m_rect.width / m_dpr)), int(std::lround(m_rect.height / m_dpr))};
    }

    void attachContent(void *nativeChild) override
    {
        auto *view = static_cast<QWindow *>(nativeChild);
        if (!view)
            return;
        m_view = view;
        view->setTitle(m_title);
        view->setGeometry(int(std::lround(m_rect.x / m_dpr)), int(std::lround(m_rect.y / m_dpr)),
                          int(std::lround(m_rect.width / m_dpr)), int(std::lround(m_rect.height / m_dpr)));
        view->installEventFilter(this);
        view->create();
#ifdef PELOMAR_HAVE_XCB
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            placeNative(view, m_rect);
#endif
        // Qt Quick draws only a window that is shown: show it unseen so that it can draw its first frame,
        // which reveals it. (Without a compositor, X11 ignores the opacity and the window shows at once.)
        view->setOpacity(0.0);
        view->show();
        view->requestActivate();
    }

    void reveal() override
    {
        if (!m_view)
            return;
        m_view->setOpacity(1.0);
        m_view->raise();
        m_view->requestActivate();
        // The first request can be lost while the window manager still maps the window.
        QTimer::singleShot(100, m_view, [w = m_view] {
            if (w && !w->isActive())
                w->requestActivate();
        });
    }

    void close() override
    {
        // Deferred, as a user's close arrives from the event loop.
        if (m_view)
            QTimer::singleShot(0, m_view, [w = m_view] {
                if (w)
                    w->close();
            });
    }

    std::string describe() const override
    {
        if (!m_view)
            return "\"" + m_title.toStdString() + "\" (no view)";
        const QRect g = m_view->geometry();
        return "\"" + m_view->title().toStdString() + "\" " + std::to_string(g.width()) + "x"
               + std::to_string(g.height()) + "+" + std::to_string(g.x()) + "+" + std::to_string(g.y())
               + " dpr " + std::to_string(m_view->devicePixelRatio());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Close) {
            // The view's own handlers may still refuse the close; once it has been accepted the window
            // is gone and the engine goes with it, after the close event has been handled.
            QTimer::singleShot(0, this, [this] {
                if (m_view && !m_view->handle())
                    notifyDestroyed();
            });
        }
        return false;
    }

private:
    void notifyDestroyed()
    {
        if (m_notified)
            return;
        m_notified = true;
        qCDebug(lcRunnerWindow) << "window closed";
        m_view->removeEventFilter(this);
        if (onDestroyed)
            onDestroyed();
    }

    QString m_title;
    WindowRect m_rect;
    double m_dpr = 1.0;
    QPointer<QWindow> m_view;
    bool m_notified = false;
};

} // namespace

double QtWindowPlatform::dpiAt(WindowPoint point) const
{
    // The monitor's DPI in physical pixels: Qt's logical DPI already has the scaling taken out of it.
    QScreen *screen = screenAt(QPoint(point.x, point.y));
    if (!screen)
        return 96.0;
    return screen->logicalDotsPerInch() * screen->devicePixelRatio();
}

std::unique_ptr<PlatformWindow> QtWindowPlatform::newWindow()
{
    return std::make_unique<QtPlatformWindow>();
}

int QtWindowPlatform::runLoop()
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return QGuiApplication::exec();
}

void QtWindowPlatform::quit(int exitCode)
{
    QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
}

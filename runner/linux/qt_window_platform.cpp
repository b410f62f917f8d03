#include "qt_window_platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

class TopLevelWindow : public QWindow
{
public:
    std::function<void()> closed;
    QPointer<QWindow> content;

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Close:
            if (closed) {
                auto notify = std::move(closed);
                closed = nullptr;
                notify();
            }
            break;
        case QEvent::FocusIn:
            focusContent();
            break;
        default:
            break;
        }
        return QWindow::event(e);
    }

    void resizeEvent(QResizeEvent *e) override
    {
        QWindow::resizeEvent(e);
        if (content)
            content->setGeometry(0, 0, width(), height());
    }

private:
    void focusContent()
    {
        if (!content)
            return;
        content->requestActivate();
        // The first request can be lost while the window manager still activates the parent.
        QTimer::singleShot(100, content, [w = content] {
            if (w && !w->isActive())
                w->requestActivate();
        });
    }
};

class QtPlatformWindow : public PlatformWindow
{
public:
    ~QtPlatformWindow() override
    {
        if (m_window) {
            m_window->closed = nullptr;
            delete m_window;
        }
    }

    bool create(const std::string &title, const WindowRect &rect) override
    {
        m_window = new TopLevelWindow;
        m_window->setTitle(QString::fromStdString(title));
        // The rectangle is in physical pixels; Qt places windows in device-independent ones.
        const double dpr = m_window->devicePixelRatio() > 0 ? m_window->devicePixelRatio() : 1.0;
        m_window->setGeometry(int(rect.x / dpr), int(rect.y / dpr), int(rect.width / dpr), int(rect.height / dpr));
        m_window->create();
        if (!m_window->handle())
            return false;
        m_window->closed = [this] {
            // The engine goes first: its view is a child of this window.
            if (onDestroyed)
                onDestroyed();
            if (m_window)
                m_window->destroy();
        };
        return true;
    }

    WindowSize clientSize() const override
    {
        return {m_window->width(), m_window->height()};
    }

    void attachContent(void *nativeChild) override
    {
        auto *child = static_cast<QWindow *>(nativeChild);
        if (!child)
            return;
        m_window->content = child;
        child->setParent(m_window);
        child->setGeometry(0, 0, m_window->width(), m_window->height());
        child->setVisible(true);
        child->requestActivate();
    }

    void reveal() override
    {
        m_window->show();
        if (m_window->content)
            m_window->content->requestActivate();
    }

    void close() override
    {
        // Deferred, as a user's close arrives from the event loop.
        QTimer::singleShot(0, m_window, [w = m_window] { w->close(); });
    }

    std::string describe() const override
    {
        const QRect g = m_window->geometry();
        return "\"" + m_window->title().toStdString() + "\" " + std::to_string(g.width()) + "x"
               + std::to_string(g.height()) + "+" + std::to_string(g.x()) + "+" + std::to_string(g.y())
               + " dpr " + std::to_string(m_window->devicePixelRatio());
    }

private:
    QPointer<TopLevelWindow> m_window;
};

} // namespace

double QtWindowPlatform::dpiAt(WindowPoint point) const
{
    QScreen *screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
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

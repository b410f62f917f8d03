// The shared OpenGL context made on its own thread: once installed it is the global share context, and a
// window shown after it draws with a context that shares with it (what the web view's pages need). Runs
// on a private Xvfb display, as the offscreen platform has no OpenGL; skipped without Xvfb.
#include "support/xvfb_display.h"
#include "utils/gl_share_context.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/wait.h>

class TestGlShareContext : public QObject
{
    Q_OBJECT
public:
    explicit TestGlShareContext(bool hasDisplay)
        : m_hasDisplay(hasDisplay)
    {
    }

private:
    bool m_hasDisplay;

private Q_SLOTS:
    void init()
    {
        if (!m_hasDisplay)
            QSKIP("Xvfb is not installed");
    }

    // Runs first, while the process has no global share context: a context made but never installed
    // leaves none behind.
    void aContextMadeUnusedIsNotInstalled()
    {
        QVERIFY(!QOpenGLContext::globalShareContext());
        {
            GlShareContext share;
            share.start();
        }
        QVERIFY(!QOpenGLContext::globalShareContext());
    }

    void theWindowSharesWithTheInstalledContext()
    {
        GlShareContext share;
        share.start();
        QVERIFY(share.install());
        QPointer<QOpenGLContext> global = QOpenGLContext::globalShareContext();
        QVERIFY(global);
        QVERIFY(global->isValid());
        // Owned by the application object, on its thread with its share group (the groups of the views'
        // contexts are deleted later through that thread's event loop).
        QCOMPARE(global->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(global->shareGroup()->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(global->parent(), QCoreApplication::instance());

        // A second context made later does not replace the one the views already share with.
        GlShareContext later;
        later.start();
        QVERIFY(later.install());
        QCOMPARE(QOpenGLContext::globalShareContext(), global.data());

        QQuickWindow window;
        window.resize(64, 64);
        bool sharing = false;
        connect(
            &window, &QQuickWindow::beforeRendering, this,
            [&sharing, global] {
                QOpenGLContext *current = QOpenGLContext::currentContext();
                sharing = current && current != global && QOpenGLContext::areSharing(current, global);
            },
            Qt::DirectConnection);
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(swapped.wait(10000));
        QVERIFY(sharing);
    }

    // A context deleted (as with the application object) is no longer the global one.
    void theDeletedContextIsUnset()
    {
        if (!QOpenGLContext::globalShareContext()) {
            GlShareContext share;
            share.start();
            QVERIFY(share.install());
        }
        delete QOpenGLContext::globalShareContext();
        QVERIFY(!QOpenGLContext::globalShareContext());
    }
};

int main(int argc, char **argv)
{
    pid_t xvfb = 0;
    const std::string display = XvfbDisplay::startXvfb(xvfb);
    if (!display.empty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.c_str());
    }
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        TestGlShareContext test(!display.empty());
        rc = QTest::qExec(&test, argc, argv);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return rc;
}

#include "tst_gl_share_context.moc"

#include "common/langs/langs.h"
#include "common/styles/remix_icon.h"
#include "support/xvfb_display.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        RemixIcon::instance()->load();
        // Links the views open never start the desktop's browser during the tests.
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
    void openUrl(const QUrl &) {}
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        Langs::attach(engine);
    }
};

int main(int argc, char **argv)
{
    // PELOMAR_QML_TEST_DISPLAY=xvfb: on a display of its own, drawn with OpenGL as the program draws (the
    // offscreen platform draws with Qt Quick's software renderer, which some items draw by another path).
    pid_t xvfb = 0;
    if (qgetenv("PELOMAR_QML_TEST_DISPLAY") == "xvfb") {
        const std::string display = XvfbDisplay::startXvfb(xvfb);
        if (display.empty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.c_str());
    }
    // As in the app: the web view's module loads on demand and needs the shared context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int rc = 0;
    {
        Setup setup;
        rc = quick_test_main_with_setup(argc, argv, "pelomar", QUICK_TEST_SOURCE_DIR, &setup);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return rc;
}

#include "main.moc"

#include "common/langs/langs.h"
#include "common/styles/remix_icon.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest>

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
    // As in the app: the web view's module loads on demand and needs the shared context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "pelomar", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"

// The first web page of a run: from pushing the page to the end of its first load, with the web engine
// loaded on demand (a local page with its code injected, offscreen). Each run is a fresh process.
//   bench_web_view [runs]
#include "common/web/stock_ext_links.h"
#include "app/routes/app_pages.h"
#include "common/web/web_view_page.h"
#include "common/langs/langs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(PelomarPlugin)

namespace {

// One measured run. Its only output is the time in milliseconds, which the parent parses; a run
// that fails prints nothing.
int child(int argc, char **argv)
{
    // Has to be set before the application object exists; Qt WebEngine needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Langs::attach(&engine);
    QQuickWindow window;
    window.resize(1280, 720);
    window.show();
    // Building the HTML is waited for here, before the clock starts, so it isn't part of the
    // result.
    const QString html = *StockExtLinks::buildLoadResource(*StockExtLinks::byId(QStringLiteral("jiankuan")),
                                                           QStringLiteral("sh600000"))
                              .result();
    QElapsedTimer t;
    t.start();
    WebViewPage page(QStringLiteral("jiankuan"), WebViewPage::HTMLTEXT, html);
    QQmlComponent component(&engine, WebViewPage::viewUrl());
    // The controller is passed as an initial property so that it is already set when the view's
    // bindings are first evaluated.
    auto *item = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&page)}}));
    if (!item)
        return 1;
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    bool started = false;
    // Only an end of loading that follows a start counts; a change signalled while the page is
    // still idle is ignored.
    QObject::connect(&page, &WebViewPage::loadingChanged, &app, [&] {
        if (page.isLoading()) {
            started = true;
        } else if (started) {
            std::printf("%.1f\n", t.nsecsElapsed() / 1e6);
            // Stdout is a pipe here and therefore buffered; flushing hands over the number before
            // the teardown begins.
            std::fflush(stdout);
            QCoreApplication::quit();
        }
    });
    // Gives up well before the parent's 60-second wait runs out.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(1); });
    const int rc = app.exec();
    // The visual parent doesn't own the item, and it must go before `page` and `engine`, which it
    // uses and which are destroyed on return.
    delete item;
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before any application object is made, because a process may hold only one and the
    // child needs a QGuiApplication.
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    // No argument gives 5 runs; zero, a negative number or text that isn't a number gives 1.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Material"));
        // Chromium refuses to start as root with its sandbox on; a value the caller has set is
        // kept.
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && geteuid() == 0)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        p.waitForFinished(60000);
        bool ok = false;
        // Empty output from a failed or timed-out child doesn't convert, so that run is left out
        // of the figures.
        const double ms = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (ok)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("no run finished\n");
        return 1;
    }
    // With an even count the median is the upper middle value: the third of four.
    std::printf("first web page, push to loaded, median of %zu runs: %.1f ms (min %.1f, max %.1f)\n", times.size(),
                times[times.size() / 2], times.front(), times.back());
    return 0;
}

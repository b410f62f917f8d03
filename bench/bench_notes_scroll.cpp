// Scrolling the notes list of 10,000 notes with tags and asset lines: the notes page (its view and its
// controller on a data source of 10,000 notes) in a 1280x720 window, scrolled down by a fixed step each frame,
// against a plain list of as many rows in the same window in the same run (an opaque rectangle holding a
// ListView of one Text per row: the floor of a frame on this display). A frame's time runs from the swap of
// the frame before to its own swap. Frames are drawn one after another on the GUI thread (the basic render
// loop), without waiting for a vertical blank, so the time is the work of a frame. Passes of the two
// alternate; prints the p99 of each pass and their ratio as min / median / max; the target is p99 <= 16 ms.
//
// Runs on its own Xvfb display when Xvfb is installed (else, or with --offscreen, offscreen).
//   bench_notes_scroll [--offscreen] [--step PX] [--shot FILE.png] [passes]

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/routes/app_pages.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/langs/langs.h"
#include "main.h"
#include "support/app_database_internals.h"
#include "support/note_fill.h"
#include "support/wait_for_future.h"
#include "support/xvfb_display.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_report.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(PelomarPlugin)

namespace {

constexpr int kNotes = 10000;
constexpr int kWarmFrames = 30; // not counted: the first delegates, caches and shaders
constexpr int kFrames = 600;    // counted, each pass

double at(const std::vector<double> &sorted, double q)
{
    return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

// One pass: from the top, kWarmFrames + kFrames steps down; the counted frame times in ms, sorted.
std::vector<double> pass(QQuickWindow &window, QQuickItem *list, double step)
{
    std::vector<double> times;
    const qreal top = list->property("originY").toReal() - list->property("topMargin").toReal();
    list->setProperty("contentY", top);
    int frame = 0;
    QElapsedTimer clock;
    QEventLoop loop;
    const QMetaObject::Connection c = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (clock.isValid() && frame > kWarmFrames)
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.start();
        if (++frame > kWarmFrames + kFrames) {
            loop.quit();
            return;
        }
        QMetaObject::invokeMethod(
            &window,
            [&window, list, step] {
                list->setProperty("contentY", list->property("contentY").toReal() + step);
                window.update();
            },
            Qt::QueuedConnection);
    });
    window.update();
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
    loop.exec();
    QObject::disconnect(c);
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    bool offscreen = false;
    QString shot;
    int passes = 5;
    double step = 48;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--offscreen")
            offscreen = true;
        else if (a == "--shot" && i + 1 < argc)
            shot = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--step" && i + 1 < argc)
            step = QByteArray(argv[++i]).toDouble();
        else if (a.toInt() > 0)
            passes = a.toInt();
    }
    pid_t xvfb = 0;
    const std::string display = offscreen ? std::string() : XvfbDisplay::startXvfb(xvfb);
    if (display.empty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.c_str());
    }
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    qputenv("LANG", "zh_CN.UTF-8");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);

    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        AppLifecycle::setViewDefaults();
        QTemporaryDir home;
        AppPaths::setCurrent(AppPaths::forHome(home.path()));
        QDir().mkpath(AppPaths::current().documents());
        YdCache::preInit();

        Registry registry;
        auto *manager = registry.put(new DatabaseManager);
        manager->init();
        const std::shared_ptr<AppDatabase> db = manager->db();
        waitForFuture(AppDatabaseInternals::batch<void>(*db, [](DatabaseConnection &c) {
                          NoteFill::addNotes(c, kNotes, NoteFill::addTags(c, 12, QStringLiteral("标签%1")));
                      }),
                      300000);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        Langs::attach(&engine);
        QQuickWindow window;
        window.resize(1280, 720);
        window.show();

        RouteScope scope(registry, nullptr, QStringLiteral("/tabs"), {}, {});
        HomenoteController controller(scope);
        QQmlComponent pageComponent(&engine, AppPages::route(u"/homenote")->view);
        QQmlComponent bareComponent(&engine);
        bareComponent.setData(QByteArrayLiteral(R"(
            import QtQuick
            Rectangle {
                color: "white"
                ListView {
                    objectName: "bareList"
                    anchors.fill: parent
                    model: 10000
                    delegate: Text { required property int index; height: 100; text: "row " + index }
                }
            })"),
                              QUrl());
        auto *page = qobject_cast<QQuickItem *>(pageComponent.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&controller)}}));
        auto *bare = qobject_cast<QQuickItem *>(bareComponent.create());
        if (!page || !bare) {
            std::fprintf(stderr, "the pages did not load: %s %s\n", qPrintable(pageComponent.errorString()),
                         qPrintable(bareComponent.errorString()));
            return 1;
        }
        QQuickItem *list = page->findChild<QQuickItem *>(QStringLiteral("noteList"));
        QQuickItem *bareList = bare->findChild<QQuickItem *>(QStringLiteral("bareList"));
        for (QQuickItem *item : {page, bare}) {
            item->setParentItem(window.contentItem());
            item->setSize(window.size());
        }
        bare->setVisible(false);
        QElapsedTimer t;
        t.start();
        while (list && list->property("count").toInt() < kNotes && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!list || list->property("count").toInt() != kNotes) {
            std::fprintf(stderr, "the list did not show %d notes\n", kNotes);
            rc = 1;
        }

        bench::Comparison cmp(
            QStringLiteral("p99 frame time scrolling %1 notes with tags and asset lines on %2, %3 px a frame, %4 "
                           "frames a pass")
                .arg(kNotes)
                .arg(display.empty() ? QStringLiteral("offscreen") : QStringLiteral("Xvfb %1").arg(display.c_str()))
                .arg(step)
                .arg(kFrames)
                .toStdString(),
            "a plain ListView of as many rows of one Text each, 100 px high, in the same window, scrolled the same "
            "way in alternating passes");
        std::vector<double> p50, p99, worst;
        for (int i = 0; i < passes && rc == 0; ++i) {
            page->setVisible(true);
            bare->setVisible(false);
            const std::vector<double> ours = pass(window, list, step);
            page->setVisible(false);
            bare->setVisible(true);
            const std::vector<double> base = pass(window, bareList, step);
            if (ours.size() != size_t(kFrames) || base.size() != size_t(kFrames)) {
                std::fprintf(stderr, "a pass did not finish\n");
                rc = 1;
                break;
            }
            cmp.add(at(ours, 0.99), at(base, 0.99));
            p50.push_back(at(ours, 0.5));
            p99.push_back(at(ours, 0.99));
            worst.push_back(ours.back());
        }
        page->setVisible(true);
        bare->setVisible(false);
        if (rc == 0 && !shot.isEmpty()) {
            list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
            QEventLoop frame;
            QObject::connect(&window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit);
            window.update();
            frame.exec();
            if (!window.grabWindow().save(shot)) {
                std::fprintf(stderr, "could not save %s\n", qPrintable(shot));
                rc = 1;
            }
        }
        if (rc == 0) {
            const auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            cmp.print();
            std::printf("notes page frame time, median of the passes: p50 %.2f ms  p99 %.2f ms  worst %.2f ms "
                        "(target: p99 <= 16 ms)\n",
                        median(p50), median(p99), median(worst));
        }
        delete page;
        delete bare;
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return rc;
}

// Scrolling the notes list of 10,000 notes with tags and asset lines: the notes page (its view and its
// controller on a data source of 10,000 notes) in a 1280x720 window, scrolled down by a fixed step each frame,
// against a plain list of as many rows in the same window in the same run (an opaque rectangle holding a
// ListView of one Text per row: the floor of a frame on this display). A frame's time runs from the swap of
// the frame before to its own swap. Frames are drawn one after another on the GUI thread (the basic render
// loop), without waiting for a vertical blank, so the time is the work of a frame. Passes of the two
// alternate; prints the p99 of each pass and their ratio as min / median / max; the target is p99 <= 16 ms.
// A third list in the same passes draws what a note row shows from the same model with nothing but plain
// Texts and CardFrames (no swipe row, handlers, layouts or tooltips): the page against it is the cost of the
// cell's make-up, and its own p99 the cost of drawing these texts and cards with Qt Quick on this renderer.
//
// Runs on its own Xvfb display when Xvfb is installed (else, or with --offscreen, offscreen).
//   bench_notes_scroll [--offscreen] [--step PX] [--frames N] [--shot FILE.png] [passes]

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
#include "scroll_passes.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <vector>

// Fills a temporary database with notes, builds three lists as siblings in one window, and times
// scrolling each of them in turn. Two of the lists share the controller's model, while the bare
// one counts its own rows. Control runs in a fixed order: display and environment, application and
// paths, database fill, pages, a wait for the rows, the timed passes, then the optional picture
// and the report. A single result code carries failures through the later steps, which check it
// before they run. The plugin import links the static QML module into the program, which the
// `import Pelomar` in the QML text below relies on.
Q_IMPORT_QML_PLUGIN(PelomarPlugin)

namespace {

// The bare list's QML text spells out the same 10000 as its model, because a raw string cannot
// read this constant. Change both together, or the two lists will no longer have as many rows as
// each other.
constexpr int kNotes = 10000;
using bench::at;

// One pass of a list; the counted frame times in ms, sorted; its cost per frame added to `costs`.
std::vector<double> pass(QQuickWindow &window, QQuickItem *list, double step, std::vector<bench::PassCost::Cost> &costs,
                         const char *name)
{
    // Filled in by scrollPass through the pointer. It is appended even when the pass came back
    // short; the caller then drops the whole report, so such a cost is never printed.
    bench::PassCost::Cost cost;
    std::vector<double> times = bench::scrollPass(window, list, step, &cost, name);
    costs.push_back(cost);
    // The percentile lookups and the worst frame, read with back(), need ascending order. Times of
    // 3, 9 and 4 ms become 3, 4, 9, so back() gives 9. The order in which the frames were drawn is
    // lost here.
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::ScrollOptions options = bench::scrollOptions(argc, argv);
    const QString shot = options.shot;
    const int passes = options.passes;
    const double step = options.step;
    pid_t xvfb = 0;
    // Runs before the application object exists, because Qt chooses its platform and connects to
    // the display while that object is constructed. An empty string coming back is reported as
    // offscreen further down.
    const std::string display = bench::startScrollDisplay(options.offscreen, xvfb);
    // Also set ahead of the application object, since the locale is taken from the environment at
    // start-up.
    qputenv("LANG", "zh_CN.UTF-8");

    // Declared outside the block so that it outlives everything in it. The block's end destroys
    // the window and the application before stopXvfb is called, so they do not lose their display
    // while still in use.
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        AppLifecycle::setViewDefaults();
        QTemporaryDir home;
        // Points the app's paths into the temporary directory before anything opens a file, so the
        // run works on a fresh database instead of the user's own. The directory is declared ahead
        // of the registry and is therefore removed after it.
        AppPaths::setCurrent(AppPaths::forHome(home.path()));
        QDir().mkpath(AppPaths::current().documents());
        YdCache::preInit();

        Registry registry;
        auto *manager = registry.put(new DatabaseManager);
        manager->init();
        const std::shared_ptr<AppDatabase> db = manager->db();
        // The inner call runs first: it creates 12 tags and its result goes straight to addNotes.
        // The fill is waited for, up to 300000 ms or five minutes, before the controller is made.
        // A fill that falls short shows up later as a wrong row count.
        waitForFuture(AppDatabaseInternals::batch<void>(*db, [](DatabaseConnection &c) {
                          NoteFill::addNotes(c, kNotes, NoteFill::addTags(c, 12, QStringLiteral("标签%1")));
                      }),
                      300000);

        // Declared before the window, the controller and the components, so it is destroyed after
        // them. QML objects and components must not outlive their engine.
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
        // The fixed height of 100 keeps the load per frame nearly constant: a 720 px high view
        // shows eight or nine rows, whole or in part, at any position.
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
        // The rows' texts and frames at the cell's sizes, read from the same model.
        QQmlComponent drawnComponent(&engine);
        // Each required property of the delegate is filled from the model role of the same name,
        // so renaming a role breaks this list. At a factor of 1 a row is at least 31 + 24 = 55 px
        // high; the card leaves 4 px above and below, so it is 47 px high with 8 px between cards.
        // Texts start at 24 px, 12 px inside the card. Empty titles and previews are hidden, which
        // makes the Column skip them. The chip's frame has z -1 to lie behind its own text.
        drawnComponent.setData(QByteArrayLiteral(R"(
            import QtQuick
            import Pelomar
            Rectangle {
                id: root
                property var rows: null
                readonly property real s: ScreenAdapt.factor
                color: AppTheme.colors.surface
                component Line: Text {
                    property real size: 12
                    font.pixelSize: Math.round(size * root.s)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.textColor
                }
                ListView {
                    objectName: "drawnList"
                    anchors.fill: parent
                    model: root.rows
                    reuseItems: true
                    delegate: Item {
                        id: row
                        required property string title
                        required property string preview
                        required property string dateText
                        required property bool hasAsset
                        required property string assetName
                        required property string assetBuyText
                        required property string assetSellText
                        required property string assetRateText
                        required property color assetRateColor
                        required property var tagNames
                        width: ListView.view.width
                        height: Math.max(lines.implicitHeight, 31 * root.s) + 24 * root.s
                        CardFrame {
                            anchors.fill: parent
                            anchors.leftMargin: 12 * root.s
                            anchors.rightMargin: 12 * root.s
                            anchors.topMargin: 4 * root.s
                            anchors.bottomMargin: 4 * root.s
                            radius: 8 * root.s
                            color: AppTheme.colors.surfaceContainerLow
                            borderWidth: 1
                            borderColor: AppTheme.colors.outlineVariant
                        }
                        Column {
                            id: lines
                            x: 24 * root.s
                            width: row.width - 48 * root.s
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4 * root.s
                            Line { width: lines.width; text: row.title; visible: text.length > 0; size: 16; font.weight: Font.DemiBold }
                            Line {
                                width: lines.width; text: row.preview; visible: text.length > 0; size: 13
                                wrapMode: Text.Wrap; maximumLineCount: 2; color: AppTheme.mutedTextColor
                            }
                            Line { text: row.dateText; size: 11; color: AppTheme.hintColor }
                            Row {
                                visible: row.hasAsset
                                spacing: 6 * root.s
                                Line { text: row.assetName; size: 13; width: lines.width * 0.3 }
                                Line { text: row.assetBuyText; size: 12; font.weight: Font.DemiBold }
                                Line { text: row.assetSellText; size: 12; font.weight: Font.DemiBold }
                                Line { text: row.assetRateText; size: 12; font.weight: Font.DemiBold; color: row.assetRateColor }
                            }
                            Flow {
                                width: lines.width
                                visible: row.tagNames.length > 0
                                spacing: 4 * root.s
                                Repeater {
                                    model: row.tagNames
                                    Line {
                                        required property string modelData
                                        text: modelData
                                        size: 10
                                        color: AppTheme.mutedTextColor
                                        leftPadding: 6 * root.s
                                        rightPadding: 6 * root.s
                                        topPadding: 1
                                        bottomPadding: 1
                                        CardFrame {
                                            anchors.fill: parent
                                            z: -1
                                            radius: height / 2
                                            color: "transparent"
                                            borderWidth: 1
                                            borderColor: AppTheme.colors.outlineVariant
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            })"),
                               QUrl());
        // The controller is handed over as an initial property, so it is set before the page's
        // bindings are first evaluated. It goes in as a plain QObject pointer, the form QML takes
        // objects in.
        auto *page = qobject_cast<QQuickItem *>(pageComponent.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&controller)}}));
        auto *bare = qobject_cast<QQuickItem *>(bareComponent.create());
        // Takes the very model object that showItems returns, so this list holds the same rows as
        // the page and needs no loading of its own.
        auto *drawn = qobject_cast<QQuickItem *>(drawnComponent.createWithInitialProperties(
            {{QStringLiteral("rows"), QVariant::fromValue<QObject *>(controller.showItems())}}));
        // The cast passes null through, so one test covers both a component that failed to compile
        // and a root object that is not an Item. The error strings tell which of the three it was.
        if (!page || !bare || !drawn) {
            std::fprintf(stderr, "the pages did not load: %s %s %s\n", qPrintable(pageComponent.errorString()),
                         qPrintable(bareComponent.errorString()), qPrintable(drawnComponent.errorString()));
            return 1;
        }
        // Found by objectName, so these names must match the ones in the QML. A missing noteList
        // is caught after the wait below.
        QQuickItem *list = page->findChild<QQuickItem *>(QStringLiteral("noteList"));
        QQuickItem *bareList = bare->findChild<QQuickItem *>(QStringLiteral("bareList"));
        QQuickItem *drawnList = drawn->findChild<QQuickItem *>(QStringLiteral("drawnList"));
        // This sets only the visual parent, which makes the items appear in the window but gives
        // it no ownership. That is why they are deleted by hand at the end.
        for (QQuickItem *item : {page, bare, drawn}) {
            item->setParentItem(window.contentItem());
            item->setSize(window.size());
        }
        bare->setVisible(false);
        drawn->setVisible(false);
        QElapsedTimer t;
        t.start();
        // The rows arrive through the event loop, so events are handled in slices of up to 5 ms
        // until the count is reached or 60 seconds have passed.
        while (list && list->property("count").toInt() < kNotes && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The count must match exactly: 9999 and 10001 both fail, as either would make the
        // comparison uneven. Setting the code instead of returning lets the deletes and the
        // display's shutdown still run.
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
                .arg(bench::framesPerPass)
                .toStdString(),
            "a plain ListView of as many rows of one Text each, 100 px high, in the same window, scrolled the same "
            "way in alternating passes");
        bench::Comparison cmpDrawn(
            QStringLiteral("the same p99 against the rows' texts and frames drawn plainly").toStdString(),
            "the notes model's rows drawn by a ListView of plain Texts (title, two preview lines, date, asset line, "
            "tag names) and CardFrames (card, chip outlines) at the cell's sizes, in the same window, scrolled the "
            "same way in the same passes");
        // One value per completed round, in milliseconds, for the summary line; the comparisons
        // keep their own figures.
        std::vector<double> p50, p99, worst, drawnP99;
        std::vector<bench::PassCost::Cost> pageCosts, bareCosts, drawnCosts;
        // Leaves exactly one of the three visible. Hidden items are not drawn, so the frames of a
        // pass carry the cost of one list alone.
        const auto show = [&](QQuickItem *shown) {
            for (QQuickItem *item : {page, bare, drawn})
                item->setVisible(item == shown);
        };
        // The three lists take turns within each round, so a slow spell of the machine tends to
        // fall on all of them instead of on one. The loop is skipped altogether if the rows never
        // loaded.
        for (int i = 0; i < passes && rc == 0; ++i) {
            show(page);
            const std::vector<double> ours = pass(window, list, step, pageCosts, "notes page");
            show(bare);
            const std::vector<double> base = pass(window, bareList, step, bareCosts, "bare list");
            show(drawn);
            const std::vector<double> plain = pass(window, drawnList, step, drawnCosts, "plain rows");
            const size_t frames = size_t(bench::framesPerPass);
            // A short pass would shift its percentiles, so the round is dropped before any of its
            // times are added and the run ends as failed.
            if (ours.size() != frames || base.size() != frames || plain.size() != frames) {
                std::fprintf(stderr, "a pass did not finish\n");
                rc = 1;
                break;
            }
            cmp.add(at(ours, 0.99), at(base, 0.99));
            cmpDrawn.add(at(ours, 0.99), at(plain, 0.99));
            p50.push_back(at(ours, 0.5));
            p99.push_back(at(ours, 0.99));
            worst.push_back(ours.back());
            drawnP99.push_back(at(plain, 0.99));
        }
        // The loop leaves the plain rows showing, so the page has to be brought back before it can
        // be pictured.
        show(page);
        if (rc == 0 && !shot.isEmpty()) {
            // The top of a ListView is not always 0: originY can move as rows of differing heights
            // are laid out, and the top margin lies above it. With an origin of 0 and a margin of
            // 8, the position becomes -8.
            list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
            QEventLoop frame;
            // Connected before the update is requested, so the swap cannot be missed. Waiting for
            // it makes sure a frame has been drawn at the new position before the grab.
            QObject::connect(&window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit);
            window.update();
            frame.exec();
            // The image format follows from the file name's suffix. A failed save also suppresses
            // the report below, because the result code is no longer 0.
            if (!window.grabWindow().save(shot)) {
                std::fprintf(stderr, "could not save %s\n", qPrintable(shot));
                rc = 1;
            }
        }
        if (rc == 0) {
            // Sorts a copy, so the caller's values keep their order. For an even number it takes
            // the upper of the two middle values: 10, 12, 14, 20 gives 14. The vector must not be
            // empty.
            const auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            cmp.print();
            cmpDrawn.print();
            // The worst figure is the median of each pass's slowest frame, not the slowest of the
            // run: 20, 22 and 90 ms print as 22.
            std::printf("notes page frame time, median of the passes: p50 %.2f ms  p99 %.2f ms  worst %.2f ms "
                        "(target: p99 <= 16 ms); the plainly drawn rows' p99 %.2f ms\n",
                        median(p50), median(p99), median(worst), median(drawnP99));
            bench::printCosts({{"notes page", pageCosts}, {"plain rows", drawnCosts}, {"bare list", bareCosts}});
        }
        // The items go while the controller, model, window and engine they use are still alive,
        // since those locals are destroyed only when the block closes.
        delete page;
        delete bare;
        delete drawn;
    }
    bench::stopXvfb(xvfb);
    return rc;
}

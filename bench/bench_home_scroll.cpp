// Scrolling the stock list of 10,000 stocks with tags: the stock page (its view and its controller on a
// data source of 10,000 rows) in a 1280x720 window, scrolled down by a fixed step each frame. A frame's
// time runs from the swap of the frame before to its own swap, with the step, the delegates it creates,
// the layout, the drawing and the swap in it. Frames are drawn one after another as fast as they can: no
// wait for a vertical blank, and none of the 5 ms that Qt's X11 plugin waits before each update on a
// display that reports no drawn frames (Xvfb; QT_QPA_UPDATE_IDLE_TIME set before the start overrides it),
// so the time is the work of a frame. The GUI thread draws (the basic render loop), so the step, the
// delegates and the drawing follow one another; on the program's render thread they would overlap.
// Each pass of the page is followed by a pass of the baseline in the same window: an opaque rectangle holding a
// plain list of as many rows, one Text each, the floor of a frame on this display (clear, draw, swap and the
// copy to the server). Prints the median, p90, p99 and the worst frame of both, and the ratio of the page's
// p99 to the baseline's per pair of passes as min / median / max; the target is p99 <= 1.3x the baseline's
// (and <= 16 ms where the baseline's is under 12 ms).
// A third list in the same passes shows what a stock row shows, from the same model, with nothing but plain
// Texts and CardFrames in positioners (no swipe row, handlers, layouts, tooltips or accessible texts): the
// page against it is the cost of the cell's make-up, and its own p99 against the bare list's the cost of
// drawing these texts and cards with Qt Quick on this renderer.
//
// Runs on its own Xvfb display when Xvfb is installed (else, or with --offscreen, offscreen).
//   bench_home_scroll [--offscreen] [--step PX] [--frames N] [--shot FILE.png] [passes]
// --step: the scroll of a frame (default 48 px, a brisk flick: about 2,900 px/s at 60 frames a second);
// --step 0 redraws the list in place.
// --shot: saves the window with the page as it stands after the passes.

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/routes/app_pages.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/langs/langs.h"
#include "main.h"
#include "support/app_database_internals.h"
#include "support/stock_fill.h"
#include "support/wait_for_future.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"
#include "support/xvfb_display.h"

#include "bench_report.h"
#include "scroll_passes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(PelomarPlugin)

namespace {

constexpr int kStocks = 10000;
using bench::at;

std::vector<double> pass(QQuickWindow &window, QQuickItem *list, double step, std::vector<bench::PassCost::Cost> &costs,
                         const char *name)
{
    bench::PassCost::Cost cost;
    std::vector<double> times = bench::scrollPass(window, list, step, &cost, name);
    costs.push_back(cost);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::ScrollOptions options = bench::scrollOptions(argc, argv);
    const QString shot = options.shot;
    const int passes = options.passes;
    const double step = options.step;
    // Frames drawn on the main thread, one after another, without waiting for a vertical blank.
    pid_t xvfb = 0;
    const std::string display = bench::startScrollDisplay(options.offscreen, xvfb);
    qputenv("LANG", "zh_CN.UTF-8");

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
            StockFill::addStocks(c, kStocks, StockFill::addTags(c, 12, QStringLiteral("标签%1")), 5);
        }), 300000);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        Langs::attach(&engine);
        QQuickWindow window;
        window.resize(1280, 720);
        window.show();

        RouteScope scope(registry, nullptr, QStringLiteral("/tabs"), {}, {});
        HomestockController controller(scope);
        // Only the list is measured: the quote refresh of the first frame never starts.
        controller.setFirstRefreshDelay(24 * 3600 * 1000);
        controller.setQuoteRequest([](const QStringList &) {
            return QtFuture::makeReadyFuture(std::optional<QList<StockTxModel>>());
        });
        QQmlComponent component(&engine);
        component.loadUrl(AppPages::route(u"/homestock")->view);
        auto *page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&controller)}}));
        if (!page) {
            std::fprintf(stderr, "the stock page did not load: %s\n", qPrintable(component.errorString()));
            rc = 1;
        }
        QQmlComponent bareComponent(&engine);
        bareComponent.setData(QByteArrayLiteral(R"(
            import QtQuick
            Rectangle {
                color: "white"
                ListView {
                    objectName: "stockList"
                    anchors.fill: parent
                    model: 10000
                    delegate: Text { required property int index; height: 80; text: "row " + index }
                }
            })"), QUrl());
        auto *bare = qobject_cast<QQuickItem *>(bareComponent.create());
        // The rows' texts and frames at the cell's sizes and places, from the same model.
        QQmlComponent drawnComponent(&engine);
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
                    color: AppTheme.textColor
                }
                ListView {
                    objectName: "stockList"
                    anchors.fill: parent
                    model: root.rows
                    reuseItems: true
                    delegate: Item {
                        id: row
                        required property string displayName
                        required property string priceText
                        required property string codeLine
                        required property var metrics
                        required property var tagNames
                        required property var conditionLines
                        required property string dateText
                        width: ListView.view.width
                        height: Math.max(lines.height, side.height) + 24 * root.s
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
                            width: row.width - 48 * root.s - side.width - 8 * root.s
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4 * root.s
                            Row {
                                spacing: 8 * root.s
                                Line { text: row.displayName; size: 15; font.weight: Font.DemiBold; elide: Text.ElideRight; width: Math.min(implicitWidth, lines.width * 0.5) }
                                Line { text: row.priceText; size: 14; font.bold: true }
                            }
                            Row {
                                spacing: 4 * root.s
                                Line { text: row.codeLine; size: 12; color: AppTheme.mutedTextColor }
                                Repeater {
                                    model: row.metrics
                                    Line {
                                        required property var modelData
                                        text: modelData.text
                                        size: 12
                                        font.weight: Font.DemiBold
                                        color: modelData.color
                                    }
                                }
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
                        Column {
                            id: side
                            anchors.right: parent.right
                            anchors.rightMargin: 24 * root.s
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2 * root.s
                            Repeater {
                                model: row.conditionLines
                                Row {
                                    id: line
                                    required property var modelData
                                    anchors.right: parent.right
                                    Repeater {
                                        model: line.modelData
                                        Line {
                                            required property var modelData
                                            text: modelData.text
                                            size: 11
                                            font.bold: modelData.bold
                                            color: modelData.bold ? modelData.color : AppTheme.textColor
                                        }
                                    }
                                }
                            }
                            Line { anchors.right: parent.right; text: row.dateText; size: 11; color: AppTheme.hintColor }
                        }
                    }
                }
            })"), QUrl());
        auto *drawn = qobject_cast<QQuickItem *>(drawnComponent.createWithInitialProperties(
            {{QStringLiteral("rows"), QVariant::fromValue<QObject *>(controller.showItems())}}));
        QQuickItem *list = page ? page->findChild<QQuickItem *>(QStringLiteral("stockList")) : nullptr;
        QQuickItem *bareList = bare ? bare->findChild<QQuickItem *>(QStringLiteral("stockList")) : nullptr;
        QQuickItem *drawnList = drawn ? drawn->findChild<QQuickItem *>(QStringLiteral("stockList")) : nullptr;
        if (!bareList || !drawnList) {
            std::fprintf(stderr, "the baselines did not load: %s %s\n", qPrintable(bareComponent.errorString()),
                         qPrintable(drawnComponent.errorString()));
            rc = 1;
        }
        double shownMs = 0;
        if (page && bare && drawn) {
            for (QQuickItem *item : {bare, drawn}) {
                item->setParentItem(window.contentItem());
                item->setSize(window.size());
                item->setVisible(false);
            }
            page->setParentItem(window.contentItem());
            page->setSize(window.size());
            // From the page shown to the first frame that holds the rows.
            QElapsedTimer t;
            t.start();
            while (list && list->property("count").toInt() < kStocks && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QEventLoop frame;
            QObject::connect(&window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit);
            window.update();
            frame.exec();
            shownMs = double(t.nsecsElapsed()) / 1e6;
        }
        if (!list || list->property("count").toInt() != kStocks) {
            std::fprintf(stderr, "the list did not show %d rows\n", kStocks);
            rc = 1;
        }

        struct Figures
        {
            std::vector<double> p50, p90, p99, worst;
            void add(std::vector<double> times)
            {
                std::sort(times.begin(), times.end());
                p50.push_back(at(times, 0.5));
                p90.push_back(at(times, 0.9));
                p99.push_back(at(times, 0.99));
                worst.push_back(times.back());
            }
        };
        Figures ours, plain, texts;
        bench::Comparison p99s("p99 frame of the stock page against the bare list's, per pair of passes",
                               "the same window showing instead an opaque rectangle with a ListView of as many "
                               "rows, each one Text 80 px high, scrolled by the same step, in the same run");
        bench::Comparison cellP99s("p99 frame of the stock page against the plain-drawn rows', per pass",
                                   "the same window showing instead the same model's rows as plain Texts and "
                                   "CardFrames in positioners (the cell's texts, sizes, card and tag chips; no "
                                   "swipe row, handlers, layouts or tooltips), scrolled by the same step");
        bench::Comparison drawnP99s("p99 frame of the plain-drawn rows against the bare list's, per pass",
                                    "the bare list above: the cost of drawing the rows' texts and cards alone");
        std::vector<bench::PassCost::Cost> pageCosts, bareCosts, drawnCosts;
        double rowHeight = 0;
        for (int i = 0; i < passes && rc == 0; ++i) {
            page->setVisible(true);
            bare->setVisible(false);
            std::vector<double> times = pass(window, list, step, pageCosts, "page");
            page->setVisible(false);
            bare->setVisible(true);
            std::vector<double> bareTimes = pass(window, bareList, step, bareCosts, "bare list");
            bare->setVisible(false);
            drawn->setVisible(true);
            std::vector<double> drawnTimes = pass(window, drawnList, step, drawnCosts, "plain rows");
            drawn->setVisible(false);
            const size_t frames = size_t(bench::framesPerPass);
            if (times.size() != frames || bareTimes.size() != frames || drawnTimes.size() != frames) {
                std::fprintf(stderr, "a pass did not finish\n");
                rc = 1;
                break;
            }
            ours.add(times);
            plain.add(bareTimes);
            texts.add(drawnTimes);
            p99s.add(ours.p99.back(), plain.p99.back());
            cellP99s.add(ours.p99.back(), texts.p99.back());
            drawnP99s.add(texts.p99.back(), plain.p99.back());
            rowHeight = list->property("contentHeight").toReal() / kStocks;
        }
        page->setVisible(true);
        bare->setVisible(false);
        if (rc == 0 && !shot.isEmpty() && !window.grabWindow().save(shot)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(shot));
            rc = 1;
        }
        if (rc == 0) {
            const auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            std::printf("scrolling %d stocks on %s, %d passes of %d frames each (%.0f px a frame, about %.0f rows)\n",
                        kStocks, display.empty() ? "offscreen" : ("Xvfb " + display).c_str(), passes,
                        bench::framesPerPass, step, bench::framesPerPass * step / std::max(1.0, rowHeight));
            std::printf("page to the first frame with its %d rows: %.1f ms\n", kStocks, shownMs);
            const auto line = [&](const char *name, const Figures &f) {
                std::printf("%-10s frame time, median of the passes: p50 %.2f ms  p90 %.2f ms  p99 %.2f ms  worst "
                            "%.2f ms\n",
                            name, median(f.p50), median(f.p90), median(f.p99), median(f.worst));
            };
            line("page", ours);
            line("bare list", plain);
            line("plain rows", texts);
            p99s.print(1.3);
            cellP99s.print();
            drawnP99s.print();
            std::printf("  (and p99 <= 16 ms where the bare list's is under 12 ms: here %.2f ms against %.2f ms)\n",
                        median(ours.p99), median(plain.p99));
            bench::printCosts({{"page", pageCosts}, {"plain rows", drawnCosts}, {"bare list", bareCosts}});
        }
        delete drawn;
        delete bare;
        delete page;
    }
    bench::stopXvfb(xvfb);
    return rc;
}

#pragma once

// What the scroll benches share: their options, the display they run on and one pass down a list.

#include "support/xvfb_display.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace bench {

constexpr int kWarmFrames = 30; // not counted: the first delegates, caches and shaders
constexpr int kFrames = 600;    // counted, each pass

//   [--offscreen] [--step PX] [--shot FILE.png] [passes]
struct ScrollOptions
{
    bool offscreen = false;
    QString shot;
    int passes = 5;
    double step = 48;
};

inline ScrollOptions scrollOptions(int argc, char **argv)
{
    ScrollOptions o;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--offscreen")
            o.offscreen = true;
        else if (a == "--shot" && i + 1 < argc)
            o.shot = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--step" && i + 1 < argc)
            o.step = QByteArray(argv[++i]).toDouble();
        else if (a.toInt() > 0)
            o.passes = a.toInt();
    }
    return o;
}

// Before the application is made: its own Xvfb display when Xvfb is installed (else, or when offscreen is
// asked for, offscreen); frames drawn on the GUI thread one after another, without waiting for a vertical
// blank. Returns the display's name, empty offscreen.
inline std::string startScrollDisplay(bool offscreen, pid_t &xvfb)
{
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
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    return display;
}

inline void stopXvfb(pid_t xvfb)
{
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
}

inline double at(const std::vector<double> &sorted, double q)
{
    return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
}

// One pass: from the top, kWarmFrames + kFrames steps down; the counted frame times in ms, in frame order.
// A frame's time runs from the swap of the frame before to its own swap.
inline std::vector<double> scrollPass(QQuickWindow &window, QQuickItem *list, double step)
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
        // The next step once this frame is done: it asks for the next frame.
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
    return times;
}

} // namespace bench

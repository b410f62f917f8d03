#pragma once

// What the scroll benches share: their options, the display they run on and one pass down a list.

#include "support/xvfb_display.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QSurfaceFormat>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PELOMAR_BENCH_CALLGRIND
#endif

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/perf_event.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

constexpr int kWarmFrames = 30; // not counted: the first delegates, caches and shaders
// Counted, each pass (--frames; fewer only for slow runs such as callgrind's).
inline int framesPerPass = 600;

//   [--offscreen] [--step PX] [--frames N] [--shot FILE.png] [passes]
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
        else if (a == "--frames" && i + 1 < argc)
            framesPerPass = std::max(1, QByteArray(argv[++i]).toInt());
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

// What a pass costs in work rather than in time: the processor time of every thread of this process (the
// GUI thread, the renderer's rasteriser threads, the QML and database workers) and, where the kernel gives
// the counters, their user-space instructions (threads started after start() are not counted; llvmpipe
// starts its threads with the first context, before the passes). Under callgrind, each pass is also
// collected and dumped on its own (run with --collect-atstart=no): its instruction count does not change
// with the machine's load.
class PassCost
{
public:
    PassCost() = default;
    PassCost(const PassCost &) = delete;
    PassCost &operator=(const PassCost &) = delete;
    ~PassCost() { close(); }

    void start()
    {
        close();
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        attr.disabled = 1;
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            const int fd = int(syscall(SYS_perf_event_open, &attr, task.toInt(), -1, -1, 0));
            if (fd >= 0)
                m_fds.push_back(fd);
        }
        for (int fd : m_fds)
            ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
#ifdef PELOMAR_BENCH_CALLGRIND
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
#endif
        m_cpu = cpuNs();
    }

    struct Cost
    {
        double cpuMs = 0;
        double instructions = 0; // 0: not counted
    };

    // The cost since start().
    Cost stop(const char *pass)
    {
        Cost cost;
        cost.cpuMs = double(cpuNs() - m_cpu) / 1e6;
#ifdef PELOMAR_BENCH_CALLGRIND
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(pass);
#else
        (void)pass;
#endif
        for (int fd : m_fds) {
            ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
            unsigned long long count = 0;
            if (read(fd, &count, sizeof count) == ssize_t(sizeof count))
                cost.instructions += double(count);
        }
        close();
        return cost;
    }

private:
    static long long cpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return (long long)(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    void close()
    {
        for (int fd : m_fds)
            ::close(fd);
        m_fds.clear();
    }
    std::vector<int> m_fds;
    long long m_cpu = 0;
};

// One pass: from the top, kWarmFrames + framesPerPass steps down; the counted frame times in ms, in frame order.
// A frame's time runs from the swap of the frame before to its own swap.
// Where `cost` is given, it is set to the cost of the counted frames, per frame; `name` names the pass in
// callgrind's dumps.
inline std::vector<double> scrollPass(QQuickWindow &window, QQuickItem *list, double step,
                                      PassCost::Cost *cost = nullptr, const char *name = "pass")
{
    PassCost counter;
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
        if (frame == kWarmFrames && cost)
            counter.start();
        if (++frame > kWarmFrames + framesPerPass) {
            if (cost) {
                *cost = counter.stop(name);
                cost->cpuMs /= framesPerPass;
                cost->instructions /= framesPerPass;
            }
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
    // A pass takes seconds; under valgrind, many minutes.
#ifdef PELOMAR_BENCH_CALLGRIND
    const int limitMs = RUNNING_ON_VALGRIND ? 4 * 3600 * 1000 : 120000;
#else
    const int limitMs = 120000;
#endif
    QTimer::singleShot(limitMs, &loop, [&loop] { loop.exit(1); });
    loop.exec();
    QObject::disconnect(c);
    return times;
}

// Each list's cost per frame over the passes (min / median / max), and the first list's median against
// each other list's.
inline void printCosts(const std::vector<std::pair<const char *, std::vector<PassCost::Cost>>> &lists)
{
    const auto spreadOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::array<double, 3>{v.front(), v[v.size() / 2], v.back()};
    };
    const auto print = [&](const char *what, double scale, double PassCost::Cost::*field) {
        std::printf("%s\n", what);
        double first = 0;
        for (const auto &[name, costs] : lists) {
            std::vector<double> v;
            for (const PassCost::Cost &c : costs)
                v.push_back(c.*field * scale);
            if (v.empty())
                return;
            const auto m = spreadOf(v);
            std::printf("  %-12s min %8.2f  median %8.2f  max %8.2f", name, m[0], m[1], m[2]);
            if (first > 0 && m[1] > 0)
                std::printf("  (%s / this: %.2f)", lists.front().first, first / m[1]);
            else
                first = m[1];
            std::printf("\n");
        }
    };
    print("processor time per frame, all threads of the bench (ms; the load changes it less than the frame "
          "time, but still)", 1.0, &PassCost::Cost::cpuMs);
    if (!lists.empty() && !lists.front().second.empty() && lists.front().second.front().instructions > 0)
        print("user-space instructions per frame, all threads (millions; the load does not change them)", 1e-6,
              &PassCost::Cost::instructions);
    else
        std::printf("instructions: no hardware counters here (run under callgrind with --collect-atstart=no for "
                    "per-pass counts)\n");
}

} // namespace bench

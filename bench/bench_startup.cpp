// Start-up to the first frame of the real program, with an empty home and with a data source of 10,000
// stocks with tags, and to the first frame that shows the 10,000-stock list's rows, against a bare Qt
// Quick window program (bench_bare_window), and also against a bare Qt Quick Controls window in the
// program's style (bench_bare_window --controls): the share of the start-up that the controls take alone; and
// that Controls window drawing the empty home's texts in the program's fonts (--controls --fonts): the share
// that those fonts take in any Qt program (the CJK faces, regular and bold, and the icon font).
// Each start is a process of its own; the time runs from the start until the program reports its first
// frame (or the first frame with rows) swapped, and the peak
// resident memory is the process's own (getrusage of the ended child). The program reports its first frame
// once the swap reaches the GUI thread and its rows as their frame is swapped (on the render thread); each
// is set against the baselines' first frame reported the same way. Prints min / median / max of each and
// the ratio of each start to the baseline started beside it as min / median / max over the rounds, the
// peak memory above the bare Controls window's, with the load average before and after.
//   bench_startup [--offscreen] [rounds]
//
// Runs on its own Xvfb display when Xvfb is installed (else, or with --offscreen, offscreen), in the environment it was started
// in otherwise; start it as `dbus-run-session build/bench/bench_startup` to keep the desktop's bus out.
// A first start of each program is not counted (it fills the shared font cache).

#include "common/database/app_database.h"
#include "support/app_database_internals.h"
#include "support/stock_fill.h"
#include "support/xvfb_display.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultRounds = 9;
constexpr int kStocks = 10000;

struct Sample
{
    double ms = 0;
    double rssMb = 0;
};

// Runs `argv` with `env` until it prints a line containing `marker`; the time to that line and the
// child's peak resident memory once it has ended. With `early`, also the time to the first line holding it.
bool runOnce(const std::vector<std::string> &argv, const std::vector<std::string> &env, const char *marker,
             Sample &out, const char *early = nullptr, double *earlyMs = nullptr)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(pipeFd[0]);
        std::vector<char *> a;
        for (const auto &s : argv)
            a.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        std::vector<char *> e;
        for (const auto &s : env)
            e.push_back(const_cast<char *>(s.c_str()));
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    close(pipeFd[1]);
    std::string text;
    bool seen = false;
    char buf[4096];
    while (!seen && timer.elapsed() < 60000) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(pipeFd[0], &fds);
        timeval tv{1, 0};
        if (select(pipeFd[0] + 1, &fds, nullptr, nullptr, &tv) <= 0)
            continue;
        const ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, size_t(n));
        if (early && earlyMs && *earlyMs < 0 && text.find(early) != std::string::npos)
            *earlyMs = double(timer.nsecsElapsed()) / 1e6;
        seen = text.find(marker) != std::string::npos;
    }
    out.ms = double(timer.nsecsElapsed()) / 1e6;
    close(pipeFd[0]);
    if (!seen)
        kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    out.rssMb = double(usage.ru_maxrss) / 1024.0;
    return seen;
}

struct Stats
{
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void fill(const QString &path)
{
    AppDatabase db(path);
    AppDatabaseInternals::batch<void>(db, [](DatabaseConnection &c) {
          StockFill::addStocks(c, kStocks, StockFill::addTags(c, 12, QStringLiteral("标签%1")), 5);
      }).waitForFinished();
    db.close().waitForFinished();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A number among the arguments: the rounds (at least the default).
    int rounds = kDefaultRounds;
    for (const QString &a : QCoreApplication::arguments().mid(1)) {
        if (a.toInt() > 0)
            rounds = std::max(kDefaultRounds, a.toInt());
    }
    const QString buildDir = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    const std::string program = (buildDir + QStringLiteral("/pelomar")).toStdString();
    const std::string bare = (QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window")).toStdString();
    const std::string iconFont = (buildDir + QStringLiteral("/data/assets/fonts/remixicon.ttf")).toStdString();

    QTemporaryDir work;
    pid_t xvfb = 0;
    // --offscreen: Qt's offscreen platform (software drawing, no GL) instead of Xvfb.
    const bool offscreen = QCoreApplication::arguments().contains(QStringLiteral("--offscreen"));
    const std::string display = offscreen ? std::string() : XvfbDisplay::startXvfb(xvfb);

    // One environment for both programs: the caller's, with the display, the locale, a private runtime
    // folder, and a home of the case.
    std::vector<std::string> base;
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("QT_", 0) == 0
            || v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("LC_", 0) == 0)
            continue;
        base.push_back(v);
    }
    const QString runtime = work.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    base.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
    // One cache for all (fontconfig's among them), as on a desktop that has run any program before.
    base.push_back("XDG_CACHE_HOME=" + work.filePath(QStringLiteral("cache")).toStdString());
    base.push_back("LANG=zh_CN.UTF-8");
    base.push_back("QT_QPA_PLATFORM=" + std::string(display.empty() ? "offscreen" : "xcb"));
    if (!display.empty())
        base.push_back("DISPLAY=" + display);
    if (geteuid() == 0)
        base.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");

    // Closed after the first frame, or after the first frame with the list's rows.
    auto envWithHome = [&](const QString &home, bool rows = false) {
        std::vector<std::string> env = base;
        env.push_back(rows ? "PELOMAR_CLOSE_AFTER_ROWS_SHOWN=1" : "PELOMAR_CLOSE_AFTER_FIRST_FRAME=1");
        env.push_back("HOME=" + home.toStdString());
        QDir().mkpath(home + QStringLiteral("/tmp"));
        env.push_back("TMPDIR=" + home.toStdString() + "/tmp");
        return env;
    };

    const QString full = work.filePath(QStringLiteral("full"));
    QDir().mkpath(full + QStringLiteral("/Documents"));
    fill(full + QStringLiteral("/Documents/stock_database.sqlite"));

    const auto loadAverage = [] {
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        return load[0];
    };
    std::printf("start-up to first frame, %d rounds each, on %s, load average %.2f\n", rounds,
                display.empty() ? "offscreen" : ("Xvfb " + display).c_str(), loadAverage());
    // The baselines' first frame as the program's first frame is reported (once the swap reaches the GUI
    // thread) and as its rows are (as the frame is swapped, on the render thread).
    std::vector<double> bareMs, bareSwapMs, controlsMs, controlsSwapMs, fontsMs, fontsSwapMs, emptyMs, fullMs, rowsMs;
    std::vector<double> bareMb, controlsMb, fontsMb, emptyMb, fullMb, rowsMb;
    bool ok = true;
    {
        // A first start of each, not counted: it fills the shared caches and the 10,000-stock home's stores.
        Sample warm;
        ok = runOnce({bare}, envWithHome(work.filePath(QStringLiteral("bare"))), "bare: shown", warm)
             && runOnce({bare, "--controls"}, envWithHome(work.filePath(QStringLiteral("bare"))), "bare: shown", warm)
             && runOnce({bare, "--controls", "--fonts", iconFont}, envWithHome(work.filePath(QStringLiteral("bare"))),
                        "bare: shown", warm)
             && runOnce({program}, envWithHome(full), "pelomar: shown", warm)
             && runOnce({program}, envWithHome(full, true), "pelomar: rows shown", warm);
    }
    for (int round = 0; round < rounds && ok; ++round) {
        Sample s;
        const auto baseline = [&](const std::vector<std::string> &argv, std::vector<double> &ms,
                                  std::vector<double> &swapped, std::vector<double> &mb) {
            double swapMs = -1;
            ok = ok && runOnce(argv, envWithHome(work.filePath(QStringLiteral("bare"))), "bare: shown", s,
                               "bare: swapped", &swapMs) && swapMs >= 0;
            ms.push_back(s.ms);
            swapped.push_back(swapMs);
            mb.push_back(s.rssMb);
        };
        baseline({bare}, bareMs, bareSwapMs, bareMb);
        baseline({bare, "--controls"}, controlsMs, controlsSwapMs, controlsMb);
        baseline({bare, "--controls", "--fonts", iconFont}, fontsMs, fontsSwapMs, fontsMb);
        const QString empty = work.filePath(QStringLiteral("empty%1").arg(round));
        ok = ok && runOnce({program}, envWithHome(empty), "pelomar: shown", s);
        emptyMs.push_back(s.ms);
        emptyMb.push_back(s.rssMb);
        ok = ok && runOnce({program}, envWithHome(full), "pelomar: shown", s);
        fullMs.push_back(s.ms);
        fullMb.push_back(s.rssMb);
        ok = ok && runOnce({program}, envWithHome(full, true), "pelomar: rows shown", s);
        rowsMs.push_back(s.ms);
        rowsMb.push_back(s.rssMb);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (!ok) {
        std::fprintf(stderr, "a start did not report its first frame (or its rows)\n");
        return 1;
    }
    const auto row = [](const char *name, const std::vector<double> &ms, const std::vector<double> &mb) {
        const Stats t = stats(ms);
        const Stats m = stats(mb);
        std::printf("  %-30s %7.1f / %7.1f / %7.1f ms   peak RSS %6.1f / %6.1f / %6.1f MB\n", name, t.min, t.median,
                    t.max, m.min, m.median, m.max);
    };
    std::printf("  %-30s %27s   %30s\n", "", "min / median / max", "min / median / max");
    row("bare Qt Quick window", bareMs, bareMb);
    row("bare window, as swapped", bareSwapMs, bareMb);
    row("bare Qt Quick Controls window", controlsMs, controlsMb);
    row("bare Controls, as swapped", controlsSwapMs, controlsMb);
    row("bare Controls, the app's fonts", fontsMs, fontsMb);
    row("  the same, as swapped", fontsSwapMs, fontsMb);
    row("pelomar, empty home", emptyMs, emptyMb);
    row("pelomar, 10,000 stocks", fullMs, fullMb);
    row("pelomar, 10,000 rows shown", rowsMs, rowsMb);

    // Per round: each start against the baseline started next to it. A first frame is set against the
    // baseline's first frame as the GUI thread sees it, the rows (reported as swapped) against its swap.
    const auto perRound = [](const std::vector<double> &a, const std::vector<double> &b, bool difference) {
        std::vector<double> v;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            v.push_back(difference ? a[i] - b[i] : (b[i] > 0 ? a[i] / b[i] : 0));
        return stats(v);
    };
    const auto ratio = [&](const char *name, const std::vector<double> &a, const std::vector<double> &b,
                           double target) {
        const Stats r = perRound(a, b, false);
        std::printf("  %-52s min %5.2f  median %5.2f  max %5.2f", name, r.min, r.median, r.max);
        if (target > 0)
            std::printf("   target <= %.2f", target);
        std::printf("\n");
    };
    const auto more = [&](const char *name, const std::vector<double> &a, const std::vector<double> &b,
                          double target) {
        const Stats r = perRound(a, b, true);
        std::printf("  %-52s min %+5.1f  median %+5.1f  max %+5.1f MB", name, r.min, r.median, r.max);
        if (target > 0)
            std::printf("   target <= +%.0f MB", target);
        std::printf("\n");
    };
    std::printf("ratios per round (%zu rounds), min / median / max:\n", emptyMs.size());
    ratio("controls alone / bare window", controlsMs, bareMs, 0);
    ratio("empty home / bare Controls window", emptyMs, controlsMs, 1.15);
    ratio("10,000 stocks, first frame / bare Controls window", fullMs, controlsMs, 1.25);
    ratio("10,000 rows shown / bare Controls window, as swapped", rowsMs, controlsSwapMs, 1.25);
    ratio("10,000 rows shown / empty home", rowsMs, emptyMs, 1.10);
    ratio("the app's fonts alone: bare Controls with / without", fontsMs, controlsMs, 0);
    ratio("empty home / bare Controls with the app's fonts", emptyMs, fontsMs, 0);
    ratio("10,000 rows shown / the same, as swapped", rowsMs, fontsSwapMs, 0);
    std::printf("peak resident memory per round, against the bare Controls window's:\n");
    more("empty home", emptyMb, controlsMb, 25);
    more("10,000 rows shown", rowsMb, controlsMb, 25);
    more("the app's fonts alone (bare Controls with them)", fontsMb, controlsMb, 0);
    more("empty home against bare Controls with the fonts", emptyMb, fontsMb, 0);
    more("10,000 rows shown against the same", rowsMb, fontsMb, 0);
    std::printf("baselines: bench_bare_window, a Qt Quick Window with one Text and none of the app's code; with "
                "--controls, an ApplicationWindow in the app's style with a tool bar, a text field and a column of "
                "buttons; with --fonts, that window with the empty home's texts in the app's fonts besides (the system's CJK "
                "face at each pixel size and weight that screen uses, regular, semibold and bold, and icons of the app's "
                "icon font, added as the app adds it, at theirs); the same window size; each start a process of its "
                "own, interleaved with the app's\n");
    std::printf("load average at the end %.2f\n", loadAverage());
    return 0;
}

#pragma once

// A private Xvfb display for the benchmarks and tests that draw with OpenGL (header only).

#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace XvfbDisplay {

// Starts Xvfb on a free display; its display name (":N"), or empty when Xvfb is not installed or did not
// start. `pid` is the server's process, to end with SIGTERM.
inline std::string startXvfb(pid_t &pid)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return {};
    int fd[2];
    if (pipe(fd) != 0)
        return {};
    pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        const std::string path = xvfb.toStdString();
        const std::string displayFd = std::to_string(fd[1]);
        execl(path.c_str(), path.c_str(), "-displayfd", displayFd.c_str(), "-screen", "0", "1600x1000x24",
              "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fd[1]);
    std::string number;
    char c;
    while (read(fd[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fd[0]);
    return number.empty() ? std::string() : ":" + number;
}

} // namespace XvfbDisplay

#pragma once
// A private X server for what must run on a real X screen (tests, the
// drivers that time the program as a user runs it).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

// Starts an X server of the test's own on a display that no other server
// serves: Xvfb picks a free display number itself and writes it, then a
// newline, to the pipe named by -displayfd once it accepts clients. Returns
// the display (":N"), or an empty text with `error` saying why there is none.
inline QString StartXvfb(QProcess& xvfb, QString& error, const QString& screen = "1024x768x24") {
    constexpr int kBoundMs = 20000;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = QString("no pipe for Xvfb's display: %1").arg(std::strerror(errno));
        return {};
    }
    const int readEnd = fds[0], writeEnd = fds[1];
    // Only Xvfb keeps the write end: once it is gone, the read end sees the
    // end of the pipe instead of waiting out the bound.
    xvfb.setChildProcessModifier([writeEnd] { fcntl(writeEnd, F_SETFD, 0); });
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    xvfb.start("Xvfb", {"-displayfd", QString::number(writeEnd), "-nolisten", "tcp", "-screen", "0", screen});
    const bool started = xvfb.waitForStarted(10000);
    close(writeEnd);
    QByteArray said;
    QDeadlineTimer deadline(kBoundMs);
    while (started && !said.contains('\n') && !deadline.hasExpired()) {
        pollfd p{readEnd, POLLIN, 0};
        const int ready = poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 100)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;
        char buf[32];
        const ssize_t n = read(readEnd, buf, sizeof buf);
        if (n <= 0) break;  // Xvfb ended without a display
        said.append(buf, n);
    }
    close(readEnd);
    bool isNumber = false;
    const int number = said.left(said.indexOf('\n')).trimmed().toInt(&isNumber);
    if (started && said.contains('\n') && isNumber && number >= 0) return QString(":%1").arg(number);
    if (!started) error = "Xvfb did not start: " + xvfb.errorString();
    else if (deadline.hasExpired()) error = QString("Xvfb reported no display within %1 s").arg(kBoundMs / 1000);
    else error = "Xvfb reported no display";
    if (!said.isEmpty()) error += " (it wrote \"" + QString::fromLocal8Bit(said) + "\")";
    xvfb.kill();
    xvfb.waitForFinished(5000);
    const QString output = QString::fromLocal8Bit(xvfb.readAll()).trimmed();
    if (!output.isEmpty()) error += "; its output: " + output;
    return {};
}

}  // namespace testsupport

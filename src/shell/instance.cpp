#include "shell/instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "shell/main.h"

namespace {

QLocalServer*& Server() {
    static QLocalServer* server = nullptr;
    return server;
}

// Copies starting together take turns at the check and the claim: each
// holds this lock from its look at the name until it listens on it. The
// lock goes with the process, so a copy that dies meanwhile blocks nobody.
class ClaimLock {
public:
    ClaimLock() {
        const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') +
                                                  QLatin1String(kInstanceName) + QStringLiteral(".lock"));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~ClaimLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

bool AnotherCopyRuns() {
    QLocalSocket probe;
    probe.connectToServer(QLatin1String(kInstanceName));
    // A copy that is busy still answers: the system accepts the connection
    // for it.
    const bool found = probe.waitForConnected(1000);
    probe.abort();
    return found;
}

bool ClaimInstance() {
    if (Server()) return true;
    ClaimLock lock;
    if (AnotherCopyRuns()) return false;
    // Nobody answers, so a name still there was left by a copy that
    // crashed. (A server with access options puts its name in place over
    // whatever stands there, so the test above is what keeps a live name.)
    QLocalServer::removeServer(QLatin1String(kInstanceName));
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QLatin1String(kInstanceName))) return false;
    Server() = server.release();
    return true;
}

QLocalServer* ClaimedInstanceServer() { return Server(); }

void ReleaseInstance() {
    QLocalServer* server = Server();
    if (!server) return;
    Server() = nullptr;
    server->close();  // removes the name
    server->deleteLater();
}

QString DefaultApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

void SetApplicationTitle() {
    // Only the name: a display name would be added to every window's title
    // ("Hint — Marlune").
    QCoreApplication::setApplicationName(QStringLiteral("Marlune"));
}

#pragma once
// An HTTP server on 127.0.0.1 at a port the system picks, run on a thread of
// its own for one test. Register routes on Routes() before Start(); the
// destructor raises Stopping() (so slow handlers can give up) and stops it.

#include <httplib.h>

#include <QString>
#include <atomic>
#include <thread>

namespace testsupport {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Routes() { return server_; }
    // Binds and starts listening; returns once requests are answered.
    void Start();
    int Port() const { return port_; }
    QString Url(const QString& path, const QString& scheme = QStringLiteral("http")) const;
    bool Stopping() const { return stopping_; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

// The engine's sandbox refuses to start as root and the test machines have
// no GPU; the engine reads these once, when it starts, so the test entry
// calls this before the application exists.
void AllowWebEngineAsRoot();

// How long a test waits for a real browser's load; generous, since the
// first load starts the engine.
inline constexpr int kEngineLoadWaitMs = 60000;

}  // namespace testsupport

#pragma once
// An HTTP server on 127.0.0.1 at a port the system picks, run on a thread of
// its own for one test; made with a server identity it speaks https. Register
// routes on Routes() before Start(); the destructor raises Stopping() (so
// slow handlers can give up) and stops it.

#include <httplib.h>

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "support/tls.h"

namespace testsupport {

class LoopbackServer {
public:
    LoopbackServer();
    // An https server showing `identity`'s certificate.
    explicit LoopbackServer(const ServerIdentity& identity);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Routes() { return *server_; }
    // Binds and starts listening; returns once requests are answered.
    void Start();
    int Port() const { return port_; }
    // An address on this server; the scheme is the server's own unless given.
    QString Url(const QString& path, const QString& scheme = QString()) const;
    bool Stopping() const { return stopping_; }

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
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

#include "support/loopback_server.h"

#include <chrono>
#include <stdexcept>

namespace testsupport {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const ServerIdentity& identity)
    : server_(std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get())), tls_(true) {
    // is_valid is false when the certificate or key could not be loaded, so a bad identity fails
    // here and not at the first request.
    if (!server_->is_valid()) throw std::runtime_error("cannot set up the https server's certificate");
}

void LoopbackServer::Start() {
    // One request per connection, so that stopping never waits for an idle
    // keep-alive connection to time out.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Set before stop, so a handler still running can see Stopping() and return early; join then
    // waits for it.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

QString LoopbackServer::Url(const QString& path, const QString& scheme) const {
    const QString own = tls_ ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme.isEmpty() ? own : scheme).arg(port_).arg(path);
}

void AllowWebEngineAsRoot() {
    // Values already set in the environment are left as they are.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

}  // namespace testsupport

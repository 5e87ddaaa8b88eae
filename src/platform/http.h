#pragma once
// HTTP GET for the crawler, over libcurl, on the calling thread.
//
// Each request uses a client of its own that is released when it returns.
// "http" and "https" addresses are fetched, nothing else. Over https the
// server's certificate and host name are verified, against the system's
// certificate store unless Options::caInfo names a bundle; a certificate
// that does not verify is a failed fetch. Redirects are not followed, so a
// 3xx answer is a failed fetch like any answer outside 2xx. The body comes
// back exactly as received (no character-set or content decoding). Proxy
// settings from the environment are ignored.
//
// Besides the read time-out (no byte at all for that long) a request has a
// size cap and an overall deadline, so that no server can hold the caller
// for ever by trickling bytes or sending without end.
//
// Failures are not thrown: Get always returns, with `ok` false and `error`
// saying what went wrong.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <string>

namespace platform::http {

inline constexpr int kReadTimeoutMs = 40000;
inline constexpr int kDeadlineMs = 120000;
inline constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;

struct Options {
    int readTimeoutMs = kReadTimeoutMs;  // also bounds the connect
    int deadlineMs = kDeadlineMs;        // the whole request
    std::size_t maxBodyBytes = kMaxBodyBytes;
    // A PEM file of the certificate authorities that https servers are
    // verified against; empty: the system's store.
    std::string caInfo;
    // When set, the request ends (failed) soon after *abort becomes true.
    const std::atomic<bool>* abort = nullptr;
};

enum class Failure {
    None,
    Status,         // an answer outside 2xx (redirects included)
    Unsupported,    // not an "http" or "https" address
    Tls,            // the secure connection failed: certificate or host name not verified, handshake refused
    TooLarge,       // the body passed maxBodyBytes
    ReadTimeout,    // no byte for readTimeoutMs
    Deadline,       // deadlineMs passed
    Aborted,        // *abort became true
    Connection,     // anything else: refused, unknown host, broken transfer
};

struct Response {
    bool ok = false;
    Failure failure = Failure::None;
    int status = 0;            // the HTTP status, 0 when none came
    QByteArray body;           // as received; empty unless ok
    QByteArray contentType;    // the Content-Type header, empty if none
    QString error;             // empty when ok
};

Response Get(const QString& url, const Options& options = Options());

}  // namespace platform::http

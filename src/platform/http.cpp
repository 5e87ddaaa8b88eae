/*
 * Fetches one address with an HTTP GET through a libcurl easy handle made for that call and freed
 * when Get returns. Get fills a Transfer on its stack and hands it to three callbacks: OnBody and
 * OnHeader record when the last byte came and collect the body, and OnProgress checks the abort
 * flag and the idle time. A callback that stops the transfer records its reason in the Transfer.
 * After curl_easy_perform returns, Get turns that reason and libcurl's result code into one
 * Failure, or into an ok Response.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace platform::http {

namespace {

using Clock = std::chrono::steady_clock;

void GlobalInit() {
    // Runs libcurl's global setup once, whichever thread calls Get first, before any easy handle
    // is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Per-request state that all three callbacks reach through their user pointer; it lives on Get's
// stack only while curl_easy_perform runs.
struct Transfer {
    const Options* options = nullptr;
    QByteArray body;
    Clock::time_point lastByte;
    Failure reason = Failure::None;  // set by the callbacks when they stop it
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastByte = Clock::now();
    // A chunk that would pass the cap is refused whole, while reaching the cap exactly is allowed:
    // with a 16 MiB cap, 100 bytes short of it and a 200-byte chunk, the sum is over, so nothing
    // is appended and TooLarge is recorded.
    if (std::size_t(t->body.size()) + n > t->options->maxBodyBytes) {
        t->reason = Failure::TooLarge;
        return 0;  // makes libcurl stop with a write error
    }
    t->body.append(data, qsizetype(n));
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    // Header bytes also reset the idle clock, so a slow header phase counts as activity; returning
    // the full count keeps the transfer going.
    static_cast<Transfer*>(user)->lastByte = Clock::now();
    return size * count;
}

// Called by libcurl many times a second while data flows and about once a
// second while it waits; returning non-zero ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Abort is checked first, so it wins over a time-out seen in the same call.
    if (t->options->abort && t->options->abort->load()) {
        t->reason = Failure::Aborted;
        return 1;
    }
    // Idle time is measured from the last header or body byte: with 40000 ms, a last byte at 10 s
    // and a call at 50.2 s give 40.2 s, so ReadTimeout. Because calls come about once a second
    // while waiting, it can fire up to about a second late.
    if (Clock::now() - t->lastByte >= std::chrono::milliseconds(t->options->readTimeoutMs)) {
        t->reason = Failure::ReadTimeout;
        return 1;
    }
    return 0;
}

// Builds a failed Response; body and contentType stay empty, and status is 0 unless one is given.
Response Fail(Failure f, const QString& error, int status = 0) {
    Response r;
    r.failure = f;
    r.error = error;
    r.status = status;
    return r;
}

// The libcurl codes for handshake and certificate problems that Get reports as Failure::Tls.
bool IsTlsFailure(CURLcode rc) {
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
        return true;
    default:
        return false;
    }
}

// Lets unique_ptr free the handle on every return path of Get.
struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

Response Get(const QString& url, const Options& options) {
    GlobalInit();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return Fail(Failure::Connection, QStringLiteral("cannot create an HTTP client"));
    CURL* c = curl.get();

    Transfer t;
    t.options = &options;
    // Zeroed so that an empty buffer means libcurl wrote nothing, and the message then comes from
    // curl_easy_strerror.
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray address = url.toUtf8();

    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // Any other scheme ends with CURLE_UNSUPPORTED_PROTOCOL, which is reported as Unsupported.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx answer is not followed and falls through to the 2xx check below.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // "*" bypasses every proxy, including those set in the environment.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    // libcurl's defaults, set all the same: an https server proves who it is.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caInfo.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caInfo.c_str());
    // Keeps libcurl from using signals for its time-outs, so the call can run on any thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    // The connect limit reuses the read time-out; the overall limit is the deadline.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.readTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.deadlineMs));
    // Rejects early a body whose announced length passes the cap (CURLE_FILESIZE_EXCEEDED); OnBody
    // covers bodies with no announced length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Without this, libcurl never calls OnProgress, so abort and the idle time-out would have no
    // effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    // Starts the idle clock at the request itself, not at handle setup.
    t.lastByte = Clock::now();
    const CURLcode rc = curl_easy_perform(c);

    long status = 0;
    // Read even on failure: a server may have answered before the transfer broke; it stays 0 when
    // no answer came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

    if (rc != CURLE_OK) {
        const QString detail = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        // Reasons recorded by the callbacks are checked before the result code, because a transfer
        // a callback stopped reports only a generic write or abort error.
        if (t.reason == Failure::TooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            return Fail(Failure::TooLarge,
                        QStringLiteral("the answer is larger than %1 bytes").arg(options.maxBodyBytes), int(status));
        if (t.reason == Failure::Aborted) return Fail(Failure::Aborted, QStringLiteral("the download was aborted"));
        if (t.reason == Failure::ReadTimeout)
            return Fail(Failure::ReadTimeout, QStringLiteral("no data for %1 ms").arg(options.readTimeoutMs));
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            // libcurl's own timers: the connect limit (the read time-out) or
            // the overall deadline. Once connected only the deadline is left.
            curl_off_t connectUs = 0;
            curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectUs);
            // A connect time above 0 means the connection was made, so only the deadline can have
            // expired; with a deadline not above the read time-out (say both 40000 ms) the
            // deadline fires first even before connecting.
            if (connectUs > 0 || options.deadlineMs <= options.readTimeoutMs)
                return Fail(Failure::Deadline, QStringLiteral("not done within %1 ms").arg(options.deadlineMs));
            return Fail(Failure::ReadTimeout, QStringLiteral("no connection within %1 ms").arg(options.readTimeoutMs));
        }
        if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT)
            return Fail(Failure::Unsupported, detail);
        if (IsTlsFailure(rc)) return Fail(Failure::Tls, detail);
        return Fail(Failure::Connection, detail, int(status));
    }

    if (status < 200 || status > 299)
        return Fail(Failure::Status, QStringLiteral("the server answered %1").arg(status), int(status));

    Response r;
    r.ok = true;
    r.status = int(status);
    r.body = std::move(t.body);
    char* type = nullptr;
    // The type string belongs to the handle, so it is copied before the handle is freed on return.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = QByteArray(type);
    return r;
}

}  // namespace platform::http

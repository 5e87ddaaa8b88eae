// HTTP GET against real http and https servers on 127.0.0.1.

#include "platform/http.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include "support/printing.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::http::Failure;
using platform::http::Get;
using platform::http::Options;
using platform::http::Response;
using Clock = std::chrono::steady_clock;

// Upper bound that only proves a request ended instead of hanging; the
// server's slow handlers give up after a minute on their own.
constexpr auto kEnded = std::chrono::seconds(30);

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // The address has port 0 (from sockaddr_in a{}), so bind takes a free port, and getsockname
    // reads the chosen port back. The socket is closed without listen, so connections to that port
    // are refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Windows-1251 bytes: must arrive untouched.
const QByteArray kPage("<a href=\"x\">\xCF\xF0\xE8</a>");
// Expected to come back verbatim in Response::contentType, charset included.
const char* const kPageType = "text/html; charset=windows-1251";

// "/page" answers kPage, "/moved" redirects there.
void ServePageAndRedirect(httplib::Server& s) {
    s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        // toStdString copies the bytes as they are, so the client must return them unchanged.
        res.set_content(kPage.toStdString(), kPageType);
    });
    // set_redirect answers 302 with a Location header, and the tests expect the client to report
    // that status instead of following it.
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page"); });
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServePageAndRedirect(site_.Routes());
        site_.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        site_.Routes().Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            // n sets the body size. Without chunked=1 the body is sent whole with a
            // Content-Length; with it, the body streams in 64 KiB chunks with no length, so a size
            // cap must be enforced while reading.
            const size_t n = std::stoul(req.get_param_value("n"));
            if (req.get_param_value("chunked") != "1") {
                res.set_content(std::string(n, 'x'), "text/plain");
                return;
            }
            res.set_chunked_content_provider("text/plain", [n](size_t offset, httplib::DataSink& sink) {
                // The last chunk is whatever remains, e.g. 1 byte for n = 16 MiB + 1; done()
                // follows once offset + chunk reaches n.
                const std::string chunk(std::min<size_t>(64 * 1024, n - offset), 'x');
                if (!sink.write(chunk.data(), chunk.size())) return false;
                if (offset + chunk.size() >= n) sink.done();
                return true;
            });
        });
        site_.Routes().Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                // One byte every 100 ms for offsets 0 to 600 is about 60 s in all. Each read
                // succeeds quickly, so only an overall deadline ends the request early.
                if (site_.Stopping() || offset > 600) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return sink.write("x", 1);
            });
        });
        site_.Routes().Get("/stall-before", [this](const httplib::Request&, httplib::Response& res) {
            // Sends no headers at all while idling, so the client waits before any response
            // arrives.
            Idle();
            res.set_content("late", "text/plain");
        });
        site_.Routes().Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                // Headers and "partial" go out first; the body then stalls and is finally ended by
                // returning false.
                if (offset == 0) return sink.write("partial", 7);
                Idle();
                return false;
            });
        });
        // Routes are registered before Start, so every handler exists once requests can arrive.
        site_.Start();
    }

    // Sends nothing for a minute, or until the test ends.
    void Idle() {
        // Stopping is polled every 10 ms, so teardown ends a stalled handler quickly instead of
        // waiting out the minute.
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (!site_.Stopping() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    QString Url(const std::string& path, const char* scheme = "http") const {
        // Passing "https" to this plain-http server gives the Tls case in FailedFetches.
        return site_.Url(QString::fromStdString(path), QString::fromLatin1(scheme));
    }

    testsupport::LoopbackServer site_;
};

TEST_F(HttpTest, SuccessGivesBodyAsReceivedAndContentType) {
    const Response r = Get(Url("/page"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kPage);
    EXPECT_EQ(r.contentType, QByteArray(kPageType));
    EXPECT_TRUE(r.error.isEmpty());
}

TEST_F(HttpTest, FailedFetches) {
    struct Case {
        const char* name;
        QString url;
        Failure failure;
        int status;
    };
    const std::vector<Case> cases = {
        {"not found", Url("/missing"), Failure::Status, 404},
        {"redirect is not followed", Url("/moved"), Failure::Status, 302},
        {"ftp is not fetched", QStringLiteral("ftp://127.0.0.1:%1/page").arg(site_.Port()), Failure::Unsupported, 0},
        {"a file is not read", QStringLiteral("file:///etc/hostname"), Failure::Unsupported, 0},
        {"https to a plain http server", Url("/page", "https"), Failure::Tls, 0},
        {"nothing listens", QStringLiteral("http://127.0.0.1:%1/page").arg(ClosedPort()), Failure::Connection, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        const Response r = Get(c.url);
        // Every failure must end well before kEnded; status stays 0 unless a response line was
        // received.
        EXPECT_LT(Clock::now() - start, kEnded);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST_F(HttpTest, SizeCapWithAndWithoutLength) {
    Options o;
    o.maxBodyBytes = 1000;
    // With a cap of 1000, 1000 bytes pass and 1001 give TooLarge, both with a Content-Length and
    // when streamed in chunks.
    for (const char* chunked : {"0", "1"}) {
        for (const size_t n : {size_t(1000), size_t(1001)}) {
            SCOPED_TRACE(std::string("chunked=") + chunked + " n=" + std::to_string(n));
            const Response r = Get(Url("/sized?n=" + std::to_string(n) + "&chunked=" + chunked), o);
            if (n <= o.maxBodyBytes) {
                ASSERT_TRUE(r.ok) << r.error.toStdString();
                EXPECT_EQ(size_t(r.body.size()), n);
            } else {
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(r.failure, Failure::TooLarge);
            }
        }
    }
}

TEST_F(HttpTest, DefaultCapIsSixteenMebibytes) {
    // 16 * 1024 * 1024 + 1 = 16777217 bytes, one over the default cap, streamed so no length
    // announces it.
    const Response r = Get(Url("/sized?n=" + std::to_string(16 * 1024 * 1024 + 1) + "&chunked=1"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, Failure::TooLarge);
}

TEST_F(HttpTest, TricklingServerEndsAtDeadline) {
    Options o;
    // A 1 s deadline ends the roughly 60 s trickle, even though every single read finishes well
    // within the read time-out.
    o.deadlineMs = 1000;  // the read time-out stays at its 40 s
    const auto start = Clock::now();
    const Response r = Get(Url("/trickle"), o);
    EXPECT_LT(Clock::now() - start, kEnded);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, Failure::Deadline) << r.error.toStdString();
}

TEST_F(HttpTest, StalledServerEndsAtReadTimeout) {
    Options o;
    o.readTimeoutMs = 500;
    // The 500 ms read time-out must fire both before headers arrive and after part of a body.
    for (const char* path : {"/stall-before", "/stall-body"}) {
        SCOPED_TRACE(path);
        const auto start = Clock::now();
        const Response r = Get(Url(path), o);
        EXPECT_LT(Clock::now() - start, kEnded);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, Failure::ReadTimeout) << r.error.toStdString();
    }
}

TEST_F(HttpTest, AbortFlagCutsFetchShort) {
    std::atomic<bool> abort{false};
    Options o;
    o.abort = &abort;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        abort = true;
    });
    const auto start = Clock::now();
    const Response r = Get(Url("/stall-before"), o);
    // The setter sets abort after 200 ms while the server idles; joining before the checks ensures
    // the thread has finished.
    setter.join();
    EXPECT_LT(Clock::now() - start, kEnded);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, Failure::Aborted);
}

// An https site whose certificate, for 127.0.0.1, is signed by an authority
// made for the test; a client trusts it only when told to.
class HttpsTest : public ::testing::Test {
protected:
    // Each of the three servers gets the same page and redirect routes and is started.
    void SetUp() override {
        Serve(site_);
        Serve(wrongName_);
        Serve(untrusted_);
    }
    static void Serve(testsupport::LoopbackServer& s) {
        ServePageAndRedirect(s.Routes());
        s.Start();
    }
    Options Trusting() const {
        Options o;
        // caInfo points the client at the test authority's bundle; Options() without it relies on
        // the system store.
        o.caInfo = authority_.BundlePath();
        return o;
    }

    testsupport::TestAuthority authority_;
    // Members initialise in declaration order, so authority_ exists before site_ and wrongName_
    // use it, and stranger_ exists before untrusted_.
    testsupport::LoopbackServer site_{authority_.Issue("IP:127.0.0.1")};
    // Signed by the trusted authority, but for another host.
    testsupport::LoopbackServer wrongName_{authority_.Issue("DNS:other.test")};
    // For 127.0.0.1, signed by an authority nobody trusts.
    testsupport::TestAuthority stranger_;
    testsupport::LoopbackServer untrusted_{stranger_.Issue("IP:127.0.0.1")};
};

TEST_F(HttpsTest, VerifiedSiteGivesBodyAsReceived) {
    const Response r = Get(site_.Url("/page"), Trusting());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, kPage);
    EXPECT_EQ(r.contentType, QByteArray(kPageType));
}

TEST_F(HttpsTest, UnverifiedOrRedirectingSitesFail) {
    struct Case {
        const char* name;
        QString url;
        bool trusting;
        Failure failure;
        int status;
    };
    const std::vector<Case> cases = {
        {"the system's store does not know the authority", site_.Url("/page"), false, Failure::Tls, 0},
        {"certificate for another host", wrongName_.Url("/page"), true, Failure::Tls, 0},
        {"authority not trusted", untrusted_.Url("/page"), true, Failure::Tls, 0},
        {"redirect is not followed", site_.Url("/moved"), true, Failure::Status, 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first case uses default Options, checking that the test authority is unknown to
        // the system store.
        const Response r = Get(c.url, c.trusting ? Trusting() : Options());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.failure) << r.error.toStdString();
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
    }
}

}  // namespace

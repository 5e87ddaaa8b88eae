// End to end with the real engine: a link with target "_blank" on a local
// page opens as a new tab of the main window, with its own caption and
// remembered address.

#include <QTest>
#include <QWebEngineView>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "platform/qt/webbrowser.h"
#include "support/home_fixture.h"

namespace {

// The engine reads these once, as it starts: no sandbox as root, no GPU.
const bool kEngineSettings = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
}();

constexpr int kLoadWait = 60000;  // ms; the first load starts the engine

class LinkSite {
public:
    LinkSite() {
        server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Start</title></head>"
                            "<body><a id=\"l\" href=\"/second\" target=\"_blank\">next</a></body></html>",
                            "text/html");
        });
        server_.Get("/second", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Second page</title></head><body>2</body></html>", "text/html");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~LinkSite() {
        server_.stop();
        thread_.join();
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class EngineTabsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kEngineSettings);
        MainWindowTest::SetUp();
        browsers.reset();  // the real browser control from here on
        MakeWindow();
        ShowWindow();
    }
};

TEST_F(EngineTabsTest, BlankTargetLinkOpensInANewTabWithItsOwnCaption) {
    LinkSite site;
    auto* first = dynamic_cast<platform::QtWebBrowser*>(w->WebBro);
    ASSERT_NE(first, nullptr);
    first->Navigate(site.Url("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(w->PageControl1->Pages(0)) == "Start..."; },
                                kLoadWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->Hint == site.Url("/"); }, kLoadWait));

    first->Page()->runJavaScript(QStringLiteral("document.getElementById('l').click()"),
                                 QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->PageCount() == 2; }, kLoadWait));
    platform::TTabSheet* sheet = w->PageControl1->Pages(1);
    EXPECT_EQ(sheet->Name, "a1");
    EXPECT_EQ(w->PageControl1->ActivePage(), sheet);  // OpenNewPage.ini says "Open"
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(sheet) == "Second p..."; }, kLoadWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->TabWebBro[1]->Hint == site.Url("/second"); }, kLoadWait));
    EXPECT_EQ(w->CB_Url->currentText(), site.Url("/second"));
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), "Start...");
    EXPECT_EQ(w->TabWebBro[1]->LocationURL(), site.Url("/second"));
}

}  // namespace

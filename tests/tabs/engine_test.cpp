// End to end with the real engine: a link with target "_blank" on a local
// page opens as a new tab of the main window, with its own caption and
// remembered address; a title holding "&" is drawn on its tab as written.

#include <QTabBar>
#include <QTest>
#include <QWebEngineView>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>

#include "platform/qt/webbrowser.h"
#include "support/home_fixture.h"
#include "support/loopback_server.h"
#include "support/shown_text.h"

namespace {

// The wait, in milliseconds, that each qWaitFor below gives the real engine to finish a load or to
// show a new title before the test fails.
constexpr int kLoadWait = testsupport::kEngineLoadWaitMs;

// Serves three pages over loopback: "/" holds one link to "/second" with target _blank, "/second"
// is a plain titled page, and "/qa" writes its title with &amp; entities. Start runs only after
// every route is registered, so the first request can already reach any of them.
class LinkSite : public testsupport::LoopbackServer {
public:
    LinkSite() {
        Routes().Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Start</title></head>"
                            "<body><a id=\"l\" href=\"/second\" target=\"_blank\">next</a></body></html>",
                            "text/html");
        });
        Routes().Get("/second", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Second page</title></head><body>2</body></html>", "text/html");
        });
        Routes().Get("/qa", [](const httplib::Request&, httplib::Response& res) {
            // The entities decode to the title "Q&A AT&T", the text the tab caption is expected to
            // carry.
            res.set_content("<html><head><title>Q&amp;A AT&amp;T</title></head><body>qa</body></html>", "text/html");
        });
        Start();
    }
    // Builds the full loopback address for path; the tests compare Hint, LocationURL and the
    // address box against this same value.
    QString Url(const char* path) const { return LoopbackServer::Url(QString::fromLatin1(path)); }
};

using EngineTabsTest = testsupport::RealBrowserWindowTest;

TEST_F(EngineTabsTest, BlankTargetLinkOpensInANewTabWithItsOwnCaption) {
    LinkSite site;
    // The cast is needed because Page() belongs to QtWebBrowser; the assertion stops the test when
    // the window's first browser is of another type.
    auto* first = dynamic_cast<platform::QtWebBrowser*>(w->WebBro);
    ASSERT_NE(first, nullptr);
    first->Navigate(site.Url("/"));
    // Even a short title gets "..." appended, so "Start" shows as "Start...". The test waits for
    // the caption first and then for the remembered address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(w->PageControl1->Pages(0)) == "Start..."; },
                                kLoadWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->Hint == site.Url("/"); }, kLoadWait));

    // Clicking from ApplicationWorld keeps the script apart from the page's own scripts; target
    // _blank makes the engine ask for a new window, which must come back as sheet a1 of this
    // window.
    first->Page()->runJavaScript(QStringLiteral("document.getElementById('l').click()"),
                                 QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->PageCount() == 2; }, kLoadWait));
    platform::TTabSheet* sheet = w->PageControl1->Pages(1);
    EXPECT_EQ(sheet->Name, "a1");
    // OpenNewPage.ini holding "Open" is what brings the new sheet to the front.
    EXPECT_EQ(w->PageControl1->ActivePage(), sheet);  // OpenNewPage.ini says "Open"
    // "Second page" is cut after eight units, giving "Second p" plus "...".
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(sheet) == "Second p..."; }, kLoadWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->TabWebBro[1]->Hint == site.Url("/second"); }, kLoadWait));
    EXPECT_EQ(w->CB_Url->currentText(), site.Url("/second"));
    // Opening the new tab must leave the first tab's caption as it was.
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), "Start...");
    EXPECT_EQ(w->TabWebBro[1]->LocationURL(), site.Url("/second"));
}

TEST_F(EngineTabsTest, ATitleWithAmpersandsIsDrawnOnItsTabAsWrittenWhileLoadingAndAfter) {
    LinkSite site;
    auto* first = dynamic_cast<platform::QtWebBrowser*>(w->WebBro);
    ASSERT_NE(first, nullptr);
    // The bar is read so the test can check the text as painted and not only the stored caption.
    QTabBar* strip = w->PageControl1->tabBar();
    first->Navigate(site.Url("/qa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(w->PageControl1->Pages(0)) == "Q&A AT&T..."; },
                                kLoadWait));
    // A QTabBar treats a lone & in tab text as a mnemonic marker, so comparing the drawn text
    // shows whether both ampersands survive on screen.
    EXPECT_EQ(testsupport::DrawnTabCaption(strip, 0), "Q&A AT&T...");
    // A script of the page retitles it once it is there.
    first->Page()->runJavaScript(QStringLiteral("document.title = 'Tom & Jerry'"), QWebEngineScript::ApplicationWorld);
    // "Tom & Jerry" is cut after eight units to "Tom & Je", then "..." is appended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PageControl1->Caption(w->PageControl1->Pages(0)) == "Tom & Je..."; },
                                kLoadWait));
    EXPECT_EQ(testsupport::DrawnTabCaption(strip, 0), "Tom & Je...");
}

}  // namespace

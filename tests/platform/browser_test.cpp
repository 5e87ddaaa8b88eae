// The browser control: the test double's recording and events, the event
// slots' re-binding, and the engine-backed control against a local server.

#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/printing.h"

#include <memory>
#include <thread>

#include "platform/browser.h"
#include "platform/qt/pictures.h"
#include "platform/qt/webbrowser.h"
#include "platform/registry.h"
#include "support/fake_browser.h"
#include "support/loopback_server.h"
#include "support/fixtures.h"

using platform::BrowserError;
using platform::OleCmd;
using platform::TEmbeddedWB;
using testsupport::FakeBrowser;
using testsupport::FakeBrowserFactory;

namespace {

TEST(FakeBrowserTest, RecordsEveryCallAndAnswersAsTold) {
    FakeBrowser b;
    b.status[OleCmd::Copy] = 1;
    b.locationUrl = "http://127.0.0.1/x";
    b.documentTitle = "X";
    b.bodyHtml = "<body>x</body>";

    b.Navigate("about:blank");
    b.GoBack();
    b.GoForward();
    b.GoHome();
    b.Refresh();
    b.Stop();
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Copy), 1);
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Paste), 3);
    b.ExecWB(OleCmd::Zoom, 3);
    b.ExecWB(OleCmd::Print);
    QString html;
    b.DocumentBodyOuterHtml([&](const QString& h) { html = h; });
    b.SetSilent(true);
    b.SetDownloadOptions(platform::kDownloadScriptsOff);
    b.Release();

    EXPECT_EQ(b.calls, QStringList({"Navigate about:blank", "GoBack", "GoForward", "GoHome", "Refresh", "Stop",
                                    "QueryStatusWB 12", "QueryStatusWB 13", "ExecWB 19 3", "ExecWB 6 0",
                                    "DocumentBodyOuterHtml", "SetSilent true", "SetDownloadOptions 1073742064",
                                    "Release"}));
    EXPECT_EQ(html, "<body>x</body>");
    EXPECT_EQ(b.LocationURL(), "http://127.0.0.1/x");
    EXPECT_EQ(b.LocationName(), "X");
    b.documentTitle.clear();  // untitled: named by its whole address
    EXPECT_EQ(b.LocationName(), "http://127.0.0.1/x");
    EXPECT_EQ(b.DownloadOptions(), platform::kDownloadScriptsOff);
    EXPECT_TRUE(b.Silent());
    EXPECT_TRUE(b.Released());
}

TEST(FakeBrowserTest, ThrowsWhenToldAfterRecording) {
    FakeBrowser b;
    b.execThrows = true;
    b.historyThrows = true;
    EXPECT_THROW(b.ExecWB(OleCmd::SaveAs), BrowserError);
    EXPECT_THROW(b.GoBack(), BrowserError);
    EXPECT_EQ(b.calls, QStringList({"ExecWB 4 0", "GoBack"}));
}

TEST(FakeBrowserTest, EventsReachTheHandlersAndGiveBackWhatTheyWrite) {
    FakeBrowser b, popup;
    QStringList seen;
    b.OnTitleChange.Bind([&](TEmbeddedWB* s, const QString& t) { seen << (s == &b ? "title " : "?") + t; });
    b.OnNavigateComplete2.Bind([&](TEmbeddedWB*, const QString& u) { seen << "nav " + u; });
    b.OnDocumentComplete.Bind([&](TEmbeddedWB*, const QString& u) { seen << "doc " + u; });
    b.OnStatusTextChange.Bind([&](TEmbeddedWB*, const QString& t) { seen << "status " + t; });
    b.OnDownloadBegin.Bind([&](TEmbeddedWB*) { seen << "begin"; });
    b.OnBeforeNavigate2.Bind([&](TEmbeddedWB*, const QString& u, bool*) { seen << "before " + u; });
    b.OnNewWindow2.Bind([&](TEmbeddedWB*, TEmbeddedWB** disp, bool*) { *disp = &popup; });
    b.OnWindowClosing.Bind([&](TEmbeddedWB*, bool* cancel) { *cancel = true; });

    b.FireBeforeNavigate("http://a/");
    b.FireDownloadBegin();
    b.FireTitleChange("A");
    b.FireNavigateComplete("http://a/");
    b.FireStatusText("http://a/link");
    b.FireDocumentComplete("http://a/");
    EXPECT_EQ(seen, QStringList({"before http://a/", "begin", "title A", "nav http://a/", "status http://a/link",
                                 "doc http://a/"}));
    EXPECT_EQ(b.FireNewWindow(), &popup);
    EXPECT_TRUE(b.FireWindowClosing());
}

TEST(FakeBrowserTest, ReleasedDoubleRaisesNothing) {
    FakeBrowser b, popup;
    int ran = 0;
    b.OnTitleChange.Bind([&](TEmbeddedWB*, const QString&) { ++ran; });
    b.OnNavigateComplete2.Bind([&](TEmbeddedWB*, const QString&) { ++ran; });
    b.OnDocumentComplete.Bind([&](TEmbeddedWB*, const QString&) { ++ran; });
    b.OnStatusTextChange.Bind([&](TEmbeddedWB*, const QString&) { ++ran; });
    b.OnDownloadBegin.Bind([&](TEmbeddedWB*) { ++ran; });
    b.OnBeforeNavigate2.Bind([&](TEmbeddedWB*, const QString&, bool*) { ++ran; });
    b.OnNewWindow2.Bind([&](TEmbeddedWB*, TEmbeddedWB** d, bool*) { *d = &popup; });
    b.OnWindowClosing.Bind([&](TEmbeddedWB*, bool* c) { *c = true; });
    b.Hint = "http://kept/";
    b.Release();

    b.FireTitleChange("t");
    b.FireNavigateComplete("u");
    b.FireDocumentComplete("u");
    b.FireStatusText("s");
    b.FireDownloadBegin();
    EXPECT_FALSE(b.FireBeforeNavigate("u"));
    EXPECT_EQ(b.FireNewWindow(), nullptr);
    EXPECT_FALSE(b.FireWindowClosing());
    EXPECT_EQ(ran, 0);
    // The object keeps its address and its bindings.
    EXPECT_EQ(b.Hint, "http://kept/");
    EXPECT_TRUE(b.OnTitleChange.Bound());
}

TEST(FakeBrowserTest, FactoryMakesDoublesOwnedByTheParentWidgetAndRestoresThePrevious) {
    platform::BrowserFactory before = platform::DefaultBrowserFactory();
    QWidget parent;
    {
        FakeBrowserFactory factory;
        TEmbeddedWB* a = platform::DefaultBrowserFactory()(&parent);
        TEmbeddedWB* b = platform::DefaultBrowserFactory()(&parent);
        ASSERT_EQ(factory.made.size(), 2u);
        EXPECT_EQ(factory.made[0], a);
        EXPECT_EQ(factory.Last(), b);
        EXPECT_EQ(a->Widget()->parentWidget(), &parent);
        delete a;  // a caller may free its own; the list forgets it
        EXPECT_EQ(factory.made[0], nullptr);
        EXPECT_EQ(parent.findChildren<QWidget*>().size(), 1);
    }
    // The one left was freed with the factory, and the old factory is back.
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(platform::DefaultBrowserFactory().target_type(), before.target_type());
}

TEST(FakeBrowserTest, WidgetFreedWithItsParentLeavesTheDoubleSafe) {
    auto parent = std::make_unique<QWidget>();
    FakeBrowser b(parent.get());
    parent.reset();
    EXPECT_EQ(b.Widget(), nullptr);
}

// --- event slots ---------------------------------------------------------

TEST(EventSlotTest, UnboundSlotDoesNothingAndHasNoPosition) {
    platform::EventSlot<TEmbeddedWB*, const QString&> slot;
    EXPECT_FALSE(slot.Bound());
    EXPECT_EQ(slot.Position(), -1);
    slot(nullptr, "ignored");  // no handler, no effect

    slot.Bind([](TEmbeddedWB*, const QString&) {}, 7);
    EXPECT_EQ(slot.Position(), 7);
    slot.Bind(nullptr, 5);  // binding nothing is unbinding
    EXPECT_FALSE(slot.Bound());
    EXPECT_EQ(slot.Position(), -1);
}

TEST(EventSlotTest, HandlerReboundWhileItRunsFinishesAndTheNewOneRunsNext) {
    FakeBrowser b;
    QStringList log;
    auto second = [&](TEmbeddedWB*, const QString& t) { log << "second " + t; };
    // The first handler replaces itself, then still uses what it captured:
    // the running call must not lose its own state.
    const QString mine = "first";
    b.OnTitleChange.Bind(
        [&, mine](TEmbeddedWB* s, const QString& t) {
            s->OnTitleChange.Bind(second, 4);
            log << mine + " " + t;
        },
        3);
    EXPECT_EQ(b.OnTitleChange.Position(), 3);

    b.FireTitleChange("A");
    EXPECT_EQ(b.OnTitleChange.Position(), 4);
    b.FireTitleChange("B");
    EXPECT_EQ(log, QStringList({"first A", "second B"}));
}

TEST(EventSlotTest, HandlerThatUnbindsItselfRunsOnce) {
    FakeBrowser b;
    int ran = 0;
    b.OnDownloadBegin.Bind([&](TEmbeddedWB* s) {
        s->OnDownloadBegin.Clear();
        ++ran;
    });
    b.FireDownloadBegin();
    b.FireDownloadBegin();
    EXPECT_EQ(ran, 1);
}

TEST(EventSlotTest, HandlerReadAtTheMomentTheEventFires) {
    // A handler of one browser re-binds another's slot; the other's next
    // event runs the new handler.
    FakeBrowser a, b;
    QStringList log;
    b.OnNavigateComplete2.Bind([&](TEmbeddedWB*, const QString&) { log << "old"; });
    a.OnBeforeNavigate2.Bind([&](TEmbeddedWB*, const QString&, bool*) {
        b.OnNavigateComplete2.Bind([&](TEmbeddedWB*, const QString&) { log << "new"; });
    });
    b.FireNavigateComplete("u");
    a.FireBeforeNavigate("u");
    b.FireNavigateComplete("u");
    EXPECT_EQ(log, QStringList({"old", "new"}));
}

// --- the engine-backed control -------------------------------------------

// Pages served on 127.0.0.1 for the engine to load.
class LocalSite : public testsupport::LoopbackServer {
public:
    LocalSite() {
        httplib::Server& routes = Routes();
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Marlune Test Page</title></head>"
                            "<body><p id=\"x\">Hello</p></body></html>",
                            "text/html");
        });
        routes.Get("/script", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Plain</title><script>alert('hi'); document.title='Scripted'</script></head>"
                            "<body>S</body></html>",
                            "text/html");
        });
        routes.Get("/opener", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Opener</title></head>"
                            "<body><script>window.open('/popup')</script></body></html>",
                            "text/html");
        });
        routes.Get("/untitled", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>U</body></html>", "text/html");
        });
        // Titled as the engine would name an untitled page: still its own.
        routes.Get("/addresslike", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<html><head><title>" + req.get_header_value("Host") +
                                "/addresslike</title></head><body>A</body></html>",
                            "text/html");
        });
        routes.Get("/popup", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Popup</title></head><body>P</body></html>", "text/html");
        });
        Start();
    }
};

// Records the events of one control.
struct EventLog {
    QStringList titles, navigated, completed, before;
    int begun = 0;
    void Watch(TEmbeddedWB& b) {
        b.OnTitleChange.Bind([this](TEmbeddedWB*, const QString& t) { titles << t; });
        b.OnNavigateComplete2.Bind([this](TEmbeddedWB*, const QString& u) { navigated << u; });
        b.OnDocumentComplete.Bind([this](TEmbeddedWB*, const QString& u) { completed << u; });
        b.OnBeforeNavigate2.Bind([this](TEmbeddedWB*, const QString& u, bool*) { before << u; });
        b.OnDownloadBegin.Bind([this](TEmbeddedWB*) { ++begun; });
    }
    int Total() const {
        return int(titles.size() + navigated.size() + completed.size() + before.size()) + begun;
    }
};

constexpr int kLoadWait = testsupport::kEngineLoadWaitMs;

// Loads `url` and waits until its document has completed.
bool LoadAndWait(TEmbeddedWB& b, EventLog& log, const QString& url) {
    const qsizetype before = log.completed.size();
    b.Navigate(url);
    return QTest::qWaitFor([&] { return log.completed.size() > before; }, kLoadWait);
}

class QtWebBrowserTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        platform::SetRegistryPath(Path("registry.ini"));
    }
    void TearDown() override { platform::SetRegistryPath(QString()); }
    LocalSite site;
};

TEST_F(QtWebBrowserTest, LoadsPagesRaisesEventsAndStopsWhenReleased) {
    using platform::QtWebBrowser;
    QWidget host;
    QtWebBrowser b(&host);
    b.SetSilent(true);  // a script's alert must not stop the page
    EventLog log;
    log.Watch(b);

    // Nothing loaded yet: the commands fail and say so in their status.
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Print), platform::OLECMDF_SUPPORTED);
    EXPECT_THROW(b.ExecWB(OleCmd::Print), BrowserError);
    EXPECT_THROW(b.ExecWB(OleCmd::Zoom, 2), BrowserError);
    EXPECT_THROW(b.GoBack(), BrowserError);

    // Home with no start page stored is a blank page, which cannot be saved.
    b.GoHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.completed.isEmpty(); }, kLoadWait));
    EXPECT_EQ(b.LocationURL(), "about:blank");
    EXPECT_THROW(b.ExecWB(OleCmd::SaveAs), BrowserError);
    EXPECT_EQ(b.QueryStatusWB(OleCmd::PrintPreview), platform::OLECMDF_SUPPORTED);

    // Home from the stored start page.
    const QString home = site.Url("/");
    ASSERT_TRUE(platform::WriteRegistryString("Software\\Microsoft\\Internet Explorer\\Main", "Start Page", home));
    log = EventLog();
    log.Watch(b);
    b.GoHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.completed.contains(home); }, kLoadWait));
    EXPECT_TRUE(log.before.contains(home));
    EXPECT_GE(log.begun, 1);
    EXPECT_TRUE(log.navigated.contains(home));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.titles.contains("Marlune Test Page"); }, kLoadWait));
    EXPECT_EQ(b.LocationURL(), home);
    EXPECT_EQ(b.LocationName(), "Marlune Test Page");
    EXPECT_EQ(b.DocumentTitle(), "Marlune Test Page");
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Print), 3);

    // Edit commands follow the page's own actions: copy needs a selection,
    // and none of them runs before the page has had the focus.
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Copy), platform::OLECMDF_SUPPORTED);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(b.TranslateAccelerator(&key));  // the page has no focus
    host.show();
    host.activateWindow();
    b.Widget()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.QueryStatusWB(OleCmd::SelectAll) == 3; }, kLoadWait));
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Copy), platform::OLECMDF_SUPPORTED);
    b.ExecWB(OleCmd::SelectAll);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.QueryStatusWB(OleCmd::Copy) == 3; }, kLoadWait));
    EXPECT_EQ(b.Page()->selectedText(), "Hello");
    EXPECT_TRUE(b.TranslateAccelerator(&key));

    // Text sizes are zoom factors, the medium one the normal size.
    b.ExecWB(OleCmd::Zoom, 4);
    EXPECT_DOUBLE_EQ(b.Page()->zoomFactor(), 1.5);
    b.ExecWB(OleCmd::Zoom, 2);
    EXPECT_DOUBLE_EQ(b.Page()->zoomFactor(), 1.0);
    EXPECT_THROW(b.ExecWB(OleCmd::Zoom, 5), BrowserError);

    // The script switch reaches the page's settings and the next loads.
    QWebEngineSettings* settings = b.Page()->settings();
    b.SetDownloadOptions(platform::kDownloadScriptsOff);
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_TRUE(settings->testAttribute(QWebEngineSettings::AutoLoadImages));
    ASSERT_TRUE(LoadAndWait(b, log, site.Url("/script")));
    EXPECT_EQ(b.LocationName(), "Plain");
    // The body can be read even with the page's scripts off.
    QString html;
    bool got = false;
    b.DocumentBodyOuterHtml([&](const QString& h) {
        html = h;
        got = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got; }, kLoadWait));
    EXPECT_TRUE(html.startsWith("<body>")) << html.toStdString();
    b.SetDownloadOptions(platform::kDownloadScriptsOn);
    EXPECT_TRUE(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
    ASSERT_TRUE(LoadAndWait(b, log, site.Url("/script")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.LocationName() == "Scripted"; }, kLoadWait));
    // Loading the same address again is a navigation too.
    EXPECT_EQ(log.navigated.count(site.Url("/script")), 2);

    // A pop-up loads in the browser the new-window handler hands back.
    QtWebBrowser popup(&host);
    EventLog popupLog;
    popupLog.Watch(popup);
    b.OnNewWindow2.Bind([&](TEmbeddedWB*, TEmbeddedWB** disp, bool*) { *disp = &popup; });
    b.Navigate(site.Url("/opener"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupLog.completed.contains(site.Url("/popup")); }, kLoadWait));
    EXPECT_EQ(popup.LocationURL(), site.Url("/popup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.completed.contains(site.Url("/opener")); }, kLoadWait));

    // The pop-up's page asks to close its window; a handler may release
    // the control that raised the event.
    QPointer<QWebEnginePage> popupPage = popup.Page();
    bool closing = false;
    popup.OnWindowClosing.Bind([&](TEmbeddedWB* sender, bool* cancel) {
        closing = true;
        *cancel = true;
        sender->Release();
    });
    popupPage->runJavaScript("window.close()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing; }, kLoadWait));
    EXPECT_TRUE(popup.Released());
    EXPECT_TRUE(QTest::qWaitFor([&] { return popupPage.isNull(); }, kLoadWait));

    // A view freed with its parent widget leaves a released control.
    auto otherHost = std::make_unique<QWidget>();
    QtWebBrowser other(otherHost.get());
    otherHost.reset();
    EXPECT_TRUE(other.Released());
    EXPECT_EQ(other.Widget(), nullptr);
    other.Navigate(home);
    EXPECT_EQ(other.LocationURL(), "");

    // Released in the middle of a load: the engine goes, no event follows,
    // and every call is a harmless no-op. Hint and bindings stay.
    b.Hint = home;
    QPointer<QWebEnginePage> page = b.Page();
    QPointer<QWebEngineView> view = b.View();
    b.Navigate(home);
    b.Release();
    EXPECT_TRUE(b.Released());
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(b.Widget(), nullptr);
    const int total = log.Total();
    b.Navigate(home);
    b.GoHome();
    b.GoBack();
    b.Refresh();
    b.Stop();
    b.ExecWB(OleCmd::Print);
    b.SetDownloadOptions(platform::kDownloadScriptsOff);
    EXPECT_EQ(b.QueryStatusWB(OleCmd::Copy), 0);
    EXPECT_FALSE(b.TranslateAccelerator(&key));
    EXPECT_EQ(b.LocationURL(), "");
    QTest::qWait(500);  // let anything already under way arrive
    EXPECT_EQ(log.Total(), total);
    EXPECT_EQ(b.Hint, home);
    EXPECT_TRUE(b.OnTitleChange.Bound());
}

// The warnings Qt reports while one of these lives.
class WarningLog {
public:
    WarningLog() {
        current_ = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& msg) {
            if (type == QtWarningMsg || type == QtCriticalMsg) current_->warnings << msg;
            if (current_->previous_) current_->previous_(type, context, msg);
        });
    }
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList warnings;

private:
    static inline WarningLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// Every control uses one profile that keeps its data on disk, in the
// WebProfile/ folder of the home it was made in; the script switch stays
// each page's own. Closing the profile releases the pages still on it
// first, which the engine requires, and the next control makes it again in
// the home of that moment.
TEST_F(QtWebBrowserTest, ControlsShareOneProfileKeptInTheHomesWebProfileFolder) {
    using platform::QtWebBrowser;
    const QString processHome = platform::HomeDir();
    platform::CloseBrowserProfile();  // one an earlier test of this program made
    platform::SetHomeDir(Path("first"));
    QWidget host;
    QtWebBrowser a(&host), b(&host);
    QPointer<QWebEngineProfile> profile = a.Page()->profile();
    ASSERT_FALSE(profile.isNull());
    EXPECT_EQ(b.Page()->profile(), profile.data());
    EXPECT_EQ(platform::WebProfileRoot(), Path("first/WebProfile/"));
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(profile->persistentStoragePath(), Path("first/WebProfile"));
    EXPECT_EQ(profile->cachePath(), Path("first/WebProfile"));
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);

    a.SetDownloadOptions(platform::kDownloadScriptsOff);
    EXPECT_FALSE(a.Page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_TRUE(b.Page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_TRUE(profile->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

    EventLog log;
    log.Watch(a);
    ASSERT_TRUE(LoadAndWait(a, log, site.Url("/")));
    QPointer<QWebEnginePage> pageA = a.Page(), pageB = b.Page();
    {
        WarningLog qt;
        platform::CloseBrowserProfile();
        EXPECT_EQ(qt.warnings, QStringList());
    }
    EXPECT_TRUE(profile.isNull());
    EXPECT_TRUE(pageA.isNull());
    EXPECT_TRUE(pageB.isNull());
    EXPECT_TRUE(a.Released());
    EXPECT_TRUE(b.Released());

    platform::SetHomeDir(Path("second"));
    QtWebBrowser c(&host);
    EXPECT_EQ(c.Page()->profile()->persistentStoragePath(), Path("second/WebProfile"));
    platform::CloseBrowserProfile();
    platform::SetHomeDir(processHome);
}

TEST_F(QtWebBrowserTest, AnUntitledPageHasNoTitleAndIsNamedByItsAddress) {
    QWidget host;
    platform::QtWebBrowser b(&host);
    EventLog log;
    log.Watch(b);
    const QString untitled = site.Url("/untitled");
    ASSERT_TRUE(LoadAndWait(b, log, untitled));
    EXPECT_EQ(b.DocumentTitle(), "");
    EXPECT_EQ(b.LocationName(), untitled);

    // A page's own title, even one that reads like an address.
    const QString addressLike = site.Url("/addresslike");
    ASSERT_TRUE(LoadAndWait(b, log, addressLike));
    const QString own = addressLike.mid(QString("http://").size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.DocumentTitle() == own; }, kLoadWait))
        << b.DocumentTitle().toStdString();
    EXPECT_EQ(b.LocationName(), own);

    // The last page's title does not stay with the next, untitled one; a
    // title its script gives it later is its own.
    ASSERT_TRUE(LoadAndWait(b, log, untitled));
    EXPECT_EQ(b.DocumentTitle(), "");
    EXPECT_EQ(b.LocationName(), untitled);
    b.Page()->runJavaScript("document.title = 'Given later'", QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.DocumentTitle() == "Given later"; }, kLoadWait));
    EXPECT_EQ(b.LocationName(), "Given later");
}

}  // namespace

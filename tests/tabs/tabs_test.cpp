// Run-time tabs over the browser test double: creation and binding by
// position, the tab strip's switching and closing, the browser events, and
// the re-binding of the active tab after positions shift.

#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <cctype>
#include <ostream>
#include <string>

#include "support/home_fixture.h"
#include "support/printing.h"
#include "support/shown_text.h"
#include "tabs/tabrules.h"

using platform::TEmbeddedWB;
using testsupport::FakeBrowser;
using testsupport::WriteFile;

namespace {

// Drives the main window over FakeBrowser doubles. Open adds a tab through the menu handler, Show
// brings a sheet to the front by its name, and Sheets, Url and Busy read back the strip, the
// address box and the busy indicator.
class TabsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Skips making the window when the base setup already failed.
        if (HasFailure()) return;
        Start();
    }
    // Makes and shows the window (a test may restage the home first).
    void Start() {
        MakeWindow();
        ShowWindow();
    }
    // Clears both pointers after freeing, then builds a fresh window; tests that rewrite a
    // settings file call this so the new window reads it at creation.
    void Restart() {
        delete w;
        w = nullptr;
        dataModule.reset();
        frmDataM = nullptr;
        Start();
    }
    // TabWebBro is indexed by tab number, not strip position, and its slot keeps the browser after
    // its tab closes; the static_cast relies on every browser here being a FakeBrowser.
    FakeBrowser* Tab(int n) const { return static_cast<FakeBrowser*>(w->TabWebBro[size_t(n)]); }
    FakeBrowser* Open() {
        w->MenuItem2Click();
        // TabCounter holds the number last handed out, so after two opens it is 2 and indexes the
        // browser of a2.
        return Tab(w->TabCounter);
    }
    // Finds the sheet by name because positions shift after closes; when no sheet has that name,
    // nothing changes.
    void Show(int n) {
        for (int i = 0; i < w->PageControl1->PageCount(); ++i) {
            if (w->PageControl1->Pages(i)->Name == tabs::TabName(n)) w->PageControl1->SetActivePage(w->PageControl1->Pages(i));
        }
    }
    QString ActiveName() const { return w->PageControl1->ActivePage()->Name; }
    // "a0:caption a2:caption", in strip order.
    QString Sheets() const {
        QStringList out;
        for (int i = 0; i < w->PageControl1->PageCount(); ++i) {
            platform::TTabSheet* p = w->PageControl1->Pages(i);
            out << p->Name + ":" + w->PageControl1->Caption(p);
        }
        return out.join(' ');
    }
    QString Url() const { return w->CB_Url->currentText(); }
    // Panel8 is the busy indicator, so busy means it is not hidden.
    bool Busy() const { return !w->Panel8->isHidden(); }
    // Positions the seven run-time events of a browser are bound for.
    static std::vector<int> Bindings(TEmbeddedWB* b) {
        return {b->OnNewWindow2.Position(),      b->OnTitleChange.Position(),      b->OnNavigateComplete2.Position(),
                b->OnStatusTextChange.Position(), b->OnDownloadBegin.Position(), b->OnDocumentComplete.Position(),
                b->OnBeforeNavigate2.Position()};
    }
    // locationUrl is set before the event because the window takes the address from the browser,
    // not from the event argument, which other tests pass as "x".
    void Navigated(FakeBrowser* b, const QString& url) {
        b->locationUrl = url;
        b->FireNavigateComplete(url);
    }
    // Loops on the counter, not on the page count, so from a fresh window OpenUpTo(89) makes a1 to
    // a89.
    void OpenUpTo(int count) {
        while (w->TabCounter < count) Open();
    }
};

// ---- readable names for table cases ------------------------------------------

// `text` with every character that cannot stand in a test name made "_".
std::string Identifier(std::string text) {
    // The cast to unsigned char keeps isalnum defined for bytes above 127; for example "Ctrl+C"
    // becomes "Ctrl_C".
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

// The word of a one-word settings file as a name part.
std::string FileWord(const char* file) {
    // No file gives "NoFile", a line of only whitespace such as "\r\n" gives "EmptyLine", and
    // "Close\r\n" gives "Close"; case is kept, so "Open" and "open" stay distinct names.
    if (!file) return "NoFile";
    const std::string word = QString(file).trimmed().toStdString();
    return word.empty() ? "EmptyLine" : Identifier(word);
}

// Shows the trimmed file word in quotes for the PrintTo functions below.
std::string Quoted(const char* file) { return file ? "\"" + QString(file).trimmed().toStdString() + "\"" : "no file"; }

// ---- scenarios: opens, closes, switches and events ---------------------------

struct Scenario {
    const char* name;
    std::vector<const char*> steps;  // "open", "close", "show N", "title N text", "nav N url", "before N", "popup N"
    const char* sheets;              // expected "name:caption" in strip order
    // A pair such as "2=" expects tab 2 to hold an empty hint.
    const char* hints;               // expected "N=hint" for the tab numbers listed
    const char* url;                 // expected text of the address box
};

// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const Scenario& s, std::ostream* os) { testsupport::PrintCaseName(s, os); }

class TabScenarioTest : public TabsTest, public ::testing::WithParamInterface<Scenario> {
protected:
    // Steps split on single spaces, so titles and addresses in the table hold no spaces.
    // p.value(2) gives an empty string when a title or address is left out, while p[2] for "nav"
    // requires one. FAIL only returns from Run, so the remaining steps still run.
    void Run(const QString& step) {
        const QStringList p = step.split(' ');
        const QString op = p[0];
        if (op == "open") Open();
        else if (op == "close") w->SpeedButton8Click();
        else if (op == "show") Show(p[1].toInt());
        else if (op == "title") Tab(p[1].toInt())->FireTitleChange(p.value(2));
        else if (op == "nav") Navigated(Tab(p[1].toInt()), p[2]);
        else if (op == "before") Tab(p[1].toInt())->FireBeforeNavigate(p.value(2));
        else if (op == "popup") Tab(p[1].toInt())->FireNewWindow();
        else FAIL() << "unknown step " << step.toStdString();
    }
};

TEST_P(TabScenarioTest, SheetsHintsAndAddressBox) {
    const Scenario& s = GetParam();
    for (const char* step : s.steps) Run(QString::fromLatin1(step));
    EXPECT_EQ(Sheets(), s.sheets);
    // SkipEmptyParts makes an empty hints string check no tab; section('=', 1) keeps everything
    // after the first '=', so "2=" expects an empty hint.
    for (const QString& pair : QString::fromLatin1(s.hints).split(' ', Qt::SkipEmptyParts)) {
        const int n = pair.section('=', 0, 0).toInt();
        ASSERT_NE(Tab(n), nullptr) << n;
        EXPECT_EQ(Tab(n)->Hint, pair.section('=', 1)) << "tab " << n;
    }
    EXPECT_EQ(Url(), s.url);
}

// Each "open" brings the new tab to the front, and "show N" followed by "close" closes tab aN. In
// TitlesAreCutAtEightUnits, "Twelve_chars" becomes "Twelve_c...", an empty title becomes "...",
// and "Exactly8" keeps all eight units before the "...".
const Scenario kScenarios[] = {
    {"FirstTabStandsAtPositionOne", {"open", "title 1 Four"}, "a0:HomePage a1:Four...", "", ""},
    {"TitlesAreCutAtEightUnits",
     {"open", "open", "open", "title 1 Twelve_chars", "title 2 ", "title 3 Exactly8"},
     "a0:HomePage a1:Twelve_c... a2:... a3:Exactly8...", "", ""},
    // Closing a1 shows the first tab's blank address; the new a3 keeps it.
    {"NumbersAreNeverReused", {"open", "open", "show 1", "close", "open"}, "a0:HomePage a2: a3:", "", "about:blank"},
    {"NavigateCompleteShowsTheActiveTabsAddress",
     {"open", "nav 1 http://one/", "open", "show 1", "nav 2 http://two/"}, "a0:HomePage a1: a2:",
     "1=http://one/ 2=http://two/", "http://one/"},
    {"ClosingActivatesTheLeftTabAndShowsItsAddress",
     {"open", "nav 1 http://one/", "open", "open", "show 2", "close"}, "a0:HomePage a1: a3:", "1=http://one/",
     "http://one/"},
    // a2 moved from position 2 to 1: its title goes to the sheet now at 2
    // until a navigation start re-binds it while it is active.
    {"StaleTitleLandsOnTheOldPosition",
     {"open", "open", "open", "show 1", "close", "title 2 Mine", "title 3 Lost"}, "a0:HomePage a2: a3:Mine...", "",
     "about:blank"},
    {"NavigationStartRebindsTheActiveTab",
     {"open", "open", "open", "show 1", "close", "show 2", "before 3", "title 2 Mine", "title 3 Lost"},
     "a0:HomePage a2:Mine... a3:", "", ""},
    // The stale navigate-complete stores the address of the browser whose
    // sheet now stands at its old position.
    {"StaleNavigateCompleteStoresAnotherTabsAddress",
     {"open", "open", "open", "show 1", "close", "nav 3 http://three/", "nav 2 http://two/"}, "a0:HomePage a2: a3:",
     "2= 3=http://three/", ""},
    {"ReboundNavigateCompleteStoresItsOwnAddress",
     {"open", "open", "open", "show 1", "close", "show 2", "before 2", "nav 2 http://two/"}, "a0:HomePage a2: a3:",
     "2=http://two/ 3=", "http://two/"},
    {"PopupOpensANewTabInFront", {"open", "popup 1", "title 2 Popup"}, "a0:HomePage a1: a2:Popup...", "", ""},
};

// CaseName names each instance after its row's name field.
INSTANTIATE_TEST_SUITE_P(Tabs, TabScenarioTest, ::testing::ValuesIn(kScenarios), testsupport::CaseName());

// ---- creation and binding -------------------------------------------------

TEST_F(TabsTest, NewTabIsBoundToItsPositionAndSized) {
    FakeBrowser* a1 = Open();
    FakeBrowser* a2 = Open();
    // In a fresh window each tab's number equals its strip position, so all seven events of a1 are
    // bound to 1 and those of a2 to 2.
    EXPECT_EQ(Bindings(a1), std::vector<int>(7, 1));
    EXPECT_EQ(Bindings(a2), std::vector<int>(7, 2));
    // The window-closing event is not among the seven run-time bindings.
    EXPECT_FALSE(a1->OnWindowClosing.Bound());
    EXPECT_TRUE(a2->Silent());
    // A new browser is fitted to the tab control, 5 narrower and 25 lower.
    EXPECT_EQ(a2->Widget()->size(), QSize(w->PageControl1->width() - 5, w->PageControl1->height() - 25));
    EXPECT_TRUE(a2->calls.filter("Navigate").isEmpty());  // a new tab navigates nowhere
    EXPECT_EQ(ActiveName(), "a2");
}

TEST_F(TabsTest, ClosedTabsBrowserIsReleasedButKeepsItsSlotHintAndBindings) {
    FakeBrowser* a1 = Open();
    Navigated(a1, "http://one/");
    Open();
    Show(1);
    w->SpeedButton8Click();
    // The slot still holds a1 after closing; the browser is released but keeps its hint and stale
    // bindings.
    ASSERT_EQ(Tab(1), a1);
    EXPECT_TRUE(a1->Released());
    EXPECT_EQ(a1->Hint, "http://one/");
    EXPECT_EQ(Bindings(a1), std::vector<int>(7, 1));
    // The next tab takes number 3 at position 2, bound to position 2.
    FakeBrowser* a3 = Open();
    // a1 is gone, so a3 stands at position 2 and is bound there.
    EXPECT_EQ(w->PageControl1->Pages(2)->Name, "a3");
    EXPECT_EQ(Bindings(a3), std::vector<int>(7, 2));
}

TEST_F(TabsTest, TabAtPosition89GetsNoHandler) {
    OpenUpTo(89);
    FakeBrowser* last = Tab(89);
    // With no closes, a89 stands at position 89 and is in front.
    EXPECT_EQ(w->PageControl1->ActivePageIndex(), 89);
    // Positions above 88 get no handler, shown as -1 for all seven events, while a88 is still
    // bound to 88.
    EXPECT_EQ(Bindings(last), std::vector<int>(7, -1));
    EXPECT_EQ(Bindings(Tab(88)), std::vector<int>(7, 88));
    last->FireTitleChange("Nobody sees this");
    // An unbound title event leaves the caption empty.
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(89)), "");
    // Nor is it re-bound while it stands beyond position 88.
    Tab(1)->FireBeforeNavigate("http://x/");
    EXPECT_EQ(Bindings(last), std::vector<int>(7, -1));
}

TEST_F(TabsTest, TheTabAfterTheLastSlotIsRefused) {
    // Setting the counter directly puts the window at its limit without opening that many tabs.
    w->TabCounter = Tfrmmain::kMaxTabs;
    const int pages = w->PageControl1->PageCount();
    w->MenuItem2Click();
    EXPECT_EQ(w->TabCounter, Tfrmmain::kMaxTabs);
    EXPECT_EQ(w->PageControl1->PageCount(), pages);
    // A pop-up asks for a new tab the same way; at the limit it gets nullptr and the page count
    // stays the same.
    EXPECT_EQ(WebBro()->FireNewWindow(), nullptr);  // the pop-up is not opened
    EXPECT_EQ(w->PageControl1->PageCount(), pages);
}

struct ModeCase {
    const char* file;  // nullptr: no OpenNewPage.ini
    const char* front;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "OpenNewPage.ini " << Quoted(c.file) << ", front " << c.front; }

class NewPageModeTest : public TabsTest, public ::testing::WithParamInterface<ModeCase> {};

// After opening a1, showing it and opening a2, the front sheet tells the mode: "Close" keeps a1 in
// front, while "Open", "open" and no file all bring a2 forward. Either way the new sheet is placed
// at position 2.
TEST_P(NewPageModeTest, DecidesWhichTabComesToTheFront) {
    // The file is written before Restart because the window reads it when it is made.
    if (GetParam().file) WriteFile(Path("OpenNewPage.ini"), GetParam().file);
    else QFile::remove(Path("OpenNewPage.ini"));
    Restart();
    Open();
    Show(1);
    Open();
    EXPECT_EQ(ActiveName(), GetParam().front);
    EXPECT_EQ(w->PageControl1->Pages(2)->Name, "a2");
}

INSTANTIATE_TEST_SUITE_P(Tabs, NewPageModeTest,
                         ::testing::Values(ModeCase{"Close\r\n", "a1"}, ModeCase{"Open\r\n", "a2"},
                                           ModeCase{"open\r\n", "a2"}, ModeCase{nullptr, "a2"}),
                         [](const auto& info) { return FileWord(info.param.file); });

struct FilterCase {
    const char* file;
    unsigned options;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << "RuDivovi.ini " << Quoted(c.file) << (c.options == platform::kDownloadScriptsOn ? ", scripts on" : ", scripts off");
}

class FilterModeTest : public TabsTest, public ::testing::WithParamInterface<FilterCase> {};

// Only the exact word "Close" in RuDivovi.ini turns scripts on for new tabs; "close", "Open", an
// empty line and no file all leave them off.
TEST_P(FilterModeTest, ScriptsRunInNewTabsOnlyForClose) {
    if (GetParam().file) WriteFile(Path("RuDivovi.ini"), GetParam().file);
    else QFile::remove(Path("RuDivovi.ini"));
    Restart();
    EXPECT_EQ(Open()->DownloadOptions(), GetParam().options);
}

INSTANTIATE_TEST_SUITE_P(Tabs, FilterModeTest,
                         ::testing::Values(FilterCase{"Close\r\n", platform::kDownloadScriptsOn},
                                           FilterCase{"close\r\n", platform::kDownloadScriptsOff},
                                           FilterCase{"Open\r\n", platform::kDownloadScriptsOff},
                                           FilterCase{"\r\n", platform::kDownloadScriptsOff},
                                           FilterCase{nullptr, platform::kDownloadScriptsOff}),
                         [](const auto& info) { return FileWord(info.param.file); });

// ---- re-binding -------------------------------------------------------------

TEST_F(TabsTest, RebindingFindsTheActiveBrowserByNumberAndOnlyWithinOneTo88) {
    Open();
    Open();
    Open();
    Open();
    Open();  // a1..a5
    // Closing a1, a3 and a4 leaves a0, a2 and a5 at positions 0, 1 and 2.
    for (int n : {1, 3, 4}) {
        Show(n);
        w->SpeedButton8Click();
    }
    // Sheets a0, a2, a5 at positions 0, 1, 2.
    Show(5);
    // A navigation start from any browser re-binds the active one: the active sheet is a5, so
    // browser 5 gets its title and navigate-complete events bound to its current position 2.
    Tab(2)->FireBeforeNavigate("http://x/");  // a background browser starts
    EXPECT_EQ(Tab(5)->OnTitleChange.Position(), 2);
    EXPECT_EQ(Tab(5)->OnNavigateComplete2.Position(), 2);
    // Document-complete is never re-bound and keeps the number the tab was made with.
    EXPECT_EQ(Tab(5)->OnDocumentComplete.Position(), 5);  // never re-bound
    // The browser that raised the event keeps its own bindings because it is not the active one.
    EXPECT_EQ(Tab(2)->OnTitleChange.Position(), 2);       // the raiser is not the active one

    // With the first tab in front nothing is bound.
    Tab(2)->OnTitleChange.Clear();
    Show(0);
    // With a0 in front, a start from a5 binds nothing: a2 stays cleared and a5 keeps position 2.
    Tab(5)->FireBeforeNavigate("http://y/");
    EXPECT_FALSE(Tab(2)->OnTitleChange.Bound());
    EXPECT_EQ(Tab(5)->OnTitleChange.Position(), 2);
    // The handler returns false, so a navigation is never cancelled.
    EXPECT_FALSE(Tab(5)->FireBeforeNavigate("http://z/"));  // never cancels
}

TEST_F(TabsTest, FirstTabsBeforeNavigateRebindsOnlyItsOwnTitle) {
    Open();
    const std::vector<int> before = Bindings(Tab(1));
    WebBro()->OnTitleChange.Clear();
    // The first tab's navigation start binds its own title event to position 0 and leaves a1's
    // seven bindings as they were.
    WebBro()->FireBeforeNavigate("http://x/");
    EXPECT_EQ(WebBro()->OnTitleChange.Position(), 0);
    EXPECT_EQ(Bindings(Tab(1)), before);
    WebBro()->FireTitleChange("HomePage!!");
    // "HomePage!!" is cut after eight units to "HomePage...".
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), "HomePage...");
}

// ---- the position-1 and position-2 steps -------------------------------------

TEST_F(TabsTest, PopupFromPositionOneRaisesTheFlagAndPositionTwoResetsIt) {
    FakeBrowser* a1 = Open();
    Navigated(a1, "http://one/");
    TEmbeddedWB* popup = a1->FireNewWindow();
    // The pop-up's browser goes into the next slot, number 2.
    ASSERT_EQ(popup, w->TabWebBro[2]);
    // A pop-up raised from position 1 sets NewWindowFlag[1] to "yes".
    EXPECT_EQ(w->NewWindowFlag[1], "yes");
    w->CB_Url->setEditText("typing");
    // The first completion at position 2 while the flag is "yes" stores the hint, resets the flag
    // to "no" and leaves the address box alone; the next completion updates the box as usual.
    Navigated(Tab(2), "http://popup/");
    EXPECT_EQ(Tab(2)->Hint, "http://popup/");
    EXPECT_EQ(w->NewWindowFlag[1], "no");
    EXPECT_EQ(Url(), "typing");  // that completion leaves the box alone
    Navigated(Tab(2), "http://popup/2");
    EXPECT_EQ(Url(), "http://popup/2");
}

TEST_F(TabsTest, PopupFromOtherPositionsLeavesTheFlag) {
    Open();
    FakeBrowser* a2 = Open();
    // Pop-ups from position 2 and from the first tab get numbers 3 and 4 and leave the flag
    // untouched.
    EXPECT_EQ(a2->FireNewWindow(), w->TabWebBro[3]);
    EXPECT_EQ(WebBro()->FireNewWindow(), w->TabWebBro[4]);
    EXPECT_EQ(w->NewWindowFlag[1], "");
}

// ---- status, busy indicator, typed addresses ---------------------------------

TEST_F(TabsTest, StatusTextAndBusyIndicatorFollowEveryBrowser) {
    FakeBrowser* a1 = Open();
    // Status text from any browser, in front or not, goes to L_Url.
    a1->FireStatusText("http://hovered/");
    EXPECT_EQ(w->L_Url->text(), "http://hovered/");
    WebBro()->FireStatusText("first");
    EXPECT_EQ(w->L_Url->text(), "first");
    // A download start from the first tab shows the busy indicator while a1 is in front; a1's
    // document-complete then hides it.
    WebBro()->FireDownloadBegin();  // in the background
    EXPECT_TRUE(Busy());
    a1->FireDocumentComplete("http://one/");
    EXPECT_FALSE(Busy());
    // A page's status text is shown as the page wrote it.
    a1->FireStatusText("javascript:void('<b>bold</b>  &amp; more')");
    // ShownText gives the text as displayed, so markup, doubled spaces and entities must come
    // through as written.
    EXPECT_EQ(testsupport::ShownText(w->L_Url), "javascript:void('<b>bold</b>  &amp; more')");
}

TEST_F(TabsTest, FirstCompletionAfterATypedAddressIsRemembered) {
    FakeBrowser* a1 = Open();
    Open();
    a1->locationUrl = "http://background.test/";
    Tab(2)->locationUrl = "http://typed.test/";
    // With a typed address pending, the first document-complete from any tab resets the flag and
    // stores that tab's LocationURL in LSJL. The typed tab's later completion therefore stores
    // nothing.
    w->TypedUrlPending = "yes";
    a1->FireDocumentComplete("x");  // a background tab completes first
    EXPECT_EQ(w->TypedUrlPending, "no");
    Tab(2)->FireDocumentComplete("x");
    EXPECT_EQ(Column("select LSJL_VALUE from LSJL"), QStringList({"http://background.test/"}));
}

TEST_F(TabsTest, StaleDocumentCompleteWithNoSheetAtItsPositionChangesNothing) {
    Open();
    FakeBrowser* a2 = Open();
    Show(1);
    // With two sheets, nothing stands at position 2, so a2's events, still bound to 2, find no
    // sheet. The busy indicator and the pending flag are left as they were.
    w->SpeedButton8Click();  // a2 now at 1, still bound to 2
    a2->FireDownloadBegin();
    w->TypedUrlPending = "yes";
    a2->FireDocumentComplete("x");
    EXPECT_TRUE(Busy());
    EXPECT_EQ(w->TypedUrlPending, "yes");
}

TEST_F(TabsTest, FirstTabRemembersItsAddressOnlyWhileInFront) {
    WebBro()->locationUrl = "http://home.test/";
    // The first tab's completion sets the remembered address in Label2_Url and the address box,
    // but only while that tab is in front.
    WebBro()->FireNavigateComplete("x");
    EXPECT_EQ(w->Label2_Url->text(), "http://home.test/");
    EXPECT_EQ(Url(), "http://home.test/");
    Open();
    w->CB_Url->setEditText("typing");
    WebBro()->locationUrl = "http://later.test/";
    WebBro()->FireNavigateComplete("x");
    // In the background, both the hint and the box keep their values.
    EXPECT_EQ(WebBro()->Hint, "http://home.test/");
    EXPECT_EQ(Url(), "typing");
    // Closing the active a1 returns to a0, and the box shows the address a0 remembered earlier.
    w->SpeedButton8Click();  // back on the first tab
    EXPECT_EQ(Url(), "http://home.test/");
}

TEST_F(TabsTest, FirstTabsPageCannotCloseIt) {
    // The first tab's page cannot close it. When it stands alone, the request turns into a
    // navigation to about:blank, and its caption shows "about:blank". With a1 in front, the
    // request navigates nothing.
    EXPECT_TRUE(WebBro()->FireWindowClosing());
    EXPECT_EQ(WebBro()->calls.last(), "Navigate about:blank");
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), "about:blank");
    Open();
    WebBro()->calls.clear();
    EXPECT_TRUE(WebBro()->FireWindowClosing());
    EXPECT_TRUE(WebBro()->calls.isEmpty());
}

// ---- the tab strip ------------------------------------------------------------

// Before the first tab has completed a navigation its remembered address is
// the blank page, and switching back to it shows that.
TEST_F(TabsTest, BackOnTheFirstTabBeforeItsFirstNavigationShowsTheBlankPage) {
    // Before any completed navigation, the remembered address is about:blank.
    EXPECT_EQ(w->Label2_Url->text(), "about:blank");
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTabBar* bar = w->PageControl1->tabBar();
    // A point 40 pixels right of the last tab, mapped into window coordinates, falls on the empty
    // strip.
    const QPoint strip = w->PageControl1->mapTo(w, QPoint(bar->geometry().right() + 40, bar->geometry().center().y()));
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, strip);
    ChooseFromMenu(w->PopupMenu9, "&New Tab");
    ASSERT_EQ(ActiveName(), "a1");
    // The new tab has no completed navigation, so the box is empty.
    EXPECT_EQ(Url(), "");  // the new tab has completed nothing either

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(ActiveName(), "a0");
    EXPECT_EQ(Url(), "about:blank");

    // Its first completed navigation replaces it.
    WebBro()->locationUrl = "http://first.test/";
    WebBro()->FireNavigateComplete("x");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(Url(), "http://first.test/");
}

TEST_F(TabsTest, SwitchingShowsTheBusyIndicatorForTabsWithASentAddress) {
    Open();
    Open();
    // "false" in TabLoaded marks a tab whose sent address has not finished loading; switching to
    // it shows the busy indicator, and switching to a2 hides it.
    w->TabLoaded[1] = "false";
    Show(1);
    EXPECT_TRUE(Busy());
    Show(2);
    EXPECT_FALSE(Busy());
}

TEST_F(TabsTest, EveryCloseOnTheFirstTabBlanksIt) {
    // Both "Close Tab" menu entries, the close button and a double-click on the first tab blank it
    // with about:blank instead of removing it, so one sheet remains.
    for (QAction* a : {w->MenuEntry(w->PM_FIND, "Close Tab"), w->MenuEntry(w->PopupMenu9, "&Close Tab")}) {
        ASSERT_NE(a, nullptr);
        WebBro()->calls.clear();
        a->trigger();
        EXPECT_EQ(WebBro()->calls, QStringList({"Navigate about:blank"}));
    }
    w->SpeedButton8->click();
    w->PageControl1DblClick();
    EXPECT_EQ(w->PageControl1->PageCount(), 1);
    EXPECT_EQ(w->PageControl1->Caption(w->PageControl1->Pages(0)), "about:blank");
}

TEST_F(TabsTest, NewTabMenuEntryOpensABlankTab) {
    // The menu entry opens an untitled tab in front without navigating it.
    w->MenuEntry(w->PopupMenu9, "&New Tab")->trigger();
    EXPECT_EQ(Sheets(), "a0:HomePage a1:");
    EXPECT_EQ(ActiveName(), "a1");
}

struct LimitCase {
    bool large;
    int x;
    bool closes;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << (c.large ? "large" : "normal") << " layout, cursor x " << c.x << (c.closes ? ", closes" : ", keeps");
}

class CloseLimitTest : public TabsTest, public ::testing::WithParamInterface<LimitCase> {};

// A double-click closes the active tab only while the sampled cursor x stays within the limit. The
// normal layout closes at 862 but not at 863; the large layout, set by SpeedButton3Click, closes
// at 970 but not at 971.
TEST_P(CloseLimitTest, DoubleClickClosesUpToTheLimit) {
    if (GetParam().large) w->SpeedButton3Click();
    Open();
    FakeBrowser* a2 = Open();
    // The shrink shows whether the remaining browsers are fitted again after the double-click.
    a2->Widget()->resize(10, 10);
    QCursor::setPos(GetParam().x, 300);
    // Timer1aTimer samples the cursor x into Label1a, which the double-click handler reads.
    w->Timer1aTimer();
    ASSERT_EQ(w->Label1a->text(), QString::number(GetParam().x));
    w->PageControl1DblClick();
    EXPECT_EQ(Sheets(), GetParam().closes ? "a0:HomePage a1:" : "a0:HomePage a1: a2:");
    if (!GetParam().closes) {
        // The remaining tabs are fitted all the same.
        EXPECT_EQ(a2->Widget()->size(), QSize(w->PageControl1->width() - 5, w->PageControl1->height() - 25));
    }
}

// Builds names such as "Normal_X862_Closes".
INSTANTIATE_TEST_SUITE_P(Tabs, CloseLimitTest,
                         ::testing::Values(LimitCase{false, 862, true}, LimitCase{false, 863, false},
                                           LimitCase{true, 970, true}, LimitCase{true, 971, false}),
                         [](const auto& info) {
                             const LimitCase& c = info.param;
                             return std::string(c.large ? "Large" : "Normal") + "_X" + std::to_string(c.x) +
                                    (c.closes ? "_Closes" : "_Keeps");
                         });

TEST_F(TabsTest, DoubleClickWithoutASampledCursorClosesAndFitsNothing) {
    Open();
    FakeBrowser* a2 = Open();
    a2->Widget()->resize(10, 10);
    // While Label1a still holds its non-numeric initial text, a double-click neither closes a tab
    // nor fits one.
    w->Label1a->setText("Label1a");  // as made, before the timer's first tick
    w->PageControl1DblClick();
    EXPECT_EQ(w->PageControl1->PageCount(), 3);
    EXPECT_EQ(a2->Widget()->size(), QSize(10, 10));
}

TEST_F(TabsTest, DoubleClickOnTheBarClosesAndThenPressesWhereItFell) {
    Open();
    Open();
    Open();
    Show(2);
    w->show();
    // A very high limit lets the double-click close at any cursor x.
    w->SetCloseLimit(100000);
    w->Timer1aTimer();
    QTabBar* bar = w->PageControl1->tabBar();
    const QPoint at = bar->tabRect(0).center();  // on the first tab
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // One double-click event both closes the active a2 and then acts as a press at its point,
    // which now falls on a0.
    QApplication::sendEvent(bar, &dbl);
    // The active a2 closed; the second press then fell on a0.
    EXPECT_EQ(Sheets(), "a0:HomePage a1: a3:");
    EXPECT_EQ(ActiveName(), "a0");
}

TEST_F(TabsTest, TheStripBeyondTheLastTabActsAsTheStrip) {
    FakeBrowser* a1 = Open();
    Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->SetCloseLimit(100000);
    QTabBar* bar = w->PageControl1->tabBar();
    const QPoint empty = w->PageControl1->mapTo(w, QPoint(bar->geometry().right() + 40, bar->geometry().center().y()));
    // The point must belong to PageControl1 itself, not to the bar or to a browser.
    ASSERT_EQ(w->childAt(empty), static_cast<QWidget*>(w->PageControl1));

    // On the empty strip, a right-click opens PopupMenu9, a double-click closes the active tab,
    // and a single click fits the active browser again.
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, empty);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->PopupMenu9->isVisible(); }, 2000));
    w->PopupMenu9->close();

    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(Sheets(), "a0:HomePage a1:");  // the active a2 closed
    ASSERT_EQ(ActiveName(), "a1");

    a1->Widget()->resize(10, 10);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return a1->Widget()->size() == QSize(w->PageControl1->width() - 5, w->PageControl1->height() - 25); },
        2000));
}

// Without calling Timer1aTimer, a key press or a mouse click alone updates Label1a with the cursor
// x.
TEST_F(TabsTest, CursorIsSampledAsInputArrives) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (int x : {417, 923}) {
        QCursor::setPos(x, 300);
        QTest::keyClick(w->CB_Url, Qt::Key_Shift);
        EXPECT_EQ(w->Label1a->text(), QString::number(x));
    }
    QCursor::setPos(611, 300);
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->Label1a->text(), "611");
}

struct ToggleCase {
    const char* file;
    const char* written;
    const char* hint;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << "OpenNewPage.ini " << Quoted(c.file) << " becomes " << c.written; }

class NewPageToggleTest : public TabsTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(NewPageToggleTest, FlipsTheWordAndTheHint) {
    WriteFile(Path("OpenNewPage.ini"), GetParam().file);
    // Only an exact "Open" becomes "Close"; "Close", lowercase "open" and an empty file all become
    // "Open". The word is written back with CRLF, and the tooltip and NewPageMode follow it.
    w->OB_OpenClick();
    QFile f(Path("OpenNewPage.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(GetParam().written) + "\r\n");
    EXPECT_EQ(w->OB_Open->toolTip(), GetParam().hint);
    EXPECT_EQ(w->NewPageMode, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, NewPageToggleTest,
    ::testing::Values(ToggleCase{"Open\r\n", "Close", "Display the new page (closed)"},
                      ToggleCase{"Close\r\n", "Open", "Display the new page (opened)"},
                      ToggleCase{"open\r\n", "Open", "Display the new page (opened)"},
                      ToggleCase{"", "Open", "Display the new page (opened)"}),
    [](const auto& info) { return "From" + FileWord(info.param.file); });

TEST_F(TabsTest, ToggleWithoutTheFileChangesNothing) {
    // With no file, the toggle creates none and keeps the tooltip and mode.
    QFile::remove(Path("OpenNewPage.ini"));
    const QString hint = w->OB_Open->toolTip();
    const QString mode = w->NewPageMode;
    w->OB_Open->click();
    EXPECT_FALSE(QFile::exists(Path("OpenNewPage.ini")));
    EXPECT_EQ(w->OB_Open->toolTip(), hint);
    EXPECT_EQ(w->NewPageMode, mode);
}

// ---- keyboard router ------------------------------------------------------------

struct KeyCase {
    int key;
    Qt::KeyboardModifiers mods;
    bool offered;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key 0x" << std::hex << c.key << " mods 0x" << c.mods.toInt() << (c.offered ? " offered" : " kept");
}

class KeyRouterTest : public TabsTest, public ::testing::WithParamInterface<KeyCase> {};

// Press and release are each offered once to the current tab's browser through
// TranslateAccelerator. Among the table's keys, only Ctrl+C, Ctrl+V, F5 and keypad keys reach it.
// A key not taken returns false.
TEST_P(KeyRouterTest, OffersOnlyTheKeysThePageMaySee) {
    FakeBrowser* a1 = Open();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        a1->calls.clear();
        QKeyEvent e(type, GetParam().key, GetParam().mods);
        EXPECT_FALSE(w->AppMessage(w->CB_Url, &e));
        EXPECT_EQ(a1->calls.filter("TranslateAccelerator").size(), GetParam().offered ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, KeyRouterTest,
    ::testing::Values(KeyCase{Qt::Key_C, Qt::ControlModifier, true}, KeyCase{Qt::Key_V, Qt::ControlModifier, true},
                      KeyCase{Qt::Key_F5, Qt::NoModifier, true}, KeyCase{Qt::Key_5, Qt::KeypadModifier, true},
                      KeyCase{Qt::Key_Backspace, Qt::NoModifier, false},
                      KeyCase{Qt::Key_Left, Qt::AltModifier, false}, KeyCase{Qt::Key_Down, Qt::NoModifier, false},
                      KeyCase{Qt::Key_0, Qt::ControlModifier, false}, KeyCase{Qt::Key_D, Qt::ControlModifier, false},
                      KeyCase{Qt::Key_U, Qt::ShiftModifier, false}, KeyCase{Qt::Key_W, Qt::ControlModifier, false},
                      KeyCase{Qt::Key_Y, Qt::NoModifier, false}, KeyCase{Qt::Key_Z, Qt::ControlModifier, false}),
    [](const auto& info) {
        const KeyCase& c = info.param;
        // The name comes from the key sequence text, so Ctrl+C becomes "Ctrl_C_Offered".
        const QString keys = QKeySequence(QKeyCombination(c.mods, Qt::Key(c.key))).toString();
        return Identifier(keys.toStdString()) + (c.offered ? "_Offered" : "_Kept");
    });

TEST_F(TabsTest, RouterOffersKeysToTheCurrentTabAndKeepsTheLastBrowser) {
    FakeBrowser* a1 = Open();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    a1->acceleratorTaken = true;
    // When the browser takes the key, AppMessage returns true so the event goes no further.
    EXPECT_TRUE(w->AppMessage(w, &copy));  // taken: the original must stop
    w->SpeedButton8Click();
    WebBro()->calls.clear();
    // After a1 closes, keys go to the first tab's browser, which is recorded in
    // OleInPlaceActiveObject; 67 is the value of Qt::Key_C.
    EXPECT_FALSE(w->AppMessage(w, &copy));
    EXPECT_EQ(w->OleInPlaceActiveObject, WebBro());
    EXPECT_EQ(WebBro()->calls, QStringList({"TranslateAccelerator 67"}));
}

TEST_F(TabsTest, InstalledRouterSeesEachKeyOnceAndStopsTakenKeys) {
    FakeBrowser* a1 = Open();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->CB_Url->setFocus();
    QWidget* box = QApplication::focusWidget();
    ASSERT_EQ(box, static_cast<QWidget*>(w->CB_Url));
    w->CB_Url->setEditText("");
    QTest::keyClick(box, Qt::Key_A);
    // The installed router sees each key once: one click gives a press and a release.
    EXPECT_EQ(a1->calls.filter("TranslateAccelerator").size(), 2);  // press and release
    EXPECT_EQ(Url(), "a");
    a1->acceleratorTaken = true;
    QTest::keyClick(box, Qt::Key_B);
    // A taken key never reaches the box, so it still reads "a".
    EXPECT_EQ(Url(), "a");  // the page took it, so the box never saw it
}

// ---- rules without a window ---------------------------------------------------------

TEST(TabRulesTest, NamesNumbersAndCaptions) {
    // Parses the digits after the leading "a"; a name with no digits or with letters there throws
    // invalid_argument.
    EXPECT_EQ(tabs::TabNumberFromName("a0"), 0);
    EXPECT_EQ(tabs::TabNumberFromName("a17"), 17);
    EXPECT_THROW(tabs::TabNumberFromName("a"), std::invalid_argument);
    EXPECT_THROW(tabs::TabNumberFromName("ab"), std::invalid_argument);
    EXPECT_EQ(tabs::TabName(12), "a12");
    // Each of the four repeated characters takes two UTF-16 units, so together they fill the eight
    // units and the "x" is dropped.
    EXPECT_EQ(tabs::TabCaption(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80x")),
              QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80..."));
}

TEST(TabRulesTest, CaptionCutNeverSplitsATwoUnitCharacter) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The eighth unit would be the first half of the pair: cut before it.
    EXPECT_EQ(tabs::TabCaption("abcdefg" + smile + "x"), "abcdefg...");
    EXPECT_EQ(tabs::TabCaption("abcdefg" + smile), "abcdefg...");
    // "a", three pairs and "z" make exactly eight units, so only "!" is cut.
    EXPECT_EQ(tabs::TabCaption("a" + smile + smile + smile + "z!"), "a" + smile + smile + smile + "z...");
    EXPECT_EQ(tabs::TabCaption("abcdefghij"), "abcdefgh...");
    EXPECT_EQ(tabs::TabCaption("Hi"), "Hi...");
}

}  // namespace

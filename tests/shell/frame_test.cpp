// The window frame: layouts, dragging and the close limit, panels, menus,
// always-on-top, tray and the About box.

#include <QSystemTrayIcon>
#include <QTest>
#include <functional>
#include <string>
#include <utility>

#include "shell/About.h"
#include "shell/U_Sec.h"
#include "support/home_fixture.h"

using testsupport::MainWindowTest;

// Every test starts with the window made and shown. The mouse helpers deliver synthetic events
// straight to the widget with sendEvent, so the handlers have run by the time each helper returns.
// The global position comes from mapToGlobal on the same point.
class FrameTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MakeWindow();
        ShowWindow();
    }
    void Press(QWidget* target, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        // A press reports b both as the triggering button and as the only button held.
        QMouseEvent e(QEvent::MouseButtonPress, at, target->mapToGlobal(at), b, b, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void Move(QWidget* target, QPoint at, Qt::MouseButtons held) {
        // A move has no triggering button; held carries the buttons down, with NoButton meaning a
        // plain hover.
        QMouseEvent e(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void Release(QWidget* target, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        // A release reports b as the button and no buttons still held.
        QMouseEvent e(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
};

// SpeedButton3Click puts the window at the screen's top left at 1024 by 738 and sets the fixed
// large-layout positions, leaving CB_Url's x alone. A double click on Image1 switches back to the
// centred normal layout, and the close limit moves between 970 and 862.
TEST_F(FrameTest, LayoutSwitchSetsTheTableValuesBothWays) {
    w->SpeedButton3Click();
    ASSERT_TRUE(w->LargeLayout);
    EXPECT_EQ(w->geometry(), QRect(0, 0, 1024, 738));
    EXPECT_EQ(w->Panel1->geometry(), QRect(14, 80, 994, 636));
    EXPECT_EQ(w->suiImagePanel1->pos(), QPoint(900, 17));
    EXPECT_EQ(w->suiImagePanel2->y(), 712);
    EXPECT_EQ(w->suiImagePanel2->width(), 1020);
    EXPECT_EQ(w->suiImagePanel4->geometry().topLeft(), QPoint(20, 48));
    EXPECT_EQ(w->suiImagePanel4->width(), 980);
    EXPECT_EQ(w->CB_Url->width(), 545);
    EXPECT_EQ(w->CB_Url->x(), 134);  // left as it was
    EXPECT_EQ(w->Button2->x(), 792);
    EXPECT_EQ(w->Image2->x(), 360);
    EXPECT_EQ(w->CloseLimit(), 970);

    w->Image1DblClick();  // the background's double click switches too
    ASSERT_FALSE(w->LargeLayout);
    EXPECT_EQ(w->size(), QSize(801, 599));
    // On the fixture's 1280 by 1024 screen, integer halves give x = 640 - 400 = 240 and y = 512 -
    // 299 + 10 = 223.
    EXPECT_EQ(w->pos(), QPoint(1280 / 2 - 801 / 2, 1024 / 2 - 599 / 2 + 10));
    EXPECT_EQ(w->Panel1->geometry(), QRect(11, 80, 778, 500));
    EXPECT_EQ(w->CB_Url->width(), 329);
    EXPECT_EQ(w->CloseLimit(), 862);
}

// On an 800 by 600 screen both switches leave the geometry unchanged. A mouse move over Image1
// also keeps a limit of 900 that was set by hand, where on larger screens it resets the limit.
TEST_F(FrameTest, OnAn800By600ScreenTheSwitchAndTheLimitResetDoNothing) {
    w->ScreenSizeOverride = [] { return QSize(800, 600); };
    const QRect before = w->geometry();
    w->SpeedButton3Click();
    w->Image1DblClick();
    EXPECT_FALSE(w->LargeLayout);
    EXPECT_EQ(w->geometry(), before);
    w->SetCloseLimit(900);
    w->Image1MouseMove();
    EXPECT_EQ(w->CloseLimit(), 900);
}

// With the large background picture missing, the resize to 1024 by 738 has already happened when
// the switch stops. The layout flag stays false, the close limit stays 862 and no message is
// shown.
TEST_F(FrameTest, MissingLargeBackgroundEndsTheSwitchSilently) {
    RemovePicture("pic1/Back1.jpg");
    w->SpeedButton3Click();
    EXPECT_FALSE(w->LargeLayout);
    EXPECT_EQ(w->size(), QSize(1024, 738));  // set before the picture
    EXPECT_EQ(w->CloseLimit(), 862);
    EXPECT_TRUE(messages.empty());
}

// A hover at (300,300) records the start, and a left-button drag to (330,300) moves the window 30
// to the right, from x 100 to 130. The close limit follows, 862 + 30 = 892. The next hover brings
// it back to 862 without moving the window.
TEST_F(FrameTest, DraggingMovesTheWindowAndTheCloseLimitFollows) {
    w->move(100, 100);
    Move(w->Image1, QPoint(300, 300), Qt::NoButton);  // notes the position
    EXPECT_EQ(w->CloseLimit(), 862);
    Press(w->Image1, QPoint(300, 300));
    Move(w->Image1, QPoint(330, 300), Qt::LeftButton);
    Release(w->Image1, QPoint(300, 300));
    EXPECT_EQ(w->x(), 130);
    EXPECT_EQ(w->CloseLimit(), 892);
    Move(w->Image1, QPoint(200, 200), Qt::NoButton);
    EXPECT_EQ(w->CloseLimit(), 862);

    // A right-button press moves nothing and leaves the limit where it is.
    Press(w->Image1, QPoint(200, 200), Qt::RightButton);
    Release(w->Image1, QPoint(200, 200), Qt::RightButton);
    EXPECT_EQ(w->x(), 130);
    EXPECT_EQ(w->CloseLimit(), 862);
}

// In the large layout neither Image1 nor suiImagePanel5 drags the window: it stays at (0,0) with
// limit 970.
TEST_F(FrameTest, TheLargeLayoutCannotBeDragged) {
    w->SpeedButton3Click();
    ASSERT_TRUE(w->LargeLayout);
    Move(w->Image1, QPoint(300, 300), Qt::NoButton);
    Press(w->Image1, QPoint(300, 300));
    Move(w->Image1, QPoint(350, 320), Qt::LeftButton);
    Release(w->Image1, QPoint(350, 320));
    Press(w->suiImagePanel5, QPoint(5, 5));
    Move(w->suiImagePanel5, QPoint(50, 25), Qt::LeftButton);
    Release(w->suiImagePanel5, QPoint(50, 25));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->CloseLimit(), 970);
}

// Image2Click switches the list panel between "ok" and "no". "no" hides Panel9, lifts the page
// control and moves Image2 into Splitter2 at its top. From the state "other", a click leaves
// Panel9 visible. Image3Click switches the side panel the same way, moving the page control left.
TEST_F(FrameTest, ListAndSidePanelsToggleAndTheHandlesFollow) {
    const int pagesTop = w->PageControl1->y();
    w->Image2Click();
    EXPECT_EQ(w->ListPanelState, "no");
    EXPECT_FALSE(w->Panel9->isVisible());
    EXPECT_LT(w->PageControl1->y(), pagesTop);
    EXPECT_EQ(w->Image2->parentWidget(), w->Splitter2);
    EXPECT_EQ(w->Splitter2->y(), 0);
    w->Image2Click();
    EXPECT_EQ(w->ListPanelState, "ok");
    EXPECT_TRUE(w->Panel9->isVisible());
    EXPECT_EQ(w->PageControl1->y(), pagesTop);
    w->ListPanelState = "other";
    w->Image2Click();
    EXPECT_TRUE(w->Panel9->isVisible());

    const int pagesLeft = w->PageControl1->x();
    w->Image3Click();
    EXPECT_FALSE(w->SidePanelShown);
    EXPECT_FALSE(w->suiPanel1->isVisible());
    EXPECT_LT(w->PageControl1->x(), pagesLeft);
    w->Image3Click();
    EXPECT_TRUE(w->SidePanelShown);
    EXPECT_EQ(w->PageControl1->x(), pagesLeft);
}

// Changing window flags in Qt hides the widget, so the test checks that the handler shows the
// window again. The flag, the hint and the menu text all change together, and two clicks leave the
// geometry unchanged.
TEST_F(FrameTest, AlwaysActiveTwiceLeavesTheWindowAsItWas) {
    const QRect g = w->geometry();
    w->N54Click();
    EXPECT_TRUE(w->AlwaysOnTop);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->N54->text().startsWith("Not Always Active"));
    EXPECT_TRUE(w->isVisible());
    w->N54Click();
    EXPECT_FALSE(w->AlwaysOnTop);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->N54->text().startsWith("Always Active"));
    EXPECT_EQ(w->geometry(), g);
}

// In both layouts, each toggle keeps the window's geometry, Panel1's geometry and a background the
// size of the window. The file in temp is written before the toggles so its survival can be
// checked afterwards.
TEST_F(FrameTest, AlwaysActiveKeepsPlaceAndSizeInBothLayoutsAndRunsNoShowSteps) {
    for (bool large : {false, true}) {
        if (large) w->SpeedButton3Click();
        else w->move(40, 50);
        ASSERT_EQ(w->LargeLayout, large);
        const QRect g = w->geometry();
        const QRect panel = w->Panel1->geometry();
        testsupport::WriteFile(Home("temp/kept.txt"), "k");
        for (int i = 0; i < 2; ++i) {
            w->N54Click();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->geometry(), g) << "large " << large;
            EXPECT_EQ(w->Panel1->geometry(), panel);
            EXPECT_EQ(w->Image1->size(), g.size());
        }
        EXPECT_TRUE(QFileInfo::exists(Home("temp/kept.txt")));  // no first-show steps again
    }
}

// Each entry's text is its caption, a tab and the shortcut text, while the action itself has no
// shortcut bound. Captions are matched exactly, ampersands and spelling included. The tray menu
// and the tab menu must hold their entries, and the page control's pop-up menu must be PopupMenu9.
TEST_F(FrameTest, MenusHoldTheirEntriesWithShownShortcutsOnly) {
    const std::tuple<QMenu*, const char*, const char*> entries[] = {
        {w->PM_File, "P&rint Preveiw...", "Ctrl+R"},
        {w->PM_File, "&Prin&t Options...", "Ctrl+E"},
        {w->PM_File, "E&xit", "Ctrl+Q"},
        {w->PM_Edit, "&Paste", "Ctrl+P"},
        {w->PM_FIND, "Back", "Ctrl+N"},
        {w->PM_FIND, "Always Active", "Ctrl+Alt+Y"},
        {w->PM_AddWeiHu, "&Delete URL...", "Ctrl+Alt+J"},
        {w->PM_HO, "small", "Ctrl+Alt+P"},
        {w->PM_HO, "Set HomePage", "Ctrl+F5"},
        {w->PM_Help, "&About...", "F2"},
    };
    for (auto [menu, caption, shortcut] : entries) {
        QAction* a = w->MenuEntry(menu, caption);
        ASSERT_NE(a, nullptr) << caption;
        EXPECT_EQ(a->text(), QString(caption) + "\t" + shortcut);
        EXPECT_TRUE(a->shortcut().isEmpty()) << caption;  // the shortcut table serves keys
    }
    EXPECT_NE(w->MenuEntry(w->PopupMenu1, "&Open Marlune..."), nullptr);
    EXPECT_NE(w->MenuEntry(w->PopupMenu9, "&New Tab"), nullptr);
    EXPECT_EQ(w->PageControl1->PopupMenu, w->PopupMenu9);
}

// In the normal layout a menu pops at the window's position plus (185,40), here (235,100). In the
// large layout the help menu sits at the fixed (635,45), the window being at (0,0).
TEST_F(FrameTest, MenusPopBelowTheWindowByLayout) {
    w->move(50, 60);
    w->SB_FileClick();
    EXPECT_TRUE(w->PM_File->isVisible());
    EXPECT_EQ(w->PM_File->pos(), QPoint(50 + 185, 60 + 40));
    w->PM_File->hide();
    w->SpeedButton3Click();
    w->SB_HelpClick();
    EXPECT_EQ(w->PM_Help->pos(), QPoint(635, 45));
    w->PM_Help->hide();
}

// The same tray message does nothing while the window is visible and not in the tray. Once InTray
// is set and the window hidden, it shows the window, clears InTray and sets RestoringFromTray,
// keeping the large layout's 1024 by 738. adsf1Click does nothing when not in the tray.
TEST_F(FrameTest, TrayStateGuardsTheTrayHandlers) {
    w->WMTrayIcon(0x0203);  // stray message while visible
    EXPECT_TRUE(w->isVisible());
    w->InTray = true;
    w->hide();
    w->SpeedButton3Click();  // the large layout is kept over a restore
    w->resize(1024, 738);
    w->WMTrayIcon(0x0203);
    EXPECT_FALSE(w->InTray);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->RestoringFromTray);
    EXPECT_EQ(w->size(), QSize(1024, 738));
    w->adsf1Click();  // not in the tray: nothing
    EXPECT_FALSE(w->InTray);
}

// The window comes back from the notification area with its skin under all
// of it, in either layout and however often it went there.
TEST_F(FrameTest, RestoredFromTheTrayTheBackgroundFillsTheWindow) {
    // Two ways to restore: a double click on the icon, or the context activation followed by
    // choosing the tray menu's open entry.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"double click on the tray icon", [this] { emit w->TrayIcon->activated(QSystemTrayIcon::DoubleClick); }},
        {"tray menu's \"&Open Marlune...\"",
         [this] {
             emit w->TrayIcon->activated(QSystemTrayIcon::Context);
             ChooseFromMenu(w->PopupMenu1, "&Open Marlune...");
         }},
    };
    // The window must be exposed before the loops so that sizes and child positions are real.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (bool large : {false, true}) {
        if (large) QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);  // "Maximize": the large layout
        ASSERT_EQ(w->LargeLayout, large);
        const QSize size = large ? QSize(1024, 738) : QSize(801, 599);
        // Two rounds per way check that repeated trips to the tray do not shrink or shift the
        // background.
        for (int round = 0; round < 2; ++round) {
            for (const auto& [way, restore] : ways) {
                SCOPED_TRACE(std::string(way) + (large ? ", large layout" : ", normal layout"));
                // Into the tray as "Minimize" does where the desktop has a
                // notification area (the offscreen platform has none).
                w->InTray = true;
                // Cleared on each pass so every restore starts from the same flags.
                w->RestoringFromTray = false;
                w->AddTrayIcon();
                w->hide();
                ASSERT_NE(w->TrayIcon, nullptr);
                restore();
                ASSERT_TRUE(w->isVisible());
                EXPECT_FALSE(w->InTray);
                EXPECT_EQ(w->size(), size);
                // The background must cover the whole window, and the buttons checked below must
                // lie inside it.
                EXPECT_EQ(w->Image1->geometry(), w->rect());
                // The casts give the initializer list one element type, since the three buttons
                // may differ in type.
                for (QWidget* button : {static_cast<QWidget*>(w->SpeedButton1), static_cast<QWidget*>(w->SpeedButton3),
                                        static_cast<QWidget*>(w->SpeedButton4)}) {
                    const QRect onWindow(button->mapTo(w, QPoint(0, 0)), button->size());
                    EXPECT_TRUE(w->Image1->geometry().contains(onWindow))
                        << qPrintable(button->toolTip()) << " button off the background";
                }
            }
        }
    }
}

// The About box has a fixed 466 by 281 size. Label8Click navigates the current browser, here the
// first one since no tab is open, to kWebSite. SpeedButton2Click hides the box.
TEST_F(FrameTest, AboutBoxTextsAndItsLinkNavigatesTheCurrentTab) {
    TF_About about(w);
    EXPECT_EQ(about.size(), QSize(466, 281));
    EXPECT_EQ(about.Label12->text(), "About");
    EXPECT_EQ(about.Label2->text(), "Marlune");
    WebBro()->calls.clear();
    about.Label8Click();
    EXPECT_EQ(WebBro()->calls, QStringList{QString("Navigate ") + TF_About::kWebSite});
    about.show();
    about.SpeedButton2Click();
    EXPECT_FALSE(about.isVisible());
}

// With no tab opened, the active tab number is 0 and the current browser is the first one, WebBro.
TEST_F(FrameTest, CurrentTabRuleFallsBackToTheFirstTab) {
    EXPECT_EQ(w->ActiveTabNo(), 0);
    EXPECT_EQ(w->CurrentBrowser(), w->WebBro);
}

// The shortcut table, run by the address box, the side bar and the first
// news list only.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "platform/registry.h"
#include "shell/U_Sec.h"
#include "shell/shortcuts.h"
#include "support/home_fixture.h"

using testsupport::FakeBrowser;
using testsupport::PageCalls;

namespace {

// Modifier sets that the key tables below combine with keys.
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

}  // namespace

class ShortcutsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        MakeWindow();
        ShowWindow();
        w->CB_Url->setEditText("http://typed.test/");
        WebBro()->calls.clear();
    }
    // Index 0 to 2 picks the address box, the side bar or the first news list, the three controls
    // that run the shortcut table; any other index is out of the array's range.
    QWidget* Control(int i) const {
        QWidget* controls[] = {w->CB_Url, w->mxOutlookBar1, w->ListView1};
        return controls[i];
    }
};

// Every case is sent to each of the three controls, with the log cleared and the address reset
// each time, so Ctrl+Alt+Q always navigates to the same text. An empty expectation means no
// browser call; e.g. Ctrl+F does nothing, while Ctrl+Alt+F stops.
TEST_F(ShortcutsTest, EntriesRunTheirCommandsFromEachOfTheThreeControls) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* calls;
    };
    const Case cases[] = {
        {Qt::Key_N, kCtrl, "GoBack"},  // named for forward, goes back
        {Qt::Key_B, kCtrl, "GoForward"},
        {Qt::Key_K, kCtrlShift, "Refresh"},
        {Qt::Key_F, kCtrlAlt, "Stop"},
        {Qt::Key_F, kCtrl, ""},
        {Qt::Key_H, kCtrlAlt, "GoHome"},
        {Qt::Key_D, kCtrlAlt, "ExecWB 6 0"},  // a Ctrl entry does not care about Alt
        {Qt::Key_R, kCtrl, "ExecWB 7 0"},
        {Qt::Key_E, kCtrl, "ExecWB 8 0"},
        {Qt::Key_S, kCtrl, "ExecWB 4 0"},
        {Qt::Key_M, kCtrl, "ExecWB 19 4"},
        {Qt::Key_L, kCtrl, "ExecWB 19 3"},
        {Qt::Key_V, kCtrl, "ExecWB 19 2"},
        {Qt::Key_P, kCtrlAlt, "ExecWB 19 1"},
        {Qt::Key_P, kCtrl, ""},  // the Edit menu's shown Ctrl+P pastes nothing
        {Qt::Key_W, kCtrlAlt, "ExecWB 19 0"},
        {Qt::Key_Q, kCtrlAlt, "Navigate http://typed.test/"},
        {Qt::Key_C, kCtrl, ""},
        {Qt::Key_X, kCtrl, ""},
        {Qt::Key_A, kCtrl, ""},
        {Qt::Key_N, Qt::NoModifier, ""},
        {Qt::Key_F3, kCtrl, ""},
        {Qt::Key_5, kCtrl | Qt::KeypadModifier, ""},
    };
    for (int control = 0; control < 3; ++control) {
        for (const Case& c : cases) {
            WebBro()->calls.clear();
            w->CB_Url->setEditText("http://typed.test/");
            QTest::keyClick(Control(control), c.key, c.mods);
            EXPECT_EQ(PageCalls(WebBro()), QString(c.calls)) << "control " << control << " key " << c.key;
        }
    }
    // No key in the table closed the window or raised a box.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(messages.empty());
}

// Ctrl+Alt+Q navigates to the typed address and marks TypedUrlPending "yes" with the window still
// up; Ctrl+Shift+Q from the news list hides the window and the splash without making any browser
// call.
TEST_F(ShortcutsTest, CtrlQShutsDownWhileCtrlAltQOnlyGoes) {
    QTest::keyClick(w->CB_Url, Qt::Key_Q, kCtrlAlt);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TypedUrlPending, "yes");
    EXPECT_EQ(PageCalls(WebBro()), QString("Navigate http://typed.test/"));

    WebBro()->calls.clear();
    QTest::keyClick(w->ListView1, Qt::Key_Q, kCtrlShift);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->F_Sec->isVisible());
    EXPECT_TRUE(PageCalls(WebBro()).isEmpty());
}

// The same keys sent to the page widget or to PageControl1 reach no entry, so the table is bound
// to the three controls and not to the window as a whole.
TEST_F(ShortcutsTest, KeysInsideAPageOrAnotherControlReachNoEntry) {
    for (QWidget* elsewhere : {WebBro()->Widget(), static_cast<QWidget*>(w->PageControl1)}) {
        for (auto [key, mods] : {std::pair{Qt::Key_N, kCtrl}, {Qt::Key_H, kCtrlAlt}, {Qt::Key_M, kCtrl}}) {
            QTest::keyClick(elsewhere, key, mods);
        }
    }
    EXPECT_TRUE(PageCalls(WebBro()).isEmpty());
    // The same key works again from the address box.
    QTest::keyClick(w->CB_Url, Qt::Key_N, kCtrl);
    EXPECT_EQ(PageCalls(WebBro()), QString("GoBack"));
}

TEST_F(ShortcutsTest, TheFocusedAddressBoxGetsTheKeysAndStillTypesAndPastes) {
    w->CB_Url->setFocus();
    // QApplication::focusWidget stays null until the window is active, so the test waits up to 2 s
    // for some focus widget before checking that it is the box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 2000));
    ASSERT_EQ(QApplication::focusWidget(), w->CB_Url);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, kCtrl);
    EXPECT_EQ(PageCalls(WebBro()), QString("GoForward"));
    // Not consumed: Ctrl+V sets the text size and the box still pastes.
    WebBro()->calls.clear();
    QGuiApplication::clipboard()->setText("pasted");
    w->CB_Url->setEditText("");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, kCtrl);
    EXPECT_EQ(PageCalls(WebBro()), QString("ExecWB 19 2"));
    EXPECT_EQ(w->CB_Url->currentText(), "pasted");
}

// Ctrl+F5 writes the typed address into the registry value under `key`, and Ctrl+F6 reads it back
// into the emptied box; neither one makes a browser call.
TEST_F(ShortcutsTest, HomePageKeysCopyAndSetWithoutNavigating) {
    const QString key = "Software\\Microsoft\\Internet Explorer\\Main";
    QTest::keyClick(w->CB_Url, Qt::Key_F5, kCtrl);
    EXPECT_EQ(platform::ReadRegistryString(key, "Start Page"), "http://typed.test/");
    w->CB_Url->setEditText("");
    QTest::keyClick(w->mxOutlookBar1, Qt::Key_F6, kCtrl);
    EXPECT_EQ(w->CB_Url->currentText(), "http://typed.test/");
    EXPECT_TRUE(PageCalls(WebBro()).isEmpty());
    // The menu entry with the same shown shortcut goes home instead.
    w->GetHomePage1Click();
    EXPECT_EQ(PageCalls(WebBro()), QString("GoHome"));
}

TEST_F(ShortcutsTest, CtrlAltOOpensTheOpenDialogLikeCtrlO) {
    for (auto mods : {kCtrl, kCtrlAlt}) {
        bool opened = false;
        // Queued before the key press: the dialog's exec blocks keyClick, so the timer fires
        // inside the dialog's own loop and rejects it. If no dialog opens, it fires later and
        // `opened` stays false.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        QTest::keyClick(w->CB_Url, Qt::Key_O, mods);
        EXPECT_TRUE(opened);
    }
    // Both dialogs were rejected, so nothing was navigated.
    EXPECT_TRUE(PageCalls(WebBro()).isEmpty());  // cancelled: nothing loaded
}

// Every key code from 0 to 255 is tried with seven modifier sets, 1792 presses in all, and each
// may match at most one entry, so no press can run two commands.
TEST(ShortcutTable, NoKeyPressMatchesTwoEntries) {
    const Qt::KeyboardModifiers combos[] = {Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier,
                                            kCtrlAlt, kCtrlShift, kCtrlAlt | Qt::ShiftModifier};
    for (int key = 0; key < 256; ++key) {
        for (auto mods : combos) {
            int matches = 0;
            for (const shell::Shortcut& s : shell::ShortcutTable()) matches += shell::Matches(s, quint16(key), mods);
            EXPECT_LE(matches, 1) << key;
        }
    }
}

// Letters map to the same code with or without Shift, Return and keypad Enter both give 13, keypad
// 7 gives 103, and keypad plus and Escape give 0.
TEST(ShortcutTable, VirtualKeysOfQtKeys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int vk;
    };
    const Case cases[] = {{Qt::Key_A, Qt::NoModifier, 65}, {Qt::Key_Z, Qt::ShiftModifier, 90},
                          {Qt::Key_F1, Qt::NoModifier, 112}, {Qt::Key_F6, Qt::ControlModifier, 117},
                          {Qt::Key_Return, Qt::NoModifier, 13}, {Qt::Key_Enter, Qt::KeypadModifier, 13},
                          {Qt::Key_7, Qt::KeypadModifier, 103}, {Qt::Key_Plus, Qt::KeypadModifier, 0},
                          {Qt::Key_Escape, Qt::NoModifier, 0}};
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(shell::VirtualKey(e), c.vk) << c.key;
    }
}

// The shortcut table and the key-down handlers that run it. Menu shortcut
// texts are only shown; this table alone decides what a key does, and only
// while the address box, the side bar or the first news list has the focus.

#include "shell/shortcuts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "shell/main.h"

namespace shell {

namespace {

// Letters map to their upper-case character code, which is also their Windows virtual-key code, so
// Vk('O') is 79.
constexpr quint16 Vk(char letter) { return quint16(letter); }
constexpr quint16 kF1 = 112, kF2 = 113, kF5 = 116, kF6 = 117;
constexpr quint16 kEnter = 13;

// Adapts a no-argument member of the form to the plain `void (*)(Tfrmmain&)` that a Shortcut entry
// holds, so one table can mix menu handlers with the free functions below.
template <void (Tfrmmain::*Handler)()>
void Run(Tfrmmain& f) {
    (f.*Handler)();
}

// GetHomePage fills `home` through its reference parameter, and the result replaces the address
// box's edit text without navigating.
void HomePageIntoAddressBox(Tfrmmain& f) {
    QString home;
    f.GetHomePage(home);
    f.CB_Url->setEditText(home);
}

void AddressBoxAsHomePage(Tfrmmain& f) { f.SetHomePage(f.CB_Url->currentText()); }

// Each key appears once except Q, and the CtrlNotAlt and CtrlAlt rules on Q exclude each other, so
// one press matches at most one entry even though RunTable tests them all. A Ctrl rule ignores
// Alt, so Ctrl+Alt+O still runs MenuItem1Click.
const Shortcut kTable[] = {
    {Vk('O'), Mods::Ctrl, Run<&Tfrmmain::MenuItem1Click>},
    {Vk('S'), Mods::Ctrl, Run<&Tfrmmain::FileF1Click>},
    {Vk('D'), Mods::Ctrl, Run<&Tfrmmain::MenuItem3Click>},
    {Vk('R'), Mods::Ctrl, Run<&Tfrmmain::MenuItem4Click>},
    {Vk('E'), Mods::Ctrl, Run<&Tfrmmain::MenuItem5Click>},
    {Vk('Q'), Mods::CtrlNotAlt, Run<&Tfrmmain::SpeedButton4Click>},
    {Vk('N'), Mods::Ctrl, Run<&Tfrmmain::SB_ForwardClick>},  // back
    {Vk('B'), Mods::Ctrl, Run<&Tfrmmain::SB_BackClick>},     // forward
    {Vk('K'), Mods::Ctrl, Run<&Tfrmmain::SB_RefreshClick>},
    {Vk('F'), Mods::CtrlAlt, Run<&Tfrmmain::SB_StopClick>},
    {Vk('H'), Mods::CtrlAlt, Run<&Tfrmmain::SB_HomeClick>},
    {Vk('T'), Mods::Ctrl, Run<&Tfrmmain::SpeedButton8Click>},
    {Vk('I'), Mods::CtrlAlt, Run<&Tfrmmain::B_HClick>},
    {Vk('Z'), Mods::CtrlAlt, Run<&Tfrmmain::SB_AddDogClick>},
    {Vk('Q'), Mods::CtrlAlt, Run<&Tfrmmain::SpeedButton5Click>},
    {Vk('Y'), Mods::CtrlAlt, Run<&Tfrmmain::N54Click>},
    {Vk('G'), Mods::CtrlAlt, Run<&Tfrmmain::MenuItem17Click>},
    {Vk('J'), Mods::CtrlAlt, Run<&Tfrmmain::MenuItem18Click>},
    {Vk('M'), Mods::Ctrl, Run<&Tfrmmain::N_AddClick>},
    {Vk('L'), Mods::Ctrl, Run<&Tfrmmain::N_EditClick>},
    {Vk('V'), Mods::Ctrl, Run<&Tfrmmain::N3Click>},
    {Vk('P'), Mods::CtrlAlt, Run<&Tfrmmain::N4Click>},
    {Vk('W'), Mods::CtrlAlt, Run<&Tfrmmain::N5Click>},
    {kF6, Mods::Ctrl, HomePageIntoAddressBox},
    {kF5, Mods::Ctrl, AddressBoxAsHomePage},
    {kF1, Mods::Any, Run<&Tfrmmain::MenuItem22Click>},
    {kF2, Mods::Any, Run<&Tfrmmain::MenuItem23Click>},
};

// Reports key presses of the control it is installed on and lets the
// control handle them as usual.
class KeyDownFilter : public QObject {
public:
    using Handler = void (Tfrmmain::*)(QObject*, quint16&, Qt::KeyboardModifiers);
    // Parented to the form, so the form deletes the filter with itself.
    KeyDownFilter(Tfrmmain* form, Handler handler) : QObject(form), form_(form), handler_(handler) {}

protected:
    // Only key presses reach the handler; releases pass untouched. Returning false always lets the
    // control act on the key too. Any change the handler makes to `key` is dropped, because the
    // value is a local copy.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Keys with no use give 0. No table entry has key 0, so such a press matches nothing,
            // but the handler still runs.
            quint16 key = VirtualKey(*k);
            (form_->*handler_)(watched, key, k->modifiers());
        }
        return false;
    }

private:
    Tfrmmain* form_;
    Handler handler_;
};

// Every matching entry runs inside RunGuarded, and the loop goes on to later entries afterwards.
void RunTable(Tfrmmain& f, quint16 key, Qt::KeyboardModifiers held) {
    for (const Shortcut& s : ShortcutTable()) {
        if (Matches(s, key, held)) f.RunGuarded([&] { s.run(f); });
    }
}

}  // namespace

std::span<const Shortcut> ShortcutTable() { return kTable; }

// Shift is never tested, so for example Ctrl+Shift+O matches the Ctrl+O entry.
bool Matches(const Shortcut& s, quint16 key, Qt::KeyboardModifiers held) {
    if (s.key != key) return false;
    const bool ctrl = held.testFlag(Qt::ControlModifier);
    const bool alt = held.testFlag(Qt::AltModifier);
    switch (s.mods) {
        case Mods::Ctrl: return ctrl;
        case Mods::CtrlAlt: return ctrl && alt;
        case Mods::CtrlNotAlt: return ctrl && !alt;
        case Mods::Any: return true;
    }
    // Reached only for a Mods value outside the four enumerators.
    return false;
}

// Enter is tested before the keypad check, so keypad Enter also gives 13. Qt's codes for main-row
// digits and for A to Z equal the virtual-key codes. Keypad 5 gives 96 + 5 = 101, and F5 gives 112
// + 4 = 116.
quint16 VirtualKey(const QKeyEvent& e) {
    const int k = e.key();
    const bool keypad = e.modifiers().testFlag(Qt::KeypadModifier);
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return kEnter;
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return quint16(keypad ? 96 + (k - Qt::Key_0) : k);
    // Keypad keys other than digits and Enter give 0.
    if (keypad) return 0;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return quint16(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return quint16(kF1 + (k - Qt::Key_F1));
    return 0;
}

}  // namespace shell

// The table runs first; Enter then navigates the active tab to the typed text.
void Tfrmmain::CB_UrlKeyDown(QObject* Sender, quint16& Key, Qt::KeyboardModifiers Shift) {
    Q_UNUSED(Sender);
    shell::RunTable(*this, Key, Shift);
    if (Key != shell::kEnter) return;
    RunGuarded([this] {
        // Setting this to "yes" makes the next completed document, in any tab, record its address.
        TypedUrlPending = QStringLiteral("yes");
        const int n = ActiveTabNo();
        // Marking the tab as not loaded makes PageControl1Change show Panel8 when the tab is
        // switched back to.
        if (n >= 1) TabLoaded[size_t(n)] = QStringLiteral("false");
        if (platform::TEmbeddedWB* b = CurrentBrowser()) b->Navigate(CB_Url->currentText());
        ListPanelState = QStringLiteral("no");
        Panel9->hide();
        LayoutPanel1();
        // Puts Image2 back on the moved splitter and fits a run-time tab.
        Splitter2Moved();
    });
}

void Tfrmmain::mxOutlookBar1KeyDown(QObject*, quint16& Key, Qt::KeyboardModifiers Shift) {
    shell::RunTable(*this, Key, Shift);
}

void Tfrmmain::ListView1KeyDown(QObject*, quint16& Key, Qt::KeyboardModifiers Shift) {
    shell::RunTable(*this, Key, Shift);
}

// Call once: each call installs another set of filters and connections, so keys and clicks would
// run their handlers twice.
void Tfrmmain::WireCommands() {
    using shell::KeyDownFilter;
    CB_Url->installEventFilter(new KeyDownFilter(this, &Tfrmmain::CB_UrlKeyDown));
    mxOutlookBar1->installEventFilter(new KeyDownFilter(this, &Tfrmmain::mxOutlookBar1KeyDown));
    ListView1->installEventFilter(new KeyDownFilter(this, &Tfrmmain::ListView1KeyDown));

    const std::pair<QPushButton*, void (Tfrmmain::*)()> buttons[] = {
        {SB_Forward, &Tfrmmain::SB_ForwardClick}, {SB_Back, &Tfrmmain::SB_BackClick},
        {SB_Refresh, &Tfrmmain::SB_RefreshClick}, {SB_Stop, &Tfrmmain::SB_StopClick},
        {SB_Home, &Tfrmmain::SB_HomeClick},       {SpeedButton5, &Tfrmmain::SpeedButton5Click},
        {SB_History, &Tfrmmain::B_HClick}};
    // The init-capture copies the member pointer into each lambda, and each click runs inside
    // RunGuarded.
    for (auto [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, h = handler] { RunGuarded([this, h] { (this->*h)(); }); });
}

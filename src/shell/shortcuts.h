#pragma once
// The shortcut table: one fixed list of key combinations, run only by the
// key-down handlers of the address box, the side bar and the first news list.

#include <Qt>
#include <QtGlobal>
#include <span>

class QKeyEvent;
class Tfrmmain;

namespace shell {

// What must be held for an entry to match.
enum class Mods {
    Ctrl,         // Ctrl held; Alt and Shift do not matter
    CtrlAlt,      // Ctrl and Alt held; Shift does not matter
    CtrlNotAlt,   // Ctrl held, Alt up (Shift does not matter)
    Any,          // whatever is held
};

struct Shortcut {
    quint16 key;  // Windows virtual-key code
    Mods mods;
    void (*run)(Tfrmmain&);
};

// Every entry, in the order in which they are tested.
std::span<const Shortcut> ShortcutTable();

bool Matches(const Shortcut& s, quint16 key, Qt::KeyboardModifiers held);

// The Windows virtual-key code of a key press: letters are their upper-case
// code, F1 is 112, Enter 13, keypad digits 96..105; keys the program has no
// use for give 0.
quint16 VirtualKey(const QKeyEvent& e);

}  // namespace shell

#pragma once
// Rules of the tab strip that need no window: tab numbers from sheet names,
// tab captions from page titles, the keys the router keeps from the page,
// and strict number reading for the hidden labels.

#include <QString>
#include <Qt>

namespace tabs {

// Positions 1 to this have handlers of their own; later ones get none.
inline constexpr int kBoundPositions = 88;

inline bool HasHandlers(int position) { return position >= 1 && position <= kBoundPositions; }

// The decimal integer in `text`; throws std::invalid_argument when it holds
// none.
int StrToInt(const QString& text);

// "a17" gives 17: the name without its first character, as a decimal
// integer. Throws std::invalid_argument when the rest is no number.
int TabNumberFromName(const QString& name);

// The sheet name of tab `number`: "a" and the number.
QString TabName(int number);

// The first eight UTF-16 units of a page title and "..." (always appended);
// seven when the eighth would split a surrogate pair.
QString TabCaption(const QString& title);

// Whether a key event goes to the page's accelerator translation: Backspace,
// the arrows, the digits of the main row and the letters D to U, W, Y and Z
// are kept from it whatever modifiers are held.
bool KeyOfferedToPage(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace tabs

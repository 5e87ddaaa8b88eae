#pragma once
// What a user reads: the text a label draws, the text any widget paints,
// and the hint a widget pops up when the pointer rests on it; and Alt with
// a letter, as a user presses it to try a caption's shortcut.

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class QLabel;
class QTabBar;
class QWidget;

namespace testsupport {

// The text `label` draws: its text itself when shown as plain text, else
// the plain text of the markup it renders.
QString ShownText(const QLabel* label);

// The text `widget` paints inside `area` (its whole face when empty), as
// the glyphs come out: the widget is painted onto a device that keeps the
// text of every run of glyphs, and the runs that start inside `area` are
// joined line by line, left to right. A shortcut letter's "&" is not drawn,
// so it is not there; an underlined letter is its own run, so it is.
QString DrawnText(QWidget* widget, QRect area = QRect());

// The caption tab `index` of `bar` draws.
QString DrawnTabCaption(QTabBar* bar, int index);

// Rests the pointer on `widget` at `at` (a tooltip event, as the pointer
// staying there sends) and returns the text of the hint that pops up, as
// drawn; empty when none shows.
QString ShownHint(QWidget* widget, QPoint at);

// Presses Alt and `key` on `target` and waits until a shortcut that took
// them would have acted: a button's shortcut shows the button pressed and
// clicks it a tenth of a second after the key.
void PressAlt(QWidget* target, Qt::Key key);

}  // namespace testsupport

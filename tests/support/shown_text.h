#pragma once
// What a user reads: the text a label draws, and the hint a widget pops up
// when the pointer rests on it.

#include <QPoint>
#include <QString>

class QLabel;
class QWidget;

namespace testsupport {

// The text `label` draws: its text itself when shown as plain text, else
// the plain text of the markup it renders.
QString ShownText(const QLabel* label);

// Rests the pointer on `widget` at `at` (a tooltip event, as the pointer
// staying there sends) and returns the text of the hint that pops up, as
// drawn; empty when none shows.
QString ShownHint(QWidget* widget, QPoint at);

}  // namespace testsupport

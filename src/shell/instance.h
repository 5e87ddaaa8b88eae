#pragma once
// The single-instance guard of the program's start.

#include <QString>

// True when another copy has registered the instance name (hidden windows
// count). Only asks: the running copy is told nothing.
bool AnotherCopyRuns();

// The application's default title, used before the program sets its own:
// the executable's file name up to its first full stop, every letter after
// the first in lower case.
QString DefaultApplicationTitle(const QString& executablePath);

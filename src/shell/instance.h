#pragma once
// The single-instance guard of the program's start.

#include <QString>

class QLocalServer;

// True when a copy answers on the instance name (hidden windows count).
// Only asks: the running copy is told nothing.
bool AnotherCopyRuns();

// Checks for a running copy and claims the instance name in one step, so
// that of copies started together exactly one gets it. A name left behind
// by a copy that ended without removing it is taken over, but only once no
// copy answers on it. Returns false when another copy holds the name. A
// process that holds the name already gets true again.
bool ClaimInstance();

// The server listening on the claimed name, or null before a claim.
QLocalServer* ClaimedInstanceServer();

// Gives the name up (the next start may claim it) and removes it.
void ReleaseInstance();

// The application's default title, used before the program sets its own:
// the executable's file name up to its first full stop, every letter after
// the first in lower case.
QString DefaultApplicationTitle(const QString& executablePath);

// The application's own settings once it runs: its title is "Marlune".
// Window titles carry nothing but their own captions.
void SetApplicationTitle();

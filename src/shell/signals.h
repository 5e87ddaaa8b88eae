#pragma once
// SIGTERM and SIGINT ask the application as a whole to close: like closing
// it from the taskbar, that closes the main form (the splash window) and
// ends the program without the orderly shutdown's steps.
//
// The browser engine sets every signal back to its default as it starts,
// and the embedded database engine puts a handler of its own on these signals
// when it first opens a database; on a signal it starts shutting itself
// down on a thread of its own, racing the program's own end (which closes
// the database and then shuts the engine down) and now and then hanging
// both. So the program's handler is put back once each engine has started,
// and the database engine is shut down by the program alone.

#include <QWidget>

// Catches the two signals from now on (needs the application object).
void InstallEndOnSignals();
// The form whose closing ends the program; until there is one a signal is
// noted (see EndRequested) and every event loop then running ends, a
// message box's included.
void SetEndOnSignalsTarget(QWidget* mainForm);
// True once a signal came before there was a form to close.
bool EndRequested();
// Puts the program's handler back in place of whatever replaced it.
void ReassertEndOnSignals();
// True while the program's handler is the one in place for both signals.
bool EndOnSignalsInPlace();

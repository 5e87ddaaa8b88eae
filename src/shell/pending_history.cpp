// Steps of the main window that belong to the page history and the
// Favorites group. Until those are in, they do nothing.

#include "shell/main.h"

void Tfrmmain::B_HClick() {}
void Tfrmmain::FillFavorites(const QString&) {}
void Tfrmmain::FillSnapshotDates(const QString&) {}
void Tfrmmain::OpenSnapshot() {}
void Tfrmmain::AndtoFavorites1Click() {}
void Tfrmmain::Organize1Click() {}
void Tfrmmain::N30Click() {}

// Steps of the main window that belong to the side bar, the news lists and
// the news-table upkeep. Until those are in, they do the least their callers
// rely on: the side bar stays empty, nothing is purged or trimmed, and the
// shutdown's last step still closes the windows.

#include "shell/main.h"

void Tfrmmain::FillSideBar(int) {}
void Tfrmmain::ClearSideBarHeader(int) {}
void Tfrmmain::ButtonClick(QObject*) {}
void Tfrmmain::SetAddUrlBusy(const QString& flag) { AddUrlBusy = flag; }
void Tfrmmain::PurgeDeletedWebsites() {}
void Tfrmmain::ClearNewUrlTable() {}
void Tfrmmain::TrimNewsTablesAndClose() { CloseWindows(); }

// The writing of a handed-over count onto its site's button. Until then the
// tick only switches Timer3 off, leaving the hand-over in PendingNewCount
// and PendingNewSite.
void Tfrmmain::Timer3Timer() { Timer3->stop(); }

// Steps of the main window that belong to the side bar and the news-table
// upkeep. Until those subsystems are in, they do the least their callers
// rely on: the side bar stays empty, nothing is purged or trimmed, and the
// shutdown's last step still closes the windows.

#include "shell/main.h"

void Tfrmmain::FillSideBar(int) {}
void Tfrmmain::ClearSideBarHeader(int) {}
void Tfrmmain::PurgeDeletedWebsites() {}
void Tfrmmain::ClearNewUrlTable() {}
void Tfrmmain::TrimNewsTablesAndClose() { CloseWindows(); }

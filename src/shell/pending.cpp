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

// The add-page job's registration of the address box's page (with the Add
// URL dialog) and the writing of a handed-over count onto its site's
// button (with the side bar). Until then the job registers nothing, and
// the tick only switches Timer3 off, leaving the hand-over in
// PendingNewCount and PendingNewSite.
void Tfrmmain::RegisterSiteFromAddressBox() {}
void Tfrmmain::Timer3Timer() { Timer3->stop(); }

// The site dialogs and the page history are not in yet.
void Tfrmmain::ShowAddUrlDialog() {}
void Tfrmmain::ShowDeleteUrlDialog() {}
void Tfrmmain::B_HClick() {}

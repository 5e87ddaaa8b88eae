// The main window's side of the news-table upkeep: the purge at every
// activation and the trim as the program ends.

#include "data/dataM.h"
#include "news/upkeep.h"
#include "shell/main.h"

void Tfrmmain::PurgeDeletedWebsites() {
    try {
        if (frmDataM) news::PurgeDeletedSites(frmDataM->ZConnection1);
    } catch (...) {
        // What did not run is done at the next activation.
    }
}

void Tfrmmain::ClearNewUrlTable() {
    try {
        if (frmDataM) news::ClearNewUrl(frmDataM->ZConnection1);
    } catch (...) {
    }
}

void Tfrmmain::TrimNewsTablesAndClose() {
    try {
        if (frmDataM) news::TrimNewsTables(frmDataM->ZConnection1);
    } catch (...) {
        // The program still closes.
    }
    CloseWindows();
}

// The main window's side of the site and keyword dialogs: its menu entries
// and the add-page job.

#include "config/AdAder.h"
#include "config/addedit.h"
#include "config/keywords.h"
#include "shell/main.h"

void Tfrmmain::RegisterSiteFromAddressBox() {
    if (frmAdAder) frmAdAder->AddURL();
}

void Tfrmmain::ShowAddUrlDialog() {
    if (frmAdAder) frmAdAder->ShowModal();
}

void Tfrmmain::ShowDeleteUrlDialog() {
    if (frmaddedit1) frmaddedit1->ShowModal();
}

void Tfrmmain::N1Click() { ShowDeleteUrlDialog(); }

void Tfrmmain::N15Click() {
    if (addnewcate) addnewcate->ShowModal();
}

void Tfrmmain::N16Click() {
    try {
        if (detecate) detecate->ShowModal();
    } catch (...) {
    }
}

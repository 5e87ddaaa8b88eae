// Steps of the main window that belong to the site and keyword dialogs.
// Until those are in, the add-page job registers nothing and the dialogs do
// not open.

#include "shell/main.h"

void Tfrmmain::RegisterSiteFromAddressBox() {}
void Tfrmmain::ShowAddUrlDialog() {}
void Tfrmmain::ShowDeleteUrlDialog() {}
void Tfrmmain::N15Click() {}
void Tfrmmain::N16Click() {}
void Tfrmmain::N1Click() {}

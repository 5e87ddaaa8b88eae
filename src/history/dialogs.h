#pragma once
// Modal showing of this subsystem's dialogs, with a hook for tests: while a
// hook is set it is called instead of the dialog's own loop and its result
// is returned (QDialog::Accepted or Rejected).

#include <QDialog>
#include <functional>

namespace history {

using ModalHook = std::function<int(QDialog*)>;
void SetModalHook(ModalHook hook);
int ShowModal(QDialog* dialog);

}  // namespace history

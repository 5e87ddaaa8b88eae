#pragma once
// The binding table of the run-time tabs, computed from the position: each
// event kind has one handler that takes the position it was bound for.

#include "platform/browser.h"
#include "shell/main.h"
#include "tabs/tabrules.h"

namespace tabs {

// Binds `slot` to `handler` of position t on the main window.
template <typename... Args>
void BindAt(platform::EventSlot<Args...>& slot, Tfrmmain* form,
            void (Tfrmmain::*handler)(int, Args...), int t) {
    slot.Bind([form, handler, t](Args... args) { (form->*handler)(t, args...); }, t);
}

// The two bindings that follow the active tab to its current position.
inline void BindTitleAndNavigate(Tfrmmain* form, platform::TEmbeddedWB* b, int t) {
    BindAt(b->OnTitleChange, form, &Tfrmmain::TabWebBroTitleChange, t);
    BindAt(b->OnNavigateComplete2, form, &Tfrmmain::TabWebBroNavigateComplete2, t);
}

}  // namespace tabs

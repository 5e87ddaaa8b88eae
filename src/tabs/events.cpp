// What the browsers' events change in the main window: tab captions, the
// status line, the busy indicator, remembered addresses and the address
// box, typed-address history, pop-ups as new tabs, and the re-binding of the
// active tab's title and address tracking to its current position.
//
// A run-time tab's title, navigate-complete and document-complete handlers
// act on the sheet standing at the position they were bound for, not on the
// browser that raised the event; a tab that moved keeps acting on its old
// position until a navigation start re-binds it while it is active.

#include "platform/browser.h"
#include "shell/main.h"
#include "tabs/binding.h"
#include "tabs/tabrules.h"

using platform::TEmbeddedWB;

namespace {

const QString kBlank = QStringLiteral("about:blank");

// Opens a pop-up in a new tab and hands its browser to the control. When
// NewTab fails the control keeps what it passed.
void OpenPopupInNewTab(Tfrmmain* f, TEmbeddedWB** ppDisp) {
    f->NewTab();
    if (ppDisp) *ppDisp = f->TabWebBro[size_t(f->TabCounter)];
}

// Captions the sheet at `position` with a page title; no sheet, no change.
void CaptionSheetAt(Tfrmmain* f, int position, const QString& title) {
    if (platform::TTabSheet* page = f->PageControl1->Pages(position))
        f->PageControl1->SetCaption(page, tabs::TabCaption(title));
}

// The browser of tab `n`: WebBro for 0.
TEmbeddedWB* BrowserOf(Tfrmmain* f, int n) {
    if (n == 0) return f->WebBro;
    if (n < 0 || n > Tfrmmain::kMaxTabs) return nullptr;
    return f->TabWebBro[size_t(n)];
}

// A typed address waiting for its page: the first completed document in any
// tab records the address of `b`.
void RecordTypedAddress(Tfrmmain* f, TEmbeddedWB* b) {
    if (f->TypedUrlPending != QLatin1String("yes")) return;
    f->TypedUrlPending = QStringLiteral("no");
    if (b) f->RememberAddress(b->LocationURL());
}

}  // namespace

// ---- run-time tabs -------------------------------------------------------------

void Tfrmmain::TabWebBroNewWindow2(int t, TEmbeddedWB*, TEmbeddedWB** ppDisp, bool*) {
    try {
        if (t == 1) NewWindowFlag[1] = QStringLiteral("yes");
        OpenPopupInNewTab(this, ppDisp);
    } catch (...) {
    }
}

void Tfrmmain::TabWebBroTitleChange(int t, TEmbeddedWB*, const QString& Text) {
    try {
        CaptionSheetAt(this, t, Text);
    } catch (...) {
    }
}

void Tfrmmain::TabWebBroNavigateComplete2(int t, TEmbeddedWB*, const QString&) {
    try {
        if (!PageControl1->Pages(t)) return;
        TEmbeddedWB* b = BrowserOf(this, TabNumberAt(t));
        if (!b) return;
        b->Hint = b->LocationURL();
        if (t == 2 && NewWindowFlag[1] == QLatin1String("yes")) {
            // The pop-up opened from position 1 has arrived; the address box
            // is left as it is.
            NewWindowFlag[1] = QStringLiteral("no");
            return;
        }
        if (TEmbeddedWB* active = BrowserOf(this, ActiveTabNo())) CB_Url->setEditText(active->Hint);
    } catch (...) {
    }
}

void Tfrmmain::TabWebBroStatusTextChange(int, TEmbeddedWB*, const QString& Text) { L_Url->setText(Text); }

void Tfrmmain::TabWebBroDownloadBegin(int, TEmbeddedWB*) { Panel8->show(); }

void Tfrmmain::TabWebBroDocumentComplete(int t, TEmbeddedWB*, const QString&) {
    try {
        if (!PageControl1->Pages(t)) return;
        const int n = TabNumberAt(t);
        Panel8->hide();
        RecordTypedAddress(this, BrowserOf(this, n));
    } catch (...) {
    }
}

void Tfrmmain::TabWebBroBeforeNavigate2(int, TEmbeddedWB*, const QString&, bool*) {
    // Whichever browser is about to navigate, the active tab's is re-bound.
    platform::TTabSheet* page = PageControl1->ActivePage();
    if (!page) page = PageControl1->Pages(0);
    if (!page) return;
    const int n = tabs::TabNumberFromName(page->Name);
    const int p = PageControl1->ActivePageIndex();
    if (!tabs::HasHandlers(p) || n < 1 || n > kMaxTabs) return;
    // A tab being made has no browser yet: nothing to bind.
    if (TEmbeddedWB* b = TabWebBro[size_t(n)]) tabs::BindTitleAndNavigate(this, b, p);
}

// ---- the first tab ------------------------------------------------------------

void Tfrmmain::WebBroNewWindow2(TEmbeddedWB*, TEmbeddedWB** ppDisp, bool*) {
    try {
        OpenPopupInNewTab(this, ppDisp);
    } catch (...) {
    }
}

void Tfrmmain::WebBroTitleChange(TEmbeddedWB*, const QString& Text) {
    try {
        CaptionSheetAt(this, 0, Text);
    } catch (...) {
    }
}

void Tfrmmain::WebBroNavigateComplete2(TEmbeddedWB*, const QString&) {
    try {
        // Only while the first tab is in front.
        if (ActiveTabNo() != 0) return;
        WebBro->Hint = WebBro->LocationURL();
        CB_Url->setEditText(WebBro->Hint);
        Label2_Url->setText(WebBro->Hint);
    } catch (...) {
    }
}

void Tfrmmain::WebBroStatusTextChange(TEmbeddedWB*, const QString& Text) { L_Url->setText(Text); }

void Tfrmmain::WebBroDownloadBegin(TEmbeddedWB*) { Panel8->show(); }

void Tfrmmain::WebBroDocumentComplete(TEmbeddedWB*, const QString&) {
    try {
        Panel8->hide();
        RecordTypedAddress(this, WebBro);
    } catch (...) {
    }
}

void Tfrmmain::WebBroWindowClosing(TEmbeddedWB*, bool* Cancel) {
    // The page cannot close the first tab; it blanks it while it is in front.
    if (Cancel) *Cancel = true;
    if (PageControl1->ActivePageIndex() == 0 || ActiveTabNo() == 0) {
        WebBro->Navigate(kBlank);
        PageControl1->SetCaption(PageControl1->Pages(0), kBlank);
    }
}

void Tfrmmain::WebBroBeforeNavigate2(TEmbeddedWB*, const QString&, bool*) {
    WebBro->OnTitleChange.Bind([this](TEmbeddedWB* s, const QString& t) { WebBroTitleChange(s, t); });
}

// Run-time tabs: the current-tab rule, NewTab with its binding by position,
// the size rule, and the wiring of the tab strip at creation.

#include <QPushButton>
#include <stdexcept>

#include "platform/browser.h"
#include "shell/main.h"
#include "tabs/binding.h"
#include "tabs/tabrules.h"

using platform::TEmbeddedWB;

// Positions and tab numbers part once a tab is closed. With sheets a1, a2, a3 and a2 freed,
// position 2 gives 3. Throws std::out_of_range when there is no sheet at that position, and
// std::invalid_argument for a name that is no number after its first character.
int Tfrmmain::TabNumberAt(int position) const {
    platform::TTabSheet* page = PageControl1->Pages(position);
    if (!page) throw std::out_of_range("no tab at that position");
    return tabs::TabNumberFromName(page->Name);
}

// Falls back to the first sheet when none is active, and gives 0 when there are no sheets at all.
int Tfrmmain::ActiveTabNo() const {
    platform::TTabSheet* page = PageControl1->ActivePage();
    if (!page) page = PageControl1->Pages(0);
    if (!page) return 0;
    return tabs::TabNumberFromName(page->Name);
}

// Null for a number outside 1..kMaxTabs, and null for a tab whose browser is not made yet.
TEmbeddedWB* Tfrmmain::CurrentBrowser() const {
    const int n = ActiveTabNo();
    if (n == 0) return WebBro;
    if (n < 0 || n > kMaxTabs) return nullptr;
    return TabWebBro[size_t(n)];
}

// Fits the view to 25 pixels less height and 5 less width than the strip. A 800x600 strip gives a
// 795x575 view.
void Tfrmmain::FitTabBrowser(TEmbeddedWB* b) {
    if (!b || !b->Widget()) return;
    QWidget* view = b->Widget();
    view->resize(view->width(), PageControl1->height() - 25);
    view->resize(PageControl1->width() - 5, view->height());
}

// Positions beyond kBoundPositions get no handlers. Each handler acts on whatever sheet stands at
// `t` when the event fires.
void Tfrmmain::BindTabHandlers(TEmbeddedWB* b, int t) {
    if (!b || !tabs::HasHandlers(t)) return;
    using tabs::BindAt;
    BindAt(b->OnNewWindow2, this, &Tfrmmain::TabWebBroNewWindow2, t);
    tabs::BindTitleAndNavigate(this, b, t);
    BindAt(b->OnStatusTextChange, this, &Tfrmmain::TabWebBroStatusTextChange, t);
    BindAt(b->OnDownloadBegin, this, &Tfrmmain::TabWebBroDownloadBegin, t);
    BindAt(b->OnDocumentComplete, this, &Tfrmmain::TabWebBroDocumentComplete, t);
    BindAt(b->OnBeforeNavigate2, this, &Tfrmmain::TabWebBroBeforeNavigate2, t);
}

// Within this method TabCounter only grows, so tab numbers are not reused by it.
void Tfrmmain::NewTab() {
    // Every slot of TabWebBro is taken: refuse before anything changes.
    if (TabCounter >= kMaxTabs) throw std::length_error("no room for another tab");

    Image2->move(Image2->x(), 0);
    Image2->raise();
    const int active = ActiveTabNo();
    if (active != 0) FitTabBrowser(TabWebBro[size_t(active)]);
    // Saved so the "Close" mode can bring the previous sheet back to the front.
    const int before = PageControl1->ActivePageIndex();

    // AddPage builds the sheet's name from this number, and TabNumberFromName later reads the
    // number back from that name.
    const int n = ++TabCounter;
    // Appended and made active; the switch handling runs now, before the
    // tab has a browser.
    platform::TTabSheet* sheet = PageControl1->AddPage(tabs::TabName(n), QString());

    // The sheet only hosts the browser's window; its size follows the strip.
    TEmbeddedWB* b = platform::DefaultBrowserFactory()(sheet);
    // Stored before the handlers are bound, so PageControl1Change and TabWebBroBeforeNavigate2 see
    // the browser once it exists.
    TabWebBro[size_t(n)] = b;
    if (QWidget* view = b->Widget()) {
        view->move(0, 0);
        FitTabBrowser(b);
        view->show();
    }
    b->SetDownloadOptions(FilterMode == QLatin1String("Close") ? platform::kDownloadScriptsOn
                                                               : platform::kDownloadScriptsOff);
    b->SetSilent(true);

    // The new sheet is the last one because AddPage appends it.
    const int t = PageControl1->PageCount() - 1;
    BindTabHandlers(b, t);

    // Any mode other than "Close" or "Open" leaves the new sheet active, as AddPage made it.
    if (NewPageMode == QLatin1String("Close")) {
        PageControl1->SetActivePage(PageControl1->Pages(before));
    } else if (NewPageMode == QLatin1String("Open")) {
        PageControl1->SetActivePage(PageControl1->Pages(PageControl1->PageCount() - 1));
    }
}

// The first tab's handlers are bound without a position, so they always act on position 0. The
// strip's change, click and double-click callbacks replace whatever was there before.
void Tfrmmain::InstallTabStrip() {
    WebBro->OnNewWindow2.Bind([this](TEmbeddedWB* s, TEmbeddedWB** d, bool* c) { WebBroNewWindow2(s, d, c); });
    WebBro->OnTitleChange.Bind([this](TEmbeddedWB* s, const QString& t) { WebBroTitleChange(s, t); });
    WebBro->OnNavigateComplete2.Bind([this](TEmbeddedWB* s, const QString& u) { WebBroNavigateComplete2(s, u); });
    WebBro->OnStatusTextChange.Bind([this](TEmbeddedWB* s, const QString& t) { WebBroStatusTextChange(s, t); });
    WebBro->OnDownloadBegin.Bind([this](TEmbeddedWB* s) { WebBroDownloadBegin(s); });
    WebBro->OnDocumentComplete.Bind([this](TEmbeddedWB* s, const QString& u) { WebBroDocumentComplete(s, u); });
    WebBro->OnWindowClosing.Bind([this](TEmbeddedWB* s, bool* c) { WebBroWindowClosing(s, c); });
    WebBro->OnBeforeNavigate2.Bind(
        [this](TEmbeddedWB* s, const QString& u, bool* c) { WebBroBeforeNavigate2(s, u, c); });

    PageControl1->OnChange = [this] { PageControl1Change(); };
    PageControl1->OnClick = [this] { PageControl1Click(); };
    PageControl1->OnDblClick = [this] { PageControl1DblClick(); };
    connect(SpeedButton8, &QPushButton::clicked, this, &Tfrmmain::SpeedButton8Click);
    connect(OB_Open, &QPushButton::clicked, this, &Tfrmmain::OB_OpenClick);
}

// The side bar: its four groups, the one click handler of every button, and
// the new-item counts on the website buttons.

#include <QApplication>

#include "data/dataM.h"
#include "news/listfill.h"
#include "news/rules.h"
#include "platform/db/connection.h"
#include "platform/qt/pictures.h"
#include "shell/main.h"
#include "tabs/tabrules.h"

using platform::TmxOutlookButton;
using platform::db::Query;

namespace {

// Every query here is opened through Db, so a missing data module throws DbError before any query
// object is made.
platform::db::Connection& Db() {
    if (!frmDataM) throw platform::db::DbError(QStringLiteral("The database is not open."));
    return frmDataM->ZConnection1;
}

// The header a group kind clears (kind 2 clears Favorites only).
int HeaderOfKind(int kind) {
    // Kind 4 (all groups) and any other value give -1.
    switch (kind) {
    case 1: return Tfrmmain::kKeywordsHeader;
    case 2: return Tfrmmain::kFavoritesHeader;
    case 3: return Tfrmmain::kWebsitesHeader;
    default: return -1;
    }
}

// The stored count as it stands; the caption reads one not above 0 as 0.
int SiteCount(const QString& storedName) {
    Query q(Db());
    q.SetSQL(QStringLiteral("select UPDATASUM from UPDATA_AMOUNT_TABLE where FORMWEB = :site"));
    q.ParamByName(QStringLiteral("site")).SetString(storedName);
    q.Open();
    // A site with no count row reads as 0, the same as a site whose row ButtonClick deleted to
    // reset its count.
    if (q.Eof()) return 0;
    return int(q.Fields(0).AsInteger());
}

}  // namespace

TmxOutlookButton* Tfrmmain::AddSideBarButton(int header) {
    TmxOutlookButton* b = mxOutlookBar1->Header(header)->AddButton();
    // The clicked button is captured with the lambda, so the handler gets the button that raised
    // the click.
    b->OnClick = [this](TmxOutlookButton* clicked) { RunGuarded([this, clicked] { ButtonClick(clicked); }); };
    return b;
}

bool Tfrmmain::WaitWhileYes(const QString& flag, int boundMs) {
    // The flag is cleared on this thread, so the wait only lets the
    // workers' steps run and gives up after the bound.
    return platform::RunMainThreadStepsUntil([&flag] { return flag != QLatin1String("yes"); }, boundMs);
}

void Tfrmmain::SetAddUrlBusy(const QString& flag) { AddUrlBusy = flag; }

void Tfrmmain::FillSideBar(int kind) {
    // Kind 4 fills the three groups in turn: keywords, favorites, then websites.
    if (kind == 4) {
        for (int k : {1, 2, 3}) FillSideBar(k);
        return;
    }
    if (kind == 1) {
        Query q(Db());
        q.SetSQL(QStringLiteral("select * from item"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TmxOutlookButton* b = AddSideBarButton(kKeywordsHeader);
            b->SetCaption(q.Fields(1).AsString());
            b->SetHint(q.Fields(1).AsString());
            // Field 2 kept here becomes SelectedKeywordSite on a click, and ShowNewsList looks it
            // up in ITEM before listing.
            b->UserString = q.Fields(2).AsString();
        }
    } else if (kind == 2) {
        ReadFavoritesFolder();
        FillFavorites(FavoritesFolder);
        FillSnapshotDates(platform::HomeDir() + QStringLiteral("WebSnapshot/"));
    } else if (kind == 3) {
        // Waits while AddUrlBusy reads "yes", up to kAddUrlWaitMs. The result is ignored, so the
        // fill goes on after the bound either way.
        WaitWhileYes(AddUrlBusy, kAddUrlWaitMs);
        Query q(Db());
        q.SetSQL(QStringLiteral("select * from webname order by LOCALID desc "));
        q.Open();
        for (int position = 0; !q.Eof(); q.Next(), ++position) {
            const QString stored = q.Fields(1).AsString();
            TmxOutlookButton* b = AddSideBarButton(kWebsitesHeader);
            b->SetPosition(position);
            b->SetImageIndex(0);
            // A count reset under way is waited out before the count row is read.
            if (CountResetBusy == QLatin1String("yes")) WaitWhileYes(CountResetBusy, kCountResetWaitMs);
            b->SetCaption(news::CountCaption(stored, SiteCount(stored)));
            b->SetHint(q.Fields(2).AsString());
            b->UserString = q.Fields(2).AsString();
            // The button's name holds the stored name: the Websites click and SetWebsiteNewCount
            // find the site by it.
            b->SetName(stored);
        }
    }
}

void Tfrmmain::ClearSideBarHeader(int kind) {
    if (platform::TmxOutlookHeader* h = mxOutlookBar1->Header(HeaderOfKind(kind))) h->Clear();
}

void Tfrmmain::ShowNewsLists() {
    ListPanelState = QStringLiteral("ok");
    Splitter2->show();
    ListView1->show();
    ListView1->raise();
    ListView2->hide();
    Button2->raise();  // the paging button sits over the lists' top right
    Image2->move(Image2->x(), 0);
}

void Tfrmmain::ButtonClick(QObject* Sender) {
    auto* button = qobject_cast<TmxOutlookButton*>(Sender);
    platform::TmxOutlookHeader* active = mxOutlookBar1->ActiveHeader();
    // A click from anything but a side-bar button, or with no active header, does nothing.
    if (!button || !active) return;
    const QString group = active->Caption();
    if (group == QLatin1String("Keywords")) {
        ListShowsHistory = QStringLiteral("false");
        ShowNewsLists();
        SelectedKeywordSite = button->UserString;
        ShowNewsList(1, button->Caption());
    } else if (group == QLatin1String("Favorites")) {
        if (platform::TEmbeddedWB* b = CurrentBrowser()) b->Navigate(button->UserString);
        if (platform::TTabSheet* page = PageControl1->ActivePage())
            PageControl1->SetCaption(page, tabs::TabCaption(button->Caption()));
    } else if (group == QLatin1String("Websites")) {
        const QString stored = button->Name();
        WaitWhileYes(AddUrlBusy, kAddUrlWaitMs);
        // The caption reads 0 before the row is deleted, so it reads 0 even if the delete throws.
        button->SetCaption(news::CountCaption(stored, 0));
        CountResetBusy = QStringLiteral("yes");
        // CountResetBusy returns to "no" on both paths, so a failed delete does not leave
        // FillSideBar waiting on it.
        try {
            Query del(Db());
            del.SetSQL(QStringLiteral("delete from UPDATA_AMOUNT_TABLE where FORMWEB = :site"));
            del.ParamByName(QStringLiteral("site")).SetString(stored);
            del.ExecSQL();
        } catch (...) {
            CountResetBusy = QStringLiteral("no");
            throw;
        }
        CountResetBusy = QStringLiteral("no");
        ListShowsHistory = QStringLiteral("false");
        ShowNewsLists();
        ShowNewsList(3, stored);
    } else if (group == QLatin1String("Date")) {
        // Date rows are snapshots: ListShowsHistory "true" makes a row click open a snapshot
        // instead of marking a news item.
        ListView1->clear();
        ListShowsHistory = QStringLiteral("true");
        ShowNewsLists();
        ShowNewsList(4, button->Caption());
    }
}

// ---- the crawler's count hand-over ---------------------------------------------

void Tfrmmain::SetPendingNewCount(int count, const QString& site) {
    // The last hand-over is also kept on its own; Timer3Timer uses it only when the queue is
    // empty.
    PendingNewCount = count;
    PendingNewSite = site;
    // One entry per site: a newer count replaces the older one and keeps its place. For example,
    // (a,3),(b,1) followed by a with 5 gives (a,5),(b,1).
    for (auto& [pendingSite, pendingCount] : PendingNewCounts) {
        if (pendingSite == site) {
            pendingCount = count;  // the newer total of the same site
            return;
        }
    }
    PendingNewCounts.emplace_back(site, count);
}

void Tfrmmain::Timer3Timer() {
    try {
        // Every site handed over since the last tick reaches its button,
        // not only the last one.
        if (PendingNewCounts.empty() && !PendingNewSite.isEmpty())
            PendingNewCounts.emplace_back(PendingNewSite, PendingNewCount);
        // Each entry is removed only after its caption is set. A throw leaves that entry and those
        // after it queued, and Timer3 keeps running for the next try.
        while (!PendingNewCounts.empty()) {
            const auto [site, count] = PendingNewCounts.front();
            SetWebsiteNewCount(count, site);
            PendingNewCounts.erase(PendingNewCounts.begin());
        }
        // These are cleared only once the queue is empty, so the fallback above cannot queue the
        // same site again.
        PendingNewCount = 0;
        PendingNewSite.clear();
        Timer3->stop();
    } catch (...) {
        // Tried again at the next tick.
    }
}

void Tfrmmain::SetWebsiteNewCount(int count, const QString& site) {
    platform::TmxOutlookHeader* h = mxOutlookBar1->Header(kWebsitesHeader);
    // The first button with that name gets the caption; a site with no button is passed over
    // without error.
    for (int i = 0; i < h->ButtonCount(); ++i) {
        TmxOutlookButton* b = h->Button(i);
        if (b->Name() == site) {
            b->SetCaption(news::CountCaption(site, count));
            return;
        }
    }
}

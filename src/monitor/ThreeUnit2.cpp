#include "monitor/ThreeUnit2.h"

#include <QGuiApplication>
#include <QTimer>
#include <optional>
#include <thread>

#include "monitor/webman.h"
#include "news/upkeep.h"
#include "platform/qt/controls.h"
#include "shell/main.h"

platform::SharedText QueueRebuildFlag;
platform::SharedText QueueRebuildFlag2;

namespace {

const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");

// Sets a text flag back when the scope ends, however it ends.
struct ResetOnExit {
    platform::SharedText& flag;
    QString value;
    ~ResetOnExit() { flag.Set(value); }
};

}  // namespace

// ---- crawler ---------------------------------------------------------------

mymath::Settings& mymath::DefaultSettings() {
    static Settings s;
    return s;
}

mymath::mymath(const Settings& settings) : settings_(settings) {}

// The lists must outlive the thread that works on them.
mymath::~mymath() { Release(); }

TwebForm& mymath::Form() { return settings_.form ? *settings_.form : WebForm(); }

void mymath::Pause(int ms) {
    if (ms <= 0) return;
    if (std::this_thread::get_id() == ownThread_.load()) {
        Sleep(ms);
    } else {
        // Driven from another thread (tests, benchmarks): a plain wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void mymath::Execute() {
    ownThread_.store(std::this_thread::get_id());
    CrawlLoop();
}

void mymath::CrawlLoop() {
    UpdateState = QStringLiteral("aa");
    try {
        while (!Terminated()) {
            Alist1.clear();
            Alist2.clear();
            // A pass in which no site got as far as comparing (or storing)
            // its links, because there is no site, no database, no table or
            // nothing on the pages, waits before the next one rather than
            // spinning through statements and requests.
            CrawlPass();
            if (SitesCompared == 0) Pause(settings_.idlePauseMs);
        }
    } catch (...) {
        // Also the program-end stop: the body ends here.
        Alist1.clear();
        Alist2.clear();
    }
}

int mymath::CrawlPass() {
    PassCount.fetch_add(1);
    SitesCompared = 0;
    PageText.clear();
    PageType.clear();
    int visited = 0;
    bool queueOpen = false;
    try {
        ClearQueue();
        RebuildQueue();
        Synchronize([this] {
            platform::db::Query& q = Form().ZRWew;
            q.Close();
            q.SetSQL(QStringLiteral("select * from requesturl1"));
            q.Open();
        });
        queueOpen = true;
        while (!Terminated()) {
            std::optional<monitor::QueueEntry> row;
            Synchronize([&] {
                platform::db::Query& q = Form().ZRWew;
                if (q.Eof()) return;
                row = monitor::QueueEntry{q.Fields(0).AsString(), q.Fields(1).AsString()};
                q.Next();
            });
            if (!row) break;
            ++visited;
            VisitSite(*row);
        }
    } catch (const platform::WorkerStopped&) {
        throw;
    } catch (...) {
        // The queue could not be read: the next pass rebuilds it.
    }
    Alist1.clear();
    if (queueOpen) {
        try {
            Synchronize([this] { Form().ZRWew.Close(); });
        } catch (const platform::WorkerStopped&) {
            throw;
        } catch (...) {
        }
    }
    return visited;
}

void mymath::ClearQueue() {
    Synchronize([this] { monitor::ClearQueue(Form()); });
}

void mymath::RebuildQueue() {
    Synchronize([this] {
        monitor::RebuildQueue(Form(), [](const QString& v) {
            QueueRebuildFlag.Set(v);
            QueueRebuildFlag2.Set(v);
        });
    });
}

bool mymath::FetchPage(const QString& url) {
    Alist1.clear();
    Alist2.clear();
    platform::http::Options options = settings_.http;
    if (!options.abort) options.abort = &platform::WorkersStopping();
    platform::http::Response r = platform::http::Get(url, options);
    if (r.ok) {
        PageText = std::move(r.body);
        PageType = std::move(r.contentType);
        return true;
    }
    SkipStoreAll = kYes;
    SkipLoadStored = kYes;
    SkipStoreNew = kYes;
    Pause(settings_.failPauseMs);
    Alist1.clear();
    Alist2.clear();
    return false;
}

void mymath::VisitSite(const monitor::QueueEntry& site) {
    Alist1.clear();
    NewLinkCount = 0;
    // A failed fetch skips its own site's storing only.
    SkipStoreAll = kNo;
    SkipLoadStored = kNo;
    SkipStoreNew = kNo;
    SiteUrl = site.url;
    SiteName = site.storedName;
    HighestNewsId = -1;
    try {
        IndexSiteTable(SiteName);
        // A name that cannot be a table name is never spliced into SQL, so
        // the site is not even fetched.
        if (monitor::IsStoredTableName(SiteName) && FetchPage(SiteUrl)) VisitFetchedPage();
    } catch (const platform::WorkerStopped&) {
        throw;
    } catch (...) {
        // A step of this site failed (its table is gone, say): the site
        // stays as it was and the next one follows.
    }
    NewLinkCount = 0;
    Alist1.clear();
    Alist2.clear();
    Alist3.clear();
}

void mymath::IndexSiteTable(const QString& storedName) {
    // By table: names differing only in letter case are one table.
    const QString table = storedName.toUpper();
    if (!monitor::IsStoredTableName(storedName) || IndexedSites.contains(table)) return;
    IndexedSites.insert(table);
    try {
        Synchronize([&] { news::EnsureNewestFirstIndex(Form().Connection(), storedName); });
    } catch (const platform::WorkerStopped&) {
        throw;
    } catch (...) {
        // A table that is gone, or busy: the visit goes on all the same.
    }
}

void mymath::VisitFetchedPage() {
    HighestNewsId = -1;
    ExtractAnchors();
    CheckFirstVisit(SiteName);
    // Comparing page links paces itself (a pause per link); a first visit
    // that stores nothing does not.
    const bool compares = FirstVisit == kNo && !Alist1.isEmpty();
    if (FirstVisit == kNo) {
        CollectNewLinks(Alist2, Alist1);
        Alist2.clear();
    } else {
        StoreAllLinks(Alist1);
    }
    if (compares || NewLinkCount > 0) ++SitesCompared;
    if (NewLinkCount <= 0) return;
    if (frmmain && frmmain->ClosingFlag.Is(kYes)) Pause(settings_.closingPauseMs);
    UpdateState = kYes;
    ResetOnExit done{UpdateState, kNo};
    AddToSiteCount(NewLinkCount, SiteName);
}

void mymath::ExtractAnchors() {
    // Turning the bytes into text touches nothing shared, and on a large
    // page it costs as much as the parse: the main thread is not kept for it.
    const QString page = monitor::DecodePage(PageText, QString::fromLatin1(PageType));
    Synchronize([this, &page] {
        const monitor::ParseSite site(SiteUrl, SiteName);
        AList.clear();
        monitor::ExtractAnchors(page, site, AList, Alist1, [](const QString& message) {
            platform::MessageBox(frmmain, message, QGuiApplication::applicationDisplayName());
        });
        AList.clear();
    });
}

void mymath::CheckFirstVisit(const QString& storedName) {
    Synchronize([&] {
        const bool empty = monitor::SiteTableEmpty(Form(), storedName);
        FirstVisit = empty ? kYes : kNo;
        // Whatever was known of a table that is empty now is gone.
        if (empty) Form().StoredUrls.Forget(storedName);
    });
}

bool mymath::LoadStoredUrls(const QString& storedName) {
    // A large table is read over several steps, the window running
    // between them. The read is this visit's own: one left when the crawler
    // stops is not taken up again by a later visit.
    monitor::StoredUrlRead read;
    for (bool done = false; !done;) {
        if (Terminated()) return false;
        Synchronize([&] {
            done = monitor::ReadStoredUrls(Form(), storedName, read, Alist2, HighestNewsId, monitor::kStepBudgetMs);
        });
    }
    return true;
}

void mymath::CollectNewLinks(QStringList& stored, const monitor::LinkList& page) {
    if (SkipLoadStored == kYes) {
        SkipLoadStored = kNo;
    } else if (!LoadStoredUrls(SiteName)) {
        return;  // stopped before every stored URL was known: nothing counts as new
    }
    Alist3 = monitor::NewLinks(stored, page, [this] {
        if (Terminated()) return false;
        Pause(settings_.linkPauseMs);
        return !Terminated();
    });
    StoreNewLinks(Alist3);
    Alist3.clear();
}

void mymath::StoreLinks(const monitor::LinkList& links) {
    // As many links per step as fit in its time; each step commits its own.
    qsizetype next = 0;
    while (next < links.size() && !Terminated()) {
        Synchronize([&] {
            NewLinkCount += monitor::StoreLinks(Form(), links, next, HighestNewsId, monitor::kStepBudgetMs,
                                                [this] { return Terminated(); });
        });
    }
}

void mymath::StoreNewLinks(const monitor::LinkList& links) {
    if (SkipStoreNew == kYes) {
        SkipStoreNew = kNo;
        return;
    }
    StoreLinks(links);
}

void mymath::StoreAllLinks(monitor::LinkList& links) {
    if (SkipStoreAll == kYes) {
        SkipStoreAll = kNo;
    } else {
        StoreLinks(links);
    }
    links.clear();
}

void mymath::AddToSiteCount(int, const QString& storedName) {
    Synchronize([&] {
        // Each stored link has raised the count with its own row already.
        const qint64 total = monitor::SiteCount(Form(), storedName);
        if (!frmmain) return;
        frmmain->SetPendingNewCount(int(total), storedName);
        if (frmmain->Timer3) frmmain->Timer3->start();
    });
}

// ---- add-page worker ---------------------------------------------------------

mymath1::~mymath1() { Release(); }

void mymath1::Execute() {
    Synchronize([this] { AddCurrentUrlSync(); });
}

void mymath1::AddCurrentUrlSync() {
    AddCurrentUrl();
    if (frmmain) frmmain->StopAddPageThread();
}

void AddCurrentUrl() {
    try {
        if (frmmain) frmmain->RegisterSiteFromAddressBox();
    } catch (...) {
    }
}

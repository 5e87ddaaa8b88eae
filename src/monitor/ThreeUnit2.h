#pragma once
// The site monitor's two workers: the crawler `mymath`, which walks the
// monitored sites over and over, and the add-page worker `mymath1`, which
// hands one job to the main thread and stops.
//
// Work split: the crawler's own thread only fetches pages, compares link
// lists, pauses and drives its loops. Every database statement (reading
// the work queue included), the parse, the storing and the count run as
// main-thread steps (Synchronize), so the shared connection is only ever
// used by the main thread.
//
// Stopping: the orderly shutdown suspends the crawler where it stands and
// marks it terminated; the loops test Terminated() at their heads and a
// pause ends early once it is set, and at program end WorkerStopped, thrown
// at the next hand-over or pause, ends the body.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

#include "monitor/parse.h"
#include "monitor/storage.h"
#include "platform/http.h"
#include "platform/worker.h"

class TwebForm;

// "yes" while the crawler copies REQUESTURL into its work queue, "no"
// otherwise (empty at start, which counts as "no"). Registration from the
// address box waits on them.
extern platform::SharedText QueueRebuildFlag;
extern platform::SharedText QueueRebuildFlag2;

class mymath : public platform::TThread {
public:
    // What sets the crawler's pace; tests and benchmarks shorten the pauses.
    struct Settings {
        int linkPauseMs = 200;       // after each compared page link
        int failPauseMs = 10000;     // after a failed fetch
        int closingPauseMs = 30000;  // before a count step during shutdown
        int idlePauseMs = 10000;     // after a pass in which no site compared links
        // The fetch. A null abort watches platform::WorkersStopping().
        platform::http::Options http;
        // The holder of the query objects; null: the program's webForm.
        TwebForm* form = nullptr;
    };
    // The settings every crawler made by Create() starts with.
    static Settings& DefaultSettings();

    // Made suspended, with the default settings.
    static mymath* Create() { return new mymath(DefaultSettings()); }
    explicit mymath(const Settings& settings);
    ~mymath() override;

    const Settings& settings() const { return settings_; }

    // "aa" once the cycle loop has begun, "yes" while a site's count is
    // written and handed to the main window, "no" after that. Written by
    // the crawler, read by the shutdown.
    platform::SharedText UpdateState;

    // The cycle: passes until the crawler is terminated.
    void CrawlLoop();
    // One pass over the work queue; returns how many sites it visited.
    // Catches every failure but WorkerStopped.
    int CrawlPass();
    // Main-thread steps over the work queue.
    void ClearQueue();
    void RebuildQueue();
    // One GET on the crawler thread. On success the body and its
    // Content-Type replace PageText and PageType and the result is true; on
    // failure the skip flags are set, the crawler pauses failPauseMs, and
    // the page is left as it was.
    bool FetchPage(const QString& url);

    // The visit of one site of the queue: fetch, then VisitFetchedPage. A
    // site whose fetch fails, or whose steps fail, is left as it was; the
    // pass goes on with the next site.
    void VisitSite(const monitor::QueueEntry& site);
    // Once a run for each site, at the start of its first visit, with its
    // statements run on the main thread: gives the site's table its
    // newest-first index when it lacks one (a database from before
    // registration made it with the table), so that no click on the site
    // has to make it. A failure is left to the
    // list, which makes a missing index itself.
    void IndexSiteTable(const QString& storedName);
    // Everything after the fetch: parse PageText, first-visit test, storing,
    // count and hand-over. SiteUrl and SiteName name the site. Throws what
    // a step throws.
    void VisitFetchedPage();

    // PageText decoded here, on the crawler's thread; then, as a
    // main-thread step, the parse of the text into Alist1, with message
    // boxes for the parse's own failures.
    void ExtractAnchors();
    // Main-thread step: sets FirstVisit.
    void CheckFirstVisit(const QString& storedName);
    // Fills Alist3 with the page links not stored yet, stores them, and
    // empties Alist3. Loads the stored links unless SkipLoadStored says no.
    void CollectNewLinks(QStringList& stored, const monitor::LinkList& page);
    // Main-thread steps: fill Alist2 with the site's stored URLs, reading
    // only what the last visit did not see. False when the crawler was
    // stopped before they were all known.
    bool LoadStoredUrls(const QString& storedName);
    // Stores the links, unless SkipStoreNew says no.
    void StoreNewLinks(const monitor::LinkList& links);
    // First visit: stores every page link, unless SkipStoreAll says no;
    // then empties Alist1.
    void StoreAllLinks(monitor::LinkList& links);
    // Main-thread steps storing the links in page order, each step as
    // many as fit in its time (monitor::StoreLinks).
    void StoreLinks(const monitor::LinkList& links);
    // Main-thread step: hands the site's new total (which the stored links
    // have raised, `count` of them in this visit) and the stored name to
    // the main window (starting its Timer3).
    void AddToSiteCount(int count, const QString& storedName);

    // The lists the visit works on (see parse.h): the page's anchors, its
    // links, the URLs stored for the site, the links not stored yet.
    monitor::AnchorList AList;
    monitor::LinkList Alist1;
    QStringList Alist2;
    monitor::LinkList Alist3;

    // The current site and what its visit has found.
    QString SiteUrl;
    QString SiteName;
    QByteArray PageText;  // as fetched
    QByteArray PageType;  // its Content-Type header
    QString FirstVisit;
    int NewLinkCount = 0;
    // The site table's highest NEWSID as far as this visit has stored (-1:
    // not known yet); known from the stored URLs or read once per visit.
    qint64 HighestNewsId = -1;
    // Set by a failed fetch; each is consumed by the one step it skips.
    QString SkipStoreAll;
    QString SkipLoadStored;
    QString SkipStoreNew;

    // The tables (upper case) IndexSiteTable has seen to in this run.
    QSet<QString> IndexedSites;

    // Passes begun so far (read from any thread).
    std::atomic<int> PassCount{0};
    // Sites of the current pass that compared page links with the stored
    // ones or stored links; a pass that ends with none waits idlePauseMs.
    int SitesCompared = 0;

protected:
    void Execute() override;

private:
    TwebForm& Form();
    // A pause on the crawler thread; none at all for 0 or less.
    void Pause(int ms);

    Settings settings_;
    std::atomic<std::thread::id> ownThread_{};
};

class mymath1 : public platform::TThread {
public:
    static mymath1* Create() { return new mymath1; }
    ~mymath1() override;
    // Runs on the main thread: the job, then the worker's own stop.
    void AddCurrentUrlSync();

protected:
    void Execute() override;
};

// The add-page job: registers the address box's page as a monitored site;
// every failure is swallowed.
void AddCurrentUrl();

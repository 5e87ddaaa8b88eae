// What a visit of an already visited site costs the main thread: a page
// of L links, one in ten of them new, against S stored rows, with the
// per-link pause set to 0. The visit runs on a crawler thread of its own,
// as in the program, and this thread works off the steps it hands over
// (parse, first-visit test, stored URLs, storing the new links, the
// count), timing each one. The site's table has its newest-first index
// (indexed = 1) as the program makes it, or none (0); "cold" visits find
// nothing kept from an earlier visit (the first visit of a session), warm
// ones follow a visit of the same site. Figures per visit:
//   main_ms          processor time of all main-thread steps
//   main_wall_ms     their wall time (adds the waits for the disk)
//   longest_step_ms  the longest single step, wall time, the parse aside
//   longest_cpu_ms   the same in processor time
//   parse_ms         the parse step
//   steps            how many steps the visit handed over

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "monitor/storage.h"
#include "monitor/webman.h"
#include "news/upkeep.h"

namespace {

constexpr const char* kSite = "marlnews";

// The steps hand-over needs an application object on this thread.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "marlune_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

struct Site {
    QTemporaryDir dir;
    QTemporaryDir lock;
    platform::db::Connection db;
    std::unique_ptr<TwebForm> form;

    explicit Site(int storedRows, bool indexed = true) {
        if (qgetenv("FIREBIRD_LOCK").isEmpty()) qputenv("FIREBIRD_LOCK", lock.path().toUtf8());
        const QString path = dir.filePath("bench.fdb");
        data::CreateDatabase(path, "SYSDBA", QString());
        db.Database = path;
        db.User = "SYSDBA";
        db.Connect();
        form = std::make_unique<TwebForm>(db);
        Exec(QString("create table %1 %2").arg(kSite, data::NewsTableColumnsSql()));
        // Rows 1..storedRows in one statement (a recursion of 1000 squared),
        // filled like the crawler's.
        Exec(QString("insert into %1 (NEWSID, NEWSURL, NEWSTITLE, DOWNTIME, FORMWEB, DOWNDATA, CLICK) "
                     "with recursive r(n) as (select 0 from rdb$database union all select n + 1 from r where n < 999) "
                     "select a.n * 1000 + b.n + 1, 'http://n.test/stored/' || (a.n * 1000 + b.n + 1), "
                     "'Stored headline of the day', '03-15-2006 14-05-09', '%1', current_date, '' "
                     "from r a cross join r b where a.n * 1000 + b.n < %2")
                 .arg(kSite)
                 .arg(storedRows));
        if (indexed) news::EnsureNewestFirstIndex(db, kSite);
        // A few keywords, as a user would have.
        for (int k = 1; k <= 5; ++k)
            Exec(QString("insert into ITEM (TIEM_NUM, ITEM_NAME, WEBNAME, STATES) values (%1, 'word%1', '', '1')").arg(k));
    }
    void Exec(const QString& sql) {
        platform::db::Query q(db);
        q.SetSQL(sql);
        q.ExecSQL();
    }
};

// L anchors; every tenth is new (named by `round`, so each visit has new
// ones), the others are stored rows.
QByteArray Page(int links, int storedRows, int round) {
    QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body><ul>\n";
    for (int i = 0; i < links; ++i) {
        const QByteArray url = i % 10 == 9
                                   ? "http://n.test/new/" + QByteArray::number(round) + "/" + QByteArray::number(i)
                                   : "http://n.test/stored/" + QByteArray::number(1 + (i * 7) % storedRows);
        page += "<li><a href=\"" + url + "\">Headline " + QByteArray::number(i) + " word3</a></li>\n";
    }
    return page + "</ul></body></html>\n";
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A crawler whose body runs the visits this thread asks for, one at a time.
class VisitingCrawler : public mymath {
public:
    using mymath::mymath;
    ~VisitingCrawler() override {
        Terminate();
        {
            std::lock_guard<std::mutex> g(m_);
            quit_ = true;
        }
        cv_.notify_all();
        Release();
    }
    void Begin() {
        {
            std::lock_guard<std::mutex> g(m_);
            pending_ = true;
        }
        cv_.notify_all();
    }
    bool Busy() {
        std::lock_guard<std::mutex> g(m_);
        return pending_;
    }

protected:
    void Execute() override {
        for (;;) {
            {
                std::unique_lock<std::mutex> l(m_);
                cv_.wait(l, [&] { return pending_ || quit_; });
                if (quit_) return;
            }
            try {
                VisitFetchedPage();
            } catch (...) {
            }
            std::lock_guard<std::mutex> g(m_);
            pending_ = false;
        }
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool pending_ = false;
    bool quit_ = false;
};

struct StepFigures {
    double cpuMs = 0, wallMs = 0, longestWallMs = 0, longestCpuMs = 0, parseMs = 0;
    int steps = 0;
};

// Runs one visit on the crawler's thread and times the steps it hands to
// this thread; the first step is the parse. The crawler is asked to halt
// around each drain of the queue, so that the next step it hands over
// (which it would do at once) is not run and timed with this one.
StepFigures TimedVisit(VisitingCrawler& crawler) {
    StepFigures f;
    crawler.Begin();
    for (;;) {
        const bool busy = crawler.Busy();
        crawler.Suspend();
        const double w0 = WallMs(), c0 = ThreadCpuMs();
        const int ran = platform::DrainMainThreadSteps();
        const double wall = WallMs() - w0, cpu = ThreadCpuMs() - c0;
        crawler.Resume();
        if (ran > 0) {
            if (f.steps == 0) {
                f.parseMs = wall;
            } else {
                f.longestWallMs = std::max(f.longestWallMs, wall);
                f.longestCpuMs = std::max(f.longestCpuMs, cpu);
            }
            f.cpuMs += cpu;
            f.wallMs += wall;
            f.steps += ran;
        } else if (!busy) {
            break;
        } else {
            // Time for the crawler to hand its next step over.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    // The hand-overs also posted events that would run the same steps.
    QCoreApplication::processEvents();
    return f;
}

void BM_VisitOnMainThread(benchmark::State& state) {
    EnsureApplication();
    const int links = int(state.range(0));
    const int stored = int(state.range(1));
    const bool cold = state.range(3) != 0;
    Site site(stored, state.range(2) != 0);
    mymath::Settings settings;
    settings.form = site.form.get();
    settings.linkPauseMs = 0;
    VisitingCrawler crawler(settings);
    crawler.Resume();
    int round = 0;
    auto visit = [&] {
        crawler.SiteUrl = "http://n.test/index.htm";
        crawler.SiteName = kSite;
        crawler.PageText = Page(links, stored, ++round);
        crawler.PageType = "text/html; charset=utf-8";
        crawler.NewLinkCount = 0;
        crawler.Alist1.clear();
        if (cold) site.form->StoredUrls.ForgetAll();
        return TimedVisit(crawler);
    };
    if (!cold) visit();
    StepFigures sum;
    double longestWall = 0, longestCpu = 0;
    for (auto _ : state) {
        const StepFigures f = visit();
        if (crawler.NewLinkCount != links / 10) {
            state.SkipWithError(("new links: " + std::to_string(crawler.NewLinkCount)).c_str());
            break;
        }
        sum.cpuMs += f.cpuMs;
        sum.wallMs += f.wallMs;
        sum.parseMs += f.parseMs;
        sum.steps += f.steps;
        longestWall = std::max(longestWall, f.longestWallMs);
        longestCpu = std::max(longestCpu, f.longestCpuMs);
    }
    using benchmark::Counter;
    state.counters["main_ms"] = Counter(sum.cpuMs, Counter::kAvgIterations);
    state.counters["main_wall_ms"] = Counter(sum.wallMs, Counter::kAvgIterations);
    state.counters["parse_ms"] = Counter(sum.parseMs, Counter::kAvgIterations);
    state.counters["steps"] = Counter(sum.steps, Counter::kAvgIterations);
    state.counters["longest_step_ms"] = longestWall;
    state.counters["longest_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_VisitOnMainThread)
    ->ArgNames({"links", "stored", "indexed", "cold"})
    ->Args({500, 2000, 1, 0})
    ->Args({500, 2000, 1, 1})
    ->Args({1000, 4000, 1, 0})
    ->Args({500, 100000, 1, 0})
    ->Args({500, 100000, 1, 1})
    ->Args({500, 2000, 0, 0})
    ->Args({500, 100000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

// One link stored on its own (the highest-id query, which scans the table,
// the keyword walk and the insert) against S stored rows: the cost a visit
// avoids by reading the highest id once.
void BM_StoreOneLink(benchmark::State& state) {
    const int stored = int(state.range(0));
    Site site(stored);
    int n = 0;
    for (auto _ : state) {
        if (!monitor::StoreLink(*site.form, "http://n.test/one/" + QString::number(++n), kSite, "Headline word3"))
            state.SkipWithError("not stored");
    }
}
BENCHMARK(BM_StoreOneLink)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(100);

// The crawler thread's share: the comparison of the page's links with the
// stored URLs.
void BM_CompareLinks(benchmark::State& state) {
    const int links = int(state.range(0));
    const int stored = int(state.range(1));
    QStringList storedUrls;
    for (int i = 1; i <= stored; ++i) storedUrls << "http://n.test/stored/" + QString::number(i);
    monitor::LinkList page;
    for (int i = 0; i < links; ++i)
        page.append({i % 10 == 9 ? "http://n.test/new/" + QString::number(i)
                                 : "http://n.test/stored/" + QString::number(1 + (i * 7) % stored),
                     kSite, "t"});
    for (auto _ : state) {
        monitor::LinkList fresh = monitor::NewLinks(storedUrls, page);
        benchmark::DoNotOptimize(fresh.data());
    }
}
BENCHMARK(BM_CompareLinks)->Args({500, 2000})->Args({1000, 4000})->Unit(benchmark::kMicrosecond);

}  // namespace

// What a visit of an already visited site costs on the main thread: a
// page of L links, one in ten of them new, against S stored rows, with the
// per-link pause set to 0. The visit runs every step where the crawler
// hands them to the main thread (parse, first-visit test, stored URLs,
// storing each new link with its max query and keyword walk, the count);
// only the comparison, measured on its own below, runs on the crawler's
// thread in the program.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "monitor/storage.h"
#include "monitor/webman.h"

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

    explicit Site(int storedRows) {
        if (qgetenv("FIREBIRD_LOCK").isEmpty()) qputenv("FIREBIRD_LOCK", lock.path().toUtf8());
        const QString path = dir.filePath("bench.fdb");
        data::CreateDatabase(path, "SYSDBA", QString());
        db.Database = path;
        db.User = "SYSDBA";
        db.Connect();
        form = std::make_unique<TwebForm>(db);
        Exec(QString("create table %1 %2").arg(kSite, data::NewsTableColumnsSql()));
        // Rows 1..storedRows in one statement (a recursion of 100 squared).
        Exec(QString("insert into %1 (NEWSID, NEWSURL, NEWSTITLE, FORMWEB, CLICK) "
                     "with recursive r(n) as (select 0 from rdb$database union all select n + 1 from r where n < 99) "
                     "select a.n * 100 + b.n + 1, 'http://n.test/stored/' || (a.n * 100 + b.n + 1), "
                     "'Stored headline', '%1', '' from r a cross join r b where a.n * 100 + b.n < %2")
                 .arg(kSite)
                 .arg(storedRows));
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

// L anchors; every tenth is new, the others are stored rows.
QByteArray Page(int links, int storedRows) {
    QByteArray page = "<html><head><meta charset=\"utf-8\"></head><body><ul>\n";
    for (int i = 0; i < links; ++i) {
        const QByteArray url = i % 10 == 9 ? "http://n.test/new/" + QByteArray::number(i)
                                           : "http://n.test/stored/" + QByteArray::number(1 + (i * 7) % storedRows);
        page += "<li><a href=\"" + url + "\">Headline " + QByteArray::number(i) + " word3</a></li>\n";
    }
    return page + "</ul></body></html>\n";
}

void BM_VisitOnMainThread(benchmark::State& state) {
    EnsureApplication();
    const int links = int(state.range(0));
    const int stored = int(state.range(1));
    Site site(stored);
    mymath::Settings settings;
    settings.form = site.form.get();
    settings.linkPauseMs = 0;
    mymath crawler(settings);
    const QByteArray page = Page(links, stored);
    for (auto _ : state) {
        crawler.SiteUrl = "http://n.test/index.htm";
        crawler.SiteName = kSite;
        crawler.PageText = page;
        crawler.PageType = "text/html; charset=utf-8";
        crawler.NewLinkCount = 0;
        crawler.Alist1.clear();
        crawler.VisitFetchedPage();
        if (crawler.NewLinkCount != links / 10) {
            state.SkipWithError(("new links: " + std::to_string(crawler.NewLinkCount)).c_str());
            break;
        }
        state.PauseTiming();
        site.Exec(QString("delete from %1 where NEWSID > %2").arg(kSite).arg(stored));
        site.Exec("delete from UPDATA_AMOUNT_TABLE");
        site.Exec("delete from COLLATE3");
        state.ResumeTiming();
    }
    state.counters["links"] = links;
    state.counters["stored"] = stored;
}
BENCHMARK(BM_VisitOnMainThread)
    ->Args({500, 2000})
    ->Args({1000, 2000})
    ->Args({500, 4000})
    ->Args({1000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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

// Main-thread time of a website click on the side bar (the count reset,
// the list query and the fill of both lists) against a site table of 2 000
// and of 100 000 rows, and the exit trim over 20 tables of 3 000 rows.
// The main window runs offscreen with the browser test double.
//
// first_click_ms is the first click on a site whose table is new to the
// run, made by registration, or as in a database from before (no
// newest-first index), once as it stands and once after the crawler's
// first visit. Every repetition makes its tables afresh and drops them.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "config/registration.h"
#include "data/dataM.h"
#include "data/schema.h"
#include "monitor/ThreeUnit2.h"
#include "news/upkeep.h"
#include "platform/qt/controls.h"
#include "platform/qt/pictures.h"
#include "shell/main.h"
#include "support/fake_browser.h"

namespace {

// One home folder, database and main window for the whole run, made and
// taken down by main() while the application exists.
struct Home {
    QTemporaryDir dir;
    QTemporaryDir lock;
    std::unique_ptr<testsupport::FakeBrowserFactory> browsers;
    std::unique_ptr<TfrmDataM> data;
    Tfrmmain* window = nullptr;
    int tables = 0;  // tables made so far, for names new to the run

    Home() {
        if (qgetenv("FIREBIRD_LOCK").isEmpty()) qputenv("FIREBIRD_LOCK", lock.path().toUtf8());
        platform::SetHomeDir(dir.path());
        platform::SetMessageBoxHook([](const QString&, const QString&, platform::MsgIcon) { return 0; });
        QDir home(dir.path());
        for (const char* d : {"pic1", "temp", "Fire_Bird_Data", "WebSnapshot"}) home.mkpath(d);
        QImage arrow(16, 16, QImage::Format_RGB32);
        arrow.fill(Qt::blue);
        for (const char* pic : {"pic1/LV1.bmp", "pic1/LV.bmp"}) arrow.save(dir.filePath(pic), "BMP");
        QFile ini(dir.filePath("Data.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[DataSour]\r\nAdderstr=\r\nPort=0\r\nName=bench.fdb\r\nType=firebird-1.5\r\n"
                  "[User]\r\nname=SYSDBA\r\npassword=\r\n");
        ini.close();
        data::CreateDatabase(dir.filePath("Fire_Bird_Data/bench.fdb"), "SYSDBA", QString());
        browsers = std::make_unique<testsupport::FakeBrowserFactory>();
        window = new Tfrmmain();
        data = std::make_unique<TfrmDataM>(dir.path());
        frmDataM = data.get();
        data->OpenDatabase();
    }
    // The window, then the database, then the browser double: as the
    // program ends, and before the application goes.
    ~Home() {
        delete window;
        data.reset();
        frmDataM = nullptr;
        browsers.reset();
        platform::SetMessageBoxHook(nullptr);
        platform::SetHomeDir(QString());
    }
    platform::db::Connection& Db() { return data->ZConnection1; }
    void Exec(const QString& sql) {
        platform::db::Query q(Db());
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // A name no table of this run has had.
    QString NewName(const QString& stem) { return stem + "x" + QString::number(++tables); }
    // A news table as in a database from before: no index, and its WEBNAME row.
    QString OldSite(const QString& stem) {
        const QString name = "marl" + NewName(stem);
        Exec("create table " + name + " " + data::NewsTableColumnsSql());
        Exec(QString("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (%1, '%2', 'http://news.test/')")
                 .arg(tables)
                 .arg(name));
        return name;
    }
    // A site made as the Add URL dialog makes it.
    QString RegisteredSite(const QString& stem) {
        QString name = config::PrefixedName(NewName(stem), config::RegistrationPath::Dialog);
        QString url = QStringLiteral("http://news.test/%1").arg(tables);
        config::Register(Db(), name, url);
        return name;
    }
    // Rows 1..n, 10 000 rows a statement.
    void Fill(const QString& name, int rows) {
        for (int from = 1; from <= rows; from += 10000) {
            Exec(QString("insert into %1 (NEWSID, NEWSURL, NEWSTITLE, DOWNTIME, FORMWEB, CLICK) "
                         "with recursive r(n) as (select 0 from rdb$database union all select n + 1 from r where n < 99) "
                         "select %2 + a.n * 100 + b.n, 'http://news.test/story/' || (%2 + a.n * 100 + b.n), "
                         "'A headline of a usual length, number ' || (%2 + a.n * 100 + b.n), "
                         "'01-02-2024 03-04-05', '%1', '' from r a cross join r b where %2 + a.n * 100 + b.n <= %3")
                     .arg(name)
                     .arg(from)
                     .arg(std::min(rows, from + 9999)));
        }
    }
    // Drops a site's table and rows, so a run of many repetitions stays small.
    void DropSite(const QString& name) {
        Exec("delete from WEBNAME where WEBNAME = '" + name + "'");
        Exec("delete from REQUESTURL where WEBNAME = '" + name + "'");
        Exec("drop table " + name);
    }
};

Home* home = nullptr;

// How the clicked site's table came to be.
enum TableKind {
    kRegistered,      // by registration, with its index
    kFromBefore,      // without the index: the first list makes it
    kVisitedBefore,   // without the index, then the crawler's first visit
};

void BM_WebsiteClick(benchmark::State& state, TableKind kind) {
    Home& h = *home;
    const int rows = int(state.range(0));
    const QString stem = "site" + QString::number(rows);
    const QString site = kind == kRegistered ? h.RegisteredSite(stem) : h.OldSite(stem);
    h.Fill(site, rows);
    if (kind == kVisitedBefore) {
        mymath crawler(mymath::DefaultSettings());
        QElapsedTimer visit;
        visit.start();
        crawler.IndexSiteTable(site);
        state.counters["visit_index_ms"] = double(visit.nsecsElapsed()) / 1e6;
    }
    Tfrmmain& w = *h.window;
    w.ClearSideBarHeader(3);
    w.FillSideBar(3);
    w.mxOutlookBar1->SetActiveHeader(Tfrmmain::kWebsitesHeader);
    platform::TmxOutlookHeader* header = w.mxOutlookBar1->Header(Tfrmmain::kWebsitesHeader);
    platform::TmxOutlookButton* button = nullptr;
    for (int i = 0; i < header->ButtonCount(); ++i)
        if (header->Button(i)->Name() == site) button = header->Button(i);
    if (!button) {
        state.SkipWithError("the site has no button");
        return;
    }
    QElapsedTimer first;
    first.start();
    w.ButtonClick(button);
    state.counters["first_click_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        w.ButtonClick(button);
        if (w.ListView1->topLevelItemCount() + w.ListView2->topLevelItemCount() != std::min(rows, 800)) {
            state.SkipWithError("rows missing from the lists");
            break;
        }
    }
    state.counters["rows"] = rows;
    w.ListView1->clear();
    w.ListView2->clear();
    h.DropSite(site);
}
BENCHMARK_CAPTURE(BM_WebsiteClick, registered, kRegistered)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_WebsiteClick, from_before, kFromBefore)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_WebsiteClick, visited_before, kVisitedBefore)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ExitTrim(benchmark::State& state) {
    Home& h = *home;
    constexpr int kTables = 20;
    h.Exec("delete from WEBNAME");
    QStringList names;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& name : names) h.DropSite(name);
        names.clear();
        for (int t = 0; t < kTables; ++t) {
            names << h.OldSite("trim");
            h.Fill(names.back(), 3000);
        }
        state.ResumeTiming();
        if (news::TrimNewsTables(h.Db()) != kTables * 999) {
            state.SkipWithError("unexpected number of rows trimmed");
            break;
        }
    }
    for (const QString& name : names) h.DropSite(name);
    state.counters["tables"] = kTables;
}
BENCHMARK(BM_ExitTrim)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The application outlives everything that uses it: a window torn down
    // after main() returns finds the graphics state already gone.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    {
        Home h;
        home = &h;
        benchmark::RunSpecifiedBenchmarks();
        home = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

// Main-thread time of a website click on the side bar (the count reset,
// the list query and the fill of both lists) against a site table of 2 000
// and of 100 000 rows, and the exit trim over 20 tables of 3 000 rows.
// The main window runs offscreen with the browser test double.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "data/dataM.h"
#include "data/schema.h"
#include "news/upkeep.h"
#include "platform/qt/controls.h"
#include "platform/qt/pictures.h"
#include "shell/main.h"
#include "support/fake_browser.h"

namespace {

// One home folder, database and main window for the whole run.
struct Home {
    QTemporaryDir dir;
    QTemporaryDir lock;
    std::unique_ptr<testsupport::FakeBrowserFactory> browsers;
    std::unique_ptr<TfrmDataM> data;
    Tfrmmain* window = nullptr;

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
    void Exec(const QString& sql) {
        platform::db::Query q(data->ZConnection1);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // A news table of rows 1..n, 10 000 rows a statement.
    void Table(const QString& name, int rows) {
        Exec("create table " + name + " " + data::NewsTableColumnsSql());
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
};

Home& TheHome() {
    static int argc = 1;
    static char name[] = "marlune_news_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static Home home;
    return home;
}

void BM_WebsiteClick(benchmark::State& state) {
    Home& h = TheHome();
    const int rows = int(state.range(0));
    const QString site = "marlsite" + QString::number(rows);
    h.Table(site, rows);
    h.Exec(QString("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (%1, '%2', 'http://news.test/')")
               .arg(rows)
               .arg(site));
    Tfrmmain& w = *h.window;
    w.ClearSideBarHeader(3);
    w.FillSideBar(3);
    w.mxOutlookBar1->SetActiveHeader(Tfrmmain::kWebsitesHeader);
    platform::TmxOutlookButton* button = nullptr;
    for (int i = 0; i < w.mxOutlookBar1->Header(Tfrmmain::kWebsitesHeader)->ButtonCount(); ++i)
        if (w.mxOutlookBar1->Header(Tfrmmain::kWebsitesHeader)->Button(i)->Name() == site)
            button = w.mxOutlookBar1->Header(Tfrmmain::kWebsitesHeader)->Button(i);
    // The first click also gives the table its newest-first index.
    QElapsedTimer first;
    first.start();
    w.ButtonClick(button);
    state.counters["first_click_ms"] = double(first.elapsed());
    for (auto _ : state) {
        w.ButtonClick(button);
        if (w.ListView1->topLevelItemCount() + w.ListView2->topLevelItemCount() != std::min(rows, 800)) {
            state.SkipWithError("rows missing from the lists");
            break;
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_WebsiteClick)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ExitTrim(benchmark::State& state) {
    Home& h = TheHome();
    constexpr int kTables = 20;
    h.Exec("delete from WEBNAME");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        h.Exec("delete from WEBNAME");
        for (int t = 0; t < kTables; ++t) {
            const QString name = QString("marltrim%1x%2").arg(round).arg(t);
            h.Table(name, 3000);
            h.Exec(QString("insert into WEBNAME (LOCALID, WEBNAME, NEWURL) values (%1, '%2', 'http://x.test/')")
                       .arg(t + 1)
                       .arg(name));
        }
        state.ResumeTiming();
        if (news::TrimNewsTables(h.data->ZConnection1) != kTables * 999) {
            state.SkipWithError("unexpected number of rows trimmed");
            break;
        }
    }
    state.counters["tables"] = kTables;
}
BENCHMARK(BM_ExitTrim)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

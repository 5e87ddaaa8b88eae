// The main window's side of the site monitor: the crawler's start, the
// add-page button and the add-page worker's stop.

#include <QPushButton>
#include <QTimer>

#include "monitor/ThreeUnit2.h"
#include "shell/main.h"

namespace {

// Releases a worker (it ends, running the steps it still hands over) and
// frees it; one that would not end at program end is left to the process.
void ReleaseAndFree(platform::TThread*& worker) {
    if (worker && worker->Release()) delete worker;
    worker = nullptr;
}

}  // namespace

bool Tfrmmain::InstallSiteMonitor() {
    Timer1 = new QTimer(this);
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &Tfrmmain::Timer1Timer);
    Timer1->start();
    Timer3 = new QTimer(this);
    Timer3->setInterval(100);
    connect(Timer3, &QTimer::timeout, this, &Tfrmmain::Timer3Timer);

    if (!MakeMonitorThread) MakeMonitorThread = [] { return static_cast<platform::TThread*>(mymath::Create()); };
    if (!MakeAddUrlThread) {
        MakeAddUrlThread = [] {
            // Called by FormCreate, once the window's buttons exist.
            if (frmmain && frmmain->SB_AddDog)
                connect(frmmain->SB_AddDog, &QPushButton::clicked, frmmain, &Tfrmmain::SB_AddDogClick,
                        Qt::UniqueConnection);
            return static_cast<platform::TThread*>(mymath1::Create());
        };
    }
    CrawlerWritingCount = [this] {
        auto* crawler = dynamic_cast<mymath*>(MonitorThread);
        return crawler && crawler->UpdateState.Is(QStringLiteral("yes"));
    };
    return true;
}

void Tfrmmain::Timer1Timer() {
    if (MonitorThread && !MonitorThread->Suspended()) return;
    ListPageState = QStringLiteral("true");
    ReleaseAndFree(MonitorThread);
    mymath* crawler = mymath::Create();
    MonitorThread = crawler;
    crawler->SetPriority(platform::tpLower);
    crawler->Resume();
    Timer1->stop();
}

void Tfrmmain::SB_AddDogClick() {
    ReleaseAndFree(AddUrlThread);
    mymath1* worker = mymath1::Create();
    AddUrlThread = worker;
    worker->SetPriority(platform::tpHighest);
    worker->Resume();
}

void Tfrmmain::StopAddPageThread() {
    if (!AddUrlThread) return;
    AddUrlThread->Suspend();
    AddUrlThread->Terminate();
}

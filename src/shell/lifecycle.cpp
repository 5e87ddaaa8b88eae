// The main window's creation, showing, activation and orderly shutdown.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMovie>
#include <QScreen>
#include <QWindow>
#include <malloc.h>

#include "data/dataM.h"
#include "data/records.h"
#include "platform/db/connection.h"
#include "platform/ini.h"
#include "platform/qt/pictures.h"
#include "shell/U_Sec.h"
#include "shell/instance.h"
#include "shell/signals.h"
#include "shell/main.h"

Tfrmmain* frmmain = nullptr;

std::function<platform::TThread*()> Tfrmmain::MakeMonitorThread;
std::function<platform::TThread*()> Tfrmmain::MakeAddUrlThread;
std::function<platform::TThread*()> Tfrmmain::MakeListFillThread;

namespace {

// The busy animation runs only while it can be seen: a hidden one would
// still wake the program for every frame.
class AnimationWhileShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            if (QMovie* m = static_cast<QLabel*>(o)->movie()) m->setPaused(e->type() == QEvent::Hide);
        }
        return false;
    }
};

// Failures of the show steps are reported the way the message loop reports
// an error that escapes a handler.
void ReportError(QWidget* parent, const QString& text) {
    platform::MessageBox(parent, text, QStringLiteral("Marlune"), platform::MsgIcon::Error);
}

// Without its data folder the browser still works but keeps nothing of the
// run, and the engine says so only on the terminal: the user is told, once
// the window is up.
void TellOfUnusableBrowserData(QWidget* window) {
    const QString folder = platform::UnusableBrowserDataFolder();
    if (folder.isEmpty()) return;
    const QString text = QStringLiteral("Marlune cannot keep its browser data in \"%1\": cookies, cache and site "
                                        "storage will not be kept after this run.")
                             .arg(folder);
    QMetaObject::invokeMethod(
        window,
        [window, text] { platform::MessageBox(window, text, QStringLiteral("Hint"), platform::MsgIcon::Warning); },
        Qt::QueuedConnection);
}
}  // namespace

Tfrmmain::Tfrmmain() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    frmmain = this;
    // The splash window comes first, before the browser engine and the
    // rest of the window are built.
    ShowSplash();
    BuildControls();
    Image5->installEventFilter(new AnimationWhileShown(Image5));
    BuildMenus();
    WebBro = platform::DefaultBrowserFactory()(FirstSheet);
    // The browser engine sets every signal back to its default as it starts.
    ReassertEndOnSignals();
    TabWebBro[0] = WebBro;
    InstallTabStrip();
    WebBro->Widget()->setGeometry(FirstSheet->rect());
    WebBro->SetSilent(true);
    WebBro->GoHome();
    Timer2 = new QTimer(this);
    Timer2->setInterval(30000);
    connect(Timer2, &QTimer::timeout, this, &Tfrmmain::Timer2Timer);
    Timer2->start();
    CreateParams();
    InstallSiteMonitor();
    FormCreate();
}

Tfrmmain::~Tfrmmain() {
    FormDestroy();
    // The browser objects go before the sheets that hold their widgets.
    for (platform::TEmbeddedWB*& b : TabWebBro) {
        delete b;
        b = nullptr;
    }
    WebBro = nullptr;
    delete F_Sec;
    if (frmmain == this) frmmain = nullptr;
}

void Tfrmmain::CreateParams() {
    // The program claims the name before anything else is built; a window
    // made without that claim makes it here.
    ClaimInstance();
    InstanceServer = ClaimedInstanceServer();
    if (!InstanceServer) return;
    connect(InstanceServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = InstanceServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Any program may send the activation message; nothing else
                // is understood.
                const QByteArray msg = s->readAll();
                if (msg.contains("1400")) WMActivateInstance();
            });
        }
    });
}

void Tfrmmain::WMActivateInstance() {
    if (isMinimized()) {
        showNormal();
        return;
    }
    QWidget* w = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    w->raise();
    w->activateWindow();
}

void Tfrmmain::ShowSplash() {
    F_Sec = new TF_Sec();
    F_Sec->ShowMainWindow = [this] {
        show();
        raise();
        activateWindow();
    };
    try {
        F_Sec->Image20->SetPicture(platform::LoadPicture(QStringLiteral("pic1/loading.jpg")));
    } catch (const platform::PictureError& e) {
        // Reported, and the creation goes on: the first show relies on the
        // rest of it.
        ReportError(nullptr, QString::fromStdString(e.what()));
    }
    F_Sec->show();
    F_Sec->Timer9->start();
    // Drawn now: what follows (the browser engine above all) keeps the
    // event loop away for a while.
    F_Sec->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfrmmain::FormCreate() {
    TabCounter = 0;
    // Every key goes past the current tab's browser first.
    InstallKeyboardRouter();
    MonitorThread = MakeMonitorThread ? MakeMonitorThread() : nullptr;
    AddUrlThread = MakeAddUrlThread ? MakeAddUrlThread() : nullptr;
    ListFillThread = MakeListFillThread ? MakeListFillThread() : nullptr;
    RestoringFromTray = false;
    AlwaysOnTop = false;
    ListPanelState = QStringLiteral("ok");
    SidePanelShown = true;
    QString word;
    if (platform::ReadFirstLine(platform::HomeDir() + QStringLiteral("OpenNewPage.ini"), word)) {
        NewPageMode = word;
        OB_Open->setToolTip(NewPageMode == QLatin1String("Open")
                                ? QStringLiteral("Always open the new windows with the state of activity (opened)")
                                : QStringLiteral("Always open the new windows with the state of activity (closed)"));
    }
}

void Tfrmmain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Re-showing the window to change how it stays on top is no show of
    // the window's own.
    if (!e->spontaneous() && !reshowing_) FormShow();
}

void Tfrmmain::FormShow() {
    try {
        resize(801, 599);
        if (!FirstShowDone) {
            const QSize s = ScreenSize();
            move((s.width() - width()) / 2, (s.height() - height()) / 2);
        }
        FitBackground();
        HistoryTreeChanged = QStringLiteral("true");
        if (frmDataM) frmDataM->OpenDatabase();
        // The engine, once started, has put its own handler on the end
        // signals.
        ReassertEndOnSignals();
        mxOutlookBar1->setToolTipDuration(-1);
        if (RestoringFromTray) return;
        if (FirstShowDone) return;
        FirstShowDone = true;
        TellOfUnusableBrowserData(this);
        ClearTempFolder();
        FillSideBar(4);
        Image1->SetPicture(platform::LoadPicture(QStringLiteral("pic1/Back.jpg")));
        L_Url->setText(QStringLiteral("Address:") + CB_Url->currentText());
    } catch (const std::exception& ex) {
        // The window shows first; the error box follows once it is up.
        const QString text = QString::fromUtf8(ex.what());
        QMetaObject::invokeMethod(this, [this, text] { ReportError(this, text); }, Qt::QueuedConnection);
    }
}

void Tfrmmain::ClearTempFolder() {
    const QString temp = platform::HomeDir() + QStringLiteral("temp");
    if (!QFileInfo(temp).isDir()) throw std::runtime_error("I/O error: the folder \"temp\" does not exist.");
    std::function<void(const QString&)> clear = [&](const QString& dir) {
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& fi : entries) {
            if (fi.fileName().startsWith(QLatin1Char('.'))) continue;
            // A link is removed as a file; its target is never entered.
            if (fi.isDir() && !fi.isSymLink()) {
                clear(fi.filePath());
                continue;
            }
            QFile::setPermissions(fi.filePath(), fi.permissions() | QFileDevice::WriteOwner);
            QFile::remove(fi.filePath());  // a file that will not go stays
        }
    };
    clear(temp);
}

void Tfrmmain::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void Tfrmmain::FormActivate() {
    // One guard over every step: the first failure ends them silently.
    try {
        TrimWorkingSet();
        auto* movie = new QMovie(platform::ResolveHomePath(QStringLiteral("bar.gif")), QByteArray(), Image5);
        if (!movie->isValid()) {
            delete movie;
            throw std::runtime_error("bar.gif");
        }
        if (QMovie* old = Image5->movie()) old->deleteLater();
        Image5->setMovie(movie);
        movie->start();
        if (!Image5->isVisible()) movie->setPaused(true);
        QString word;
        if (platform::ReadFirstLine(platform::HomeDir() + QStringLiteral("OpenNewPage.ini"), word)) NewPageMode = word;
        PurgeDeletedWebsites();
        ClearNewUrlTable();
        if (platform::ReadFirstLine(platform::HomeDir() + QStringLiteral("RuDivovi.ini"), word)) FilterMode = word;
        const bool scriptsOn = FilterMode == QLatin1String("Close");
        WebBro->SetDownloadOptions(scriptsOn ? platform::kDownloadScriptsOn : platform::kDownloadScriptsOff);
        N_15->setText(scriptsOn ? QStringLiteral("Filter Webpages (Closed)") : QStringLiteral("Filter Webpages (Opened)"));
        ExpireTypedAddresses();
        FillTypedAddressList();
    } catch (...) {
    }
}

void Tfrmmain::ExpireTypedAddresses() {
    if (!frmDataM) return;
    platform::db::Query q(frmDataM->ZConnection1);
    q.SetSQL(QStringLiteral("select * from LSJL"));
    q.Open();
    const QDate today = QDate::currentDate();
    platform::db::Query del(frmDataM->ZConnection1);
    del.SetSQL(QStringLiteral("delete from LSJL where LSJL_DATA = :d"));
    for (; !q.Eof(); q.Next()) {
        const QString text = q.FieldByName(QStringLiteral("LSJL_DATA")).AsString();
        const QDate day = data::ParseShortDate(text);
        if (!day.isValid()) throw std::runtime_error("not a date: " + text.toStdString());
        if (day.daysTo(today) > 3) {
            del.ParamByName(QStringLiteral("d")).SetString(text);
            del.ExecSQL();
        }
    }
}

void Tfrmmain::FillTypedAddressList() {
    if (!frmDataM) return;
    platform::db::Query q(frmDataM->ZConnection1);
    q.SetSQL(QStringLiteral("select * from LSJL"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const QString url = q.FieldByName(QStringLiteral("LSJL_VALUE")).AsString();
        if (CB_Url->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            const QString text = CB_Url->currentText();
            CB_Url->addItem(url);
            CB_Url->setEditText(text);
        }
    }
}

void Tfrmmain::TrimWorkingSet() {
    // What the process freed (closed tabs above all) goes back to the
    // system instead of staying with the heap.
    malloc_trim(0);
}

void Tfrmmain::Timer2Timer() { TrimWorkingSet(); }

void Tfrmmain::SpeedButton4Click() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    try {
        ClosingFlag = QStringLiteral("yes");
        if (AddUrlThread && !AddUrlThread->Suspended() && CrawlerWritingCount) {
            // Let the crawler finish the count it is writing; its steps run
            // here meanwhile.
            platform::RunMainThreadStepsUntil([this] { return !CrawlerWritingCount(); }, 60000);
        }
        F_Sec->Image20->SetPicture(platform::LoadPicture(QStringLiteral("pic1/saving.jpg")));
        F_Sec->show();
        F_Sec->raise();
        bool stoppedOne = false;
        for (platform::TThread* w : {MonitorThread, AddUrlThread, ListFillThread}) {
            if (w && !w->Suspended()) {
                w->Suspend();
                w->Terminate();
                stoppedOne = true;
            }
        }
        // A step a worker handed over just before it was suspended still
        // runs, but before the trim: a short, bounded wait lets every such
        // step finish, after which the stopped workers hand over nothing.
        if (stoppedOne) platform::RunMainThreadStepsUntil([] { return false; }, kStopGraceMs);
        TrimNewsTablesAndClose();
        CloseWindows();
        ClosingFlag = QStringLiteral("no");
    } catch (...) {
        // Straight to the trim, whose closing ends the program.
        try {
            TrimNewsTablesAndClose();
        } catch (...) {
        }
        CloseWindows();
    }
}

void Tfrmmain::CloseWindows() {
    hide();
    if (F_Sec) F_Sec->close();
}

void Tfrmmain::N26Click() {
    RemoveTrayIcon();
    SpeedButton4Click();
}

void Tfrmmain::closeEvent(QCloseEvent* e) {
    // Only hides: the splash window is the application's main form. A close
    // request from the desktop (no button of ours) runs the orderly shutdown
    // rather than leaving the program running without a window.
    e->ignore();
    if (!shuttingDown_) SpeedButton4Click();
    else hide();
}

bool Tfrmmain::event(QEvent* e) { return QWidget::event(e); }

void Tfrmmain::FormDestroy() {
    // The name goes with the window: a later start finds no copy.
    if (InstanceServer) ReleaseInstance();
    InstanceServer = nullptr;
}
